// The decoders of one driver-side sample, played one after another as one
// sound. Rate and format are decoder 0's; the length is the sum of all.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/sound/SampleDecoder.h"

#include <cstdint>
#include <vector>

namespace Engine::Sound {

class CSampleDecoderList
{
public:
    // Whole-sound decoding gives up beyond this many bytes.
    static constexpr int32_t kMaxDecodedBytes = 256 << 20;

    // A decoder for the file; a missing file gives a WAV decoder whose Open
    // fails later. A file of no known signature throws CException.
    void AddDecoder(const CString& name);
    // Every decoder ready to play from its start; false when one does not open.
    bool PrepareDecoders();
    // Fills bytes bytes. At a decoder's end the next one follows; with loop
    // the list starts over, otherwise after the last one the rest is silence
    // (zero bytes, or 0x80 for 8-bit formats).
    // bytes comes back as the decoded count (without the zeroes). A decoding
    // error gives false with 0 bytes. A looping list that yields nothing for
    // a whole round ends as a non-looping one does. A looping sound shorter
    // than the buffer is decoded a round or two a call; the rest of the
    // buffer repeats that round from memory.
    bool ReadDecoders(void* buffer, int32_t& bytes, bool loop);
    // A frame of the whole sound; beyond the end, the last frame.
    void SeekDecoders(int32_t frame);
    int32_t GetDecodersPosition();
    int32_t GetDecodersLength();
    int32_t GetDecodersRate();
    int32_t GetDecodersFormat();
    int32_t GetDecodersBytesPerFrame();
    // The whole sound from the current position, up to a decoding error;
    // false (and data empty) when it exceeds kMaxDecodedBytes.
    bool DecodeAll(std::vector<uint8_t>& data);

    int32_t GetDecoderCount() const { return int32_t(m_decoders.size()); }
    CSampleDecoderBase* GetDecoder(int32_t index) const { return m_decoders[size_t(index)].get_raw(); }
    void AddDecoder(const ref_ptr<CSampleDecoderBase>& decoder) { m_decoders.push_back(decoder); }

private:
    std::vector<ref_ptr<CSampleDecoderBase>> m_decoders;
    size_t m_current = 0;
};

} // namespace Engine::Sound
