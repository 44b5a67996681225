#include "engine/sound/SampleDecoderList.h"

#include "engine/core/File.h"

#include <algorithm>
#include <cstring>

namespace Engine::Sound {

void CSampleDecoderList::AddDecoder(const CString& name)
{
    ref_ptr<CSampleDecoderBase> decoder;
    CFile file;
    if (file.Open(name)) {
        decoder = CSampleDecoderBase::CreateDecoderByFileFormat(file);
        file.Close();
    } else {
        decoder = new CSampleDecoderWAV();
    }
    decoder->SetName(name);
    m_decoders.push_back(decoder);
}

bool CSampleDecoderList::PrepareDecoders()
{
    for (const ref_ptr<CSampleDecoderBase>& decoder : m_decoders) {
        if (decoder->IsOpen())
            decoder->Seek(0);
        else if (!decoder->Open())
            return false;
    }
    m_current = 0;
    return true;
}

bool CSampleDecoderList::ReadDecoders(void* buffer, int32_t& bytes, bool loop)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int32_t wanted = std::max(bytes, 0);
    int32_t filled = 0;
    size_t emptyInARow = 0; // decoders that ended without giving anything
    int32_t roundStart = -1; // where the output last came round to the sound's start
    while (filled < wanted && !m_decoders.empty()) {
        CSampleDecoderBase& decoder = *m_decoders[m_current];
        const int32_t got = decoder.Read(out + filled, wanted - filled);
        if (got < 0) {
            bytes = 0;
            return false;
        }
        if (got > 0) {
            filled += std::min(got, wanted - filled);
            emptyInARow = 0;
            continue;
        }
        const bool last = m_current + 1 == m_decoders.size();
        if (++emptyInARow > m_decoders.size() || (!loop && last))
            break;
        m_current = (m_current + 1) % m_decoders.size();
        m_decoders[m_current]->Seek(0);
        if (m_current != 0)
            continue;
        // A looping sound shorter than the buffer: once a whole round lies
        // in the output, the rounds that fit whole are copies of it, not a
        // read and a seek of every decoder for each (a one-frame file would
        // cost both for every frame). The decoders stay where the copies
        // leave the sound, at its start, for the part of a round left.
        if (roundStart >= 0 && filled > roundStart) {
            const int32_t round = filled - roundStart;
            while (wanted - filled >= round) {
                const int32_t whole = std::min(filled - roundStart, (wanted - filled) / round * round);
                std::memcpy(out + filled, out + roundStart, size_t(whole));
                filled += whole;
            }
        }
        roundStart = filled;
    }
    // Silence: 8-bit samples are unsigned, centred on 0x80.
    const int32_t format = GetDecodersFormat();
    if (filled < wanted)
        std::memset(out + filled, format == 0 || format == 2 ? 0x80 : 0, size_t(wanted - filled));
    bytes = filled;
    return true;
}

void CSampleDecoderList::SeekDecoders(int32_t frame)
{
    if (m_decoders.empty())
        return;
    frame = std::max(frame, 0);
    size_t index = 0;
    while (index < m_decoders.size() && frame >= m_decoders[index]->GetLength()) {
        frame -= m_decoders[index]->GetLength();
        ++index;
    }
    if (index == m_decoders.size()) {
        index = m_decoders.size() - 1;
        frame = std::max(m_decoders[index]->GetLength() - 1, 0);
    }
    m_current = index;
    m_decoders[index]->Seek(frame);
}

int32_t CSampleDecoderList::GetDecodersPosition()
{
    if (m_decoders.empty())
        return 0;
    int64_t position = 0;
    for (size_t i = 0; i < m_current; ++i)
        position += m_decoders[i]->GetLength();
    return int32_t(std::min<int64_t>(position + m_decoders[m_current]->Tell(), INT32_MAX));
}

int32_t CSampleDecoderList::GetDecodersLength()
{
    int64_t length = 0;
    for (const ref_ptr<CSampleDecoderBase>& decoder : m_decoders)
        length += decoder->GetLength();
    return int32_t(std::min<int64_t>(length, INT32_MAX));
}

int32_t CSampleDecoderList::GetDecodersRate()
{
    return m_decoders.empty() ? 0 : m_decoders[0]->GetRate();
}

int32_t CSampleDecoderList::GetDecodersFormat()
{
    return m_decoders.empty() ? 1 : m_decoders[0]->GetFormat();
}

int32_t CSampleDecoderList::GetDecodersBytesPerFrame()
{
    return CSampleDecoderBase::GetBytesPerFrame(GetDecodersFormat());
}

bool CSampleDecoderList::DecodeAll(std::vector<uint8_t>& data)
{
    constexpr int32_t kStep = 16384;
    data.clear();
    data.reserve(kStep);
    uint8_t scratch[kStep];
    for (;;) {
        int32_t got = kStep;
        ReadDecoders(scratch, got, false); // a decoding error ends the sound like its end
        if (got == 0)
            return true;
        if (data.size() + size_t(got) > size_t(kMaxDecodedBytes))
            break;
        if (data.size() + size_t(got) > data.capacity())
            data.reserve(data.capacity() * 2);
        data.insert(data.end(), scratch, scratch + got);
    }
    data.clear();
    data.shrink_to_fit();
    return false;
}

} // namespace Engine::Sound
