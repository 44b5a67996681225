// The driver's side of one sample: its voices (and, for a device driver, its
// decoders). Made by CSoundDriver::CreateSampleImpl and owned by the CSample
// that holds it.
#pragma once

#include "engine/core/String.h"
#include "engine/sound/SamplePlayParams.h"

#include <cstdint>

namespace Engine::Sound {

class CBuffer;

class CSampleImpl
{
public:
    enum EGroup : int32_t
    {
        GROUP_SOUND = 0, // sound effects
        GROUP_MUSIC = 1,
    };

    virtual ~CSampleImpl() = default;

    virtual void Load(const CString& name) = 0;
    virtual void CreateDeviceBuffers() = 0;
    // count 0 asks for one streamed voice; group is 0 (effects) or 1 (music).
    virtual bool CreateVoices(int32_t count, int32_t group) = 0;
    virtual bool Play(const CSamplePlayParams& params) = 0;
    // Length in frames.
    virtual int32_t GetLength() = 0;
    // Frames per second.
    virtual int32_t GetRate() = 0;
    // Null when index is outside 0..GetBufferCount() - 1.
    virtual CBuffer* GetBuffer(int32_t index) = 0;
    virtual int32_t GetBufferCount() = 0;

    // Set by CreateVoices; read when a group volume changes.
    int32_t GetGroup() const { return m_group; }

protected:
    int32_t m_group = GROUP_SOUND;
};

} // namespace Engine::Sound
