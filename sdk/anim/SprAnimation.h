// One sprite of a sprite library: its frames and how they animate.
#pragma once

#include "engine/core/String.h"
#include "sdk/anim/SprAnimFrame.h"

#include <memory>
#include <vector>

namespace AnimSDK {

class CSprFile;
class CSprProfile;

class CSprAnimation
{
public:
    static constexpr uint32_t kChunkId = 0x1202;
    static constexpr uint32_t kVersion = 0x101;
    // Bits of the flag word.
    static constexpr int32_t kDiscardImage = 1;
    static constexpr int32_t kMipMaps = 2;

    explicit CSprAnimation(CSprFile* owner);

    // Reads or writes one sprite record under the sprite chunk version.
    void Serialize(Engine::CArchive& ar, uint32_t version);
    CSprAnimFrame* AddFrame();

    bool IsDiscardImage() const { return (m_flags & kDiscardImage) != 0; }
    bool IsMipMaps() const { return (m_flags & kMipMaps) != 0; }
    CSprFile* GetOwner() const { return m_owner; }
    int GetFrameCount() const { return int(m_frames.size()); }

    Engine::CString m_name;
    std::vector<std::unique_ptr<CSprAnimFrame>> m_frames;
    float m_frameRate = 15.0f;
    int32_t m_loopCount = 0; // 0: endless
    bool m_reverse = false;
    bool m_pingPong = false;
    int32_t m_flags = 0;
    CSprProfile* m_profile = nullptr;

private:
    CSprFile* m_owner;
};

} // namespace AnimSDK
