// A compression profile of a sprite library: how the bitmaps that name it
// are packed, and the alpha bits and dither of the textures made from them.
#pragma once

#include "engine/core/String.h"

#include <cstdint>

namespace Engine {
class CArchive;
}

namespace AnimSDK {

class CSprProfile
{
public:
    // Colour pack types as stored; 11 to 14 (older files) read as 10.
    enum EPackType : int32_t
    {
        PackTga = 1,
        PackJpeg = 2,
        PackTga32 = 4,
        PackJpegQuality = 5,
        PackPng = 3,
        PackPngAlpha = 6,
        PackDds = 10,
        PackJpeg2000 = 15,
        PackFimg = 17,
        PackPvrtc = 18,
    };
    // Alpha pack types.
    enum EAlphaPackType : int32_t
    {
        AlphaNone = 0,
        AlphaPng = 7,
        AlphaJpeg = 8,
        AlphaPng2 = 9,
        AlphaJpeg2000 = 16,
    };

    static constexpr uint32_t kChunkId = 0x1001;
    static constexpr uint32_t kOldChunkId = 0xE071;
    static constexpr uint32_t kVersion = 0x1019;

    // Reads or writes one profile record (its chunk header included). The
    // id is part of the oldest form only: true when the record read held it.
    bool Serialize(Engine::CArchive& ar);

    int32_t m_id = 1001;
    int32_t m_colorPackType = PackJpegQuality;
    int32_t m_alphaPackType = AlphaJpeg;
    int32_t m_colorQuality = 75;
    int32_t m_alphaQuality = 75;
    int32_t m_blockVariant = 0; // 0..4: DXT1..DXT5
    int32_t m_reserved = 0;
    int32_t m_convertedFormat = 0; // FIMG target: 0 RGBA8, 1 RGB8, 2 4444, 3 5551, 4 565
    uint16_t m_alphaBits = 8;
    uint16_t m_alphaThreshold = 128;
    bool m_optionFlag = false;
    Engine::CString m_name = "Default Profile";
    Engine::CString m_secondName; // not stored
    int32_t m_size1 = 512, m_size2 = 512;
    bool m_flag1 = false, m_flag2 = true, m_flag3 = false;
    int32_t m_colorDither = 1;
    int32_t m_alphaDither = 0;

private:
    void SerializeOld(Engine::CArchive& ar);
};

} // namespace AnimSDK
