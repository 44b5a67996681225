/*
 * Builds complete sound files in memory by appending to one byte vector. WriteWav emits the chunks
 * in order and patches the total size at the end, when it is known. EncodeOggVorbis drives
 * libvorbisenc: frames go in by chunks, finished blocks become packets, and libogg gathers the
 * packets into pages that are copied out.
 */
#include "engine/sound/SoundWriters.h"

#include "engine/core/ByteOrder.h"

#include <vorbis/vorbisenc.h>

#include <cstdlib>

namespace Engine::Sound {

namespace {

void Put(std::vector<uint8_t>& out, const void* bytes, size_t count)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    out.insert(out.end(), p, p + count);
}

void PutU16(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[2];
    StoreLE16(bytes, uint16_t(value));
    Put(out, bytes, 2);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    Put(out, bytes, 4);
}

void PutList(std::vector<uint8_t>& out)
{
    // The content is 4 + 4 + 4 + 6 = 18 bytes: list type, entry tag, entry size and text. The
    // sizeof - 1 leaves out the literal's terminating zero.
    static const char kInfo[] = "INFOISFT\x06\0\0\0engine";
    Put(out, "LIST", 4);
    PutU32(out, sizeof(kInfo) - 1);
    Put(out, kInfo, sizeof(kInfo) - 1);
}

} // namespace

std::vector<uint8_t> WriteWav(int32_t rate, int32_t channels, int32_t bits, const void* pcm, uint32_t bytes,
                              const SWavLayout& layout)
{
    std::vector<uint8_t> out;
    Put(out, "RIFF", 4);
    PutU32(out, 0); // patched below
    Put(out, "WAVE", 4);
    if (layout.list == SWavLayout::List_BeforeFormat)
        PutList(out);
    Put(out, "fmt ", 4);
    PutU32(out, layout.extendedFormat ? 18 : 16);
    // Bytes in one frame: 2 channels of 16 bits give 4, so a rate of 44100 makes 176400 bytes a
    // second.
    const uint32_t align = uint32_t(channels * bits / 8);
    PutU16(out, 1);
    PutU16(out, uint32_t(channels));
    PutU32(out, uint32_t(rate));
    PutU32(out, uint32_t(rate) * align);
    PutU16(out, align);
    PutU16(out, uint32_t(bits));
    if (layout.extendedFormat)
        PutU16(out, 0);
    if (layout.list == SWavLayout::List_BeforeData)
        PutList(out);
    Put(out, "data", 4);
    PutU32(out, bytes);
    Put(out, pcm, bytes);
    // The size leaves out the "RIFF" tag and the size field itself. With a plain format chunk, no
    // list and 100 data bytes the file has 12 + 24 + 8 + 100 = 144 bytes, and 136 is stored.
    const uint32_t riff = uint32_t(out.size() - 8);
    StoreLE32(out.data() + 4, riff);
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(int32_t rate, int32_t channels, const int16_t* pcm, uint32_t frames, float quality,
                                     int32_t serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Nothing but info is set up yet, so it alone is cleared on this way out.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_page page;
    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    // Flushing forces the three headers out even though they do not fill a page, so the audio
    // packets begin on a fresh one.
    while (ogg_stream_flush(&stream, &page) != 0) {
        Put(out, page.header, size_t(page.header_len));
        Put(out, page.body, size_t(page.body_len));
    }

    constexpr uint32_t kChunk = 4096;
    uint32_t done = 0;
    bool finished = false;
    while (!finished) {
        // For 10000 frames the passes take 4096, 4096 and 1808; one more pass with count 0 then
        // tells the encoder that the input has ended.
        const uint32_t count = frames - done < kChunk ? frames - done : kChunk;
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(count));
            for (uint32_t i = 0; i < count; ++i) {
                // The encoder wants one float array a channel, so the interleaved frames are split
                // up and scaled to -1 up to just under 1.
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = float(pcm[size_t(done + i) * size_t(channels) + size_t(c)]) / 32768.0f;
            }
            vorbis_analysis_wrote(&dsp, int(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Put(out, page.header, size_t(page.header_len));
                    Put(out, page.body, size_t(page.body_len));
                    finished = finished || ogg_page_eos(&page) != 0;
                }
            }
        }
        // The end-of-input pass must end the loop: if no last page came out above, the rest is
        // flushed here whatever its size.
        if (count == 0 && !finished) {
            while (ogg_stream_flush(&stream, &page) != 0) {
                Put(out, page.header, size_t(page.header_len));
                Put(out, page.body, size_t(page.body_len));
            }
            finished = true;
        }
    }
    // The block and the encoder state go before info, to which the encoder state still points.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace Engine::Sound
