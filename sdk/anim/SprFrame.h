// One piece of a sprite frame: a rectangle of a bitmap placed in the frame.
#pragma once

#include <cstdint>

namespace Engine {
class CArchive;
}

namespace AnimSDK {
class CSprAnimFrame;
}

class CSprFrame
{
public:
    // Reads or writes the piece header: bitmap index, then top, left,
    // bottom, right, 4 bytes each.
    void Serialize(Engine::CArchive& ar);
    // left / W, top / H, right / W, bottom / H against the size of the
    // document bitmap at the piece's index; 0 for a side of size 0 or when
    // there is no such bitmap.
    void GetTextureCoords(float out[4]) const;

    int32_t Width() const { return m_right - m_left; }
    int32_t Height() const { return m_bottom - m_top; }

    int32_t m_bitmap = -1; // index into the document's bitmaps; -1: none
    int32_t m_top = 0, m_left = 0, m_bottom = 0, m_right = 0; // source, pixels
    uint8_t m_flag = 0;
    int32_t m_destLeft = 0, m_destTop = 0, m_destRight = 0, m_destBottom = 0;
    int32_t m_second[4] = {0, 0, 0, 0};
    AnimSDK::CSprAnimFrame* m_frame = nullptr;
};
