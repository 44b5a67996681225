/*
 * Checks the path from a sound file to PCM: a decoder opens WAV or Ogg Vorbis data, and
 * CSampleDecoderList joins decoders into one run of frames that can be read, looped and sought.
 * The tests write files from generated tones, then change chosen bytes to see what makes Open
 * fail, what throws and what only marks the sound as damaged. In-memory decoders test the list
 * without files. The last part writes Vorbis setup headers bit by bit and gives them straight to
 * the header check, which must name the wrong field.
 */
#include "engine/sound/SampleDecoder.h"
#include "engine/sound/SampleDecoderList.h"
#include "engine/sound/SoundWriters.h"
#include "engine/sound/VorbisHeaderCheck.h"

#include "SoundTestSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <ogg/ogg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Sound;
using EngineTest::ThrownMessage;

namespace {

class SoundDecoders : public SoundTest::CSoundFilesTest
{
protected:
    // The whole decoded sound of one file.
    std::vector<uint8_t> DecodeFile(const char* name, int32_t* format = nullptr)
    {
        CSampleDecoderList list;
        list.AddDecoder(name);
        std::vector<uint8_t> data;
        EXPECT_TRUE(list.PrepareDecoders()) << name;
        EXPECT_TRUE(list.DecodeAll(data));
        if (format != nullptr)
            *format = list.GetDecodersFormat();
        return data;
    }
};

// Hands out the bytes it holds, a few at a time, as a decoder of format 1.
class CBytesDecoder : public CSampleDecoderBase
{
public:
    explicit CBytesDecoder(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    bool Open() override { return m_bOpen = true; }
    void Close() override { m_bOpen = false; }
    int32_t Tell() override { return m_at / 2; }
    void Seek(int32_t frame) override { m_at = std::min<int32_t>(frame * 2, int32_t(m_bytes.size())); }
    int32_t GetLength() override { return int32_t(m_bytes.size() / 2); }
    int32_t GetRate() override { return 8000; }
    int32_t GetFormat() override { return 1; }
    int32_t Read(void* buffer, int32_t bytes) override
    {
        // At most 4 bytes leave per call, so a caller that wants more has to read again: a 6-byte
        // sound comes out as 4, then 2, then 0, which marks the end.
        const int32_t n = std::min({bytes, int32_t(m_bytes.size()) - m_at, 4});
        if (n <= 0)
            return 0;
        std::memcpy(buffer, m_bytes.data() + m_at, size_t(n));
        m_at += n;
        return n;
    }

private:
    std::vector<uint8_t> m_bytes;
    int32_t m_at = 0;
};

ref_ptr<CSampleDecoderBase> Bytes(std::vector<uint8_t> bytes)
{
    return new CBytesDecoder(std::move(bytes));
}

} // namespace

TEST_F(SoundDecoders, WavLayoutsThatOpenDecodeToExactlyTheirData)
{
    const std::vector<int16_t> pcm = Tone(1000);
    struct
    {
        const char* name;
        SWavLayout layout;
    } cases[] = {
        {"plain.wav", {}},
        {"fmt18.wav", {true, SWavLayout::List_None}},
        {"list-before-data.wav", {false, SWavLayout::List_BeforeData}},
    };
    for (const auto& c : cases) {
        // Mono 16-bit, so the 2000 bytes are the 1000 frames expected below. An extra field or
        // chunk that slipped into the sound would change the size or the bytes.
        WriteFile(c.name, WriteWav(22050, 1, 16, pcm.data(), 2000, c.layout));
        CSampleDecoderList list;
        list.AddDecoder(c.name);
        ASSERT_TRUE(list.PrepareDecoders()) << c.name;
        EXPECT_EQ(list.GetDecodersFormat(), 1);
        EXPECT_EQ(list.GetDecodersRate(), 22050);
        EXPECT_EQ(list.GetDecodersLength(), 1000);
        std::vector<uint8_t> data;
        ASSERT_TRUE(list.DecodeAll(data));
        ASSERT_EQ(data.size(), 2000u) << c.name;
        EXPECT_EQ(std::memcmp(data.data(), pcm.data(), 2000), 0) << c.name;
    }
}

TEST_F(SoundDecoders, WavLayoutsThatCannotPlayDoNotOpen)
{
    const std::vector<int16_t> pcm = Tone(64);
    // Overwrites header bytes in place and keeps the file's length. The offsets are those of the
    // plain 44-byte header, with little-endian fields: 20 the format tag, 22 the channels, 24 the
    // rate, 34 the bits per sample, 40 the data size. The last case writes 0x00, 0x01, which
    // claims 256 data bytes where 128 follow.
    auto patched = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> file = WriteWav(8000, 1, 16, pcm.data(), 128);
        std::copy(bytes.begin(), bytes.end(), file.begin() + long(at));
        return file;
    };
    struct
    {
        const char* name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"list-first", WriteWav(8000, 1, 16, pcm.data(), 128, {false, SWavLayout::List_BeforeFormat})},
        {"float tag", patched(20, {3, 0})},
        {"six channels", patched(22, {6, 0})},
        {"24 bits", patched(34, {24, 0})},
        {"rate 0", patched(24, {0, 0, 0, 0})},
        {"data past the end", patched(40, {0x00, 0x01, 0, 0})},
    };
    for (const auto& c : cases) {
        WriteFile("bad.wav", c.file);
        CSampleDecoderWAV decoder;
        decoder.SetName("bad.wav");
        EXPECT_FALSE(decoder.Open()) << c.name;
    }
    CSampleDecoderWAV missing;
    missing.SetName("missing.wav");
    EXPECT_FALSE(missing.Open());
}

TEST_F(SoundDecoders, ShortHeadersAndUnknownSignaturesThrow)
{
    const std::vector<int16_t> pcm = Tone(8);
    std::vector<uint8_t> file = WriteWav(8000, 1, 16, pcm.data(), 16);
    // The "fmt " body starts at byte 20, after 12 bytes of RIFF header and 8 of chunk header, so
    // 10 of its 16 bytes are left: the numbers in the message below.
    file.resize(30); // inside the "fmt " fields
    WriteFile("short.wav", file);
    CSampleDecoderWAV decoder;
    decoder.SetName("short.wav");
    EXPECT_EQ(ThrownMessage([&] { decoder.Open(); }), "Archive serialization error: Cannot read 16 bytes, 10 readed");

    WriteFile("text.wav", {'a', 'b', 'c', 'd', 'e'});
    WriteFile("tiny.wav", {'R', 'I'});
    // The .wav extension does not help a file whose content is unknown, and AddDecoder itself
    // throws, before anything is prepared. The second file is shorter than a four-byte signature.
    for (const char* name : {"text.wav", "tiny.wav"}) {
        CSampleDecoderList list;
        EXPECT_EQ(ThrownMessage([&] { list.AddDecoder(name); }),
                  "Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format");
    }
    CSampleDecoderList missing; // a missing file stays silent instead
    missing.AddDecoder("missing.ogg");
    EXPECT_FALSE(missing.PrepareDecoders());
}

TEST_F(SoundDecoders, OggVorbisGivesFormatRateLengthAndReopensFromMemory)
{
    struct
    {
        int32_t channels, format;
    } cases[] = {{1, 1}, {2, 3}};
    for (const auto& c : cases) {
        // Tone is asked for samples and the encoder for frames: one second in stereo is 22050
        // frames, or 44100 interleaved samples.
        const std::vector<int16_t> pcm = Tone(uint32_t(c.channels) * 22050);
        WriteFile("tone.ogg", EncodeOggVorbis(22050, c.channels, pcm.data(), 22050));
        CSampleDecoderList list;
        list.AddDecoder("tone.ogg");
        ASSERT_TRUE(list.PrepareDecoders());
        EXPECT_EQ(list.GetDecodersFormat(), c.format);
        EXPECT_EQ(list.GetDecodersRate(), 22050);
        EXPECT_EQ(list.GetDecodersLength(), 22050);
        std::vector<uint8_t> data;
        ASSERT_TRUE(list.DecodeAll(data));
        EXPECT_EQ(data.size(), size_t(22050) * size_t(c.channels) * 2);
        // Lossy, but close to the tone in the middle.
        const auto* decoded = reinterpret_cast<const int16_t*>(data.data());
        EXPECT_NEAR(decoded[10000 * c.channels], pcm[size_t(10000 * c.channels)], 600);

        // The file is not needed again: the decoder keeps its copy.
        std::filesystem::remove(m_dir / "tone.ogg");
        list.GetDecoder(0)->Close();
        ASSERT_TRUE(list.PrepareDecoders());
        list.SeekDecoders(22000);
        EXPECT_EQ(list.GetDecodersPosition(), 22000);
    }
}

TEST_F(SoundDecoders, OggWithMoreThanTwoChannelsDoesNotOpen)
{
    const std::vector<int16_t> pcm = Tone(3 * 4410);
    WriteFile("three.ogg", EncodeOggVorbis(44100, 3, pcm.data(), 4410));
    CSampleDecoderOGG decoder;
    decoder.SetName("three.ogg");
    EXPECT_FALSE(decoder.Open());
    EXPECT_EQ(decoder.GetRefusal(), "it has 3 channels: 1 or 2 play");
}

TEST(SoundDecoderList, LoopingReadWrapsInsideOneBuffer)
{
    CSampleDecoderList list;
    list.AddDecoder(Bytes({1, 2, 3, 4, 5, 6}));
    ASSERT_TRUE(list.PrepareDecoders());
    std::vector<uint8_t> buffer(14);
    // The count goes in as the bytes wanted and comes back as the bytes filled. Here 14 bytes over
    // a 6-byte sound are two rounds of 6 and 2 bytes of a third, which leaves the position at
    // frame 1.
    int32_t bytes = 14;
    EXPECT_TRUE(list.ReadDecoders(buffer.data(), bytes, true));
    EXPECT_EQ(bytes, 14);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 1, 2}));
    EXPECT_EQ(list.GetDecodersPosition(), 1);
}

TEST(SoundDecoderList, NonLoopingEndZeroFillsReportsTheDecodedCountThenZero)
{
    CSampleDecoderList list;
    list.AddDecoder(Bytes({1, 2, 3, 4}));
    list.AddDecoder(Bytes({5, 6}));
    ASSERT_TRUE(list.PrepareDecoders());
    EXPECT_EQ(list.GetDecodersLength(), 3);
    // Filled with 0xEE so that the four bytes after the sound are seen to be zeroed by the read.
    // The two decoders give 4 + 2 = 6 bytes of the 10 wanted. The next read still returns true,
    // and its count of 0 is what tells the end.
    std::vector<uint8_t> buffer(10, 0xEE);
    int32_t bytes = 10;
    EXPECT_TRUE(list.ReadDecoders(buffer.data(), bytes, false));
    EXPECT_EQ(bytes, 6);
    EXPECT_EQ(buffer, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0}));
    bytes = 10;
    EXPECT_TRUE(list.ReadDecoders(buffer.data(), bytes, false));
    EXPECT_EQ(bytes, 0);
}

TEST(SoundDecoderList, SeekCrossesDecodersAndStopsAtTheLastFrame)
{
    CSampleDecoderList list;
    list.AddDecoder(Bytes({1, 2, 3, 4}));
    list.AddDecoder(Bytes({5, 6, 7, 8}));
    ASSERT_TRUE(list.PrepareDecoders());
    // Two decoders of two frames each: frame 2 is the first of the second decoder, whose first
    // byte is 5. Frame 99 stops at frame 3 and -5 at 0. Each case seeks before it reads, so the
    // byte taken by the one before does not matter.
    struct
    {
        int32_t frame, position;
        uint8_t first;
    } cases[] = {{0, 0, 1}, {1, 1, 3}, {2, 2, 5}, {3, 3, 7}, {99, 3, 7}, {-5, 0, 1}};
    for (const auto& c : cases) {
        list.SeekDecoders(c.frame);
        EXPECT_EQ(list.GetDecodersPosition(), c.position) << c.frame;
        uint8_t byte = 0;
        int32_t bytes = 1;
        list.ReadDecoders(&byte, bytes, false);
        EXPECT_EQ(byte, c.first) << c.frame;
    }
}

TEST(SoundDecoderList, LoopingListWithoutDataEndsLikeANonLoopingOne)
{
    CSampleDecoderList list;
    // With no bytes in either decoder, a wrap to the start never gains data, so the looping read
    // has to give up instead of going round for ever; it gives silence and a count of 0.
    list.AddDecoder(Bytes({}));
    list.AddDecoder(Bytes({}));
    ASSERT_TRUE(list.PrepareDecoders());
    std::vector<uint8_t> buffer(8, 0xEE);
    int32_t bytes = 8;
    EXPECT_TRUE(list.ReadDecoders(buffer.data(), bytes, true));
    EXPECT_EQ(bytes, 0);
    EXPECT_EQ(buffer, std::vector<uint8_t>(8, 0));
}

namespace {

// A WAV decoder that counts the reads and seeks of its file.
class CCountingWavDecoder : public CSampleDecoderWAV
{
public:
    int32_t Read(void* buffer, int32_t bytes) override
    {
        ++reads;
        return CSampleDecoderWAV::Read(buffer, bytes);
    }
    void Seek(int32_t frame) override
    {
        ++seeks;
        CSampleDecoderWAV::Seek(frame);
    }
    int reads = 0, seeks = 0;
};

} // namespace

TEST_F(SoundDecoders, LoopingWavShorterThanTheBufferRepeatsFromMemory)
{
    // A stream's buffer as the driver reads it (one segment), and buffers
    // that end inside a round.
    struct
    {
        // The buffer is in bytes. One that is no multiple of the sound moves the start of the
        // next: 1001 bytes over 250 leave 1, so the five buffers begin at bytes 0, 1, 2, 3 and 4
        // of the sound.
        int32_t bits, frames, buffer;
    } cases[] = {{8, 1, 17640 * 4}, {16, 3, 17640 * 4}, {16, 7, 1000}, {8, 250, 1001}};
    for (const auto& c : cases) {
        std::vector<uint8_t> data(size_t(c.frames * c.bits / 8));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = uint8_t(0x90 + i * 37);
        WriteFile("short.wav", WriteWav(8000, 1, c.bits, data.data(), uint32_t(data.size())));
        ref_ptr<CCountingWavDecoder> wav(new CCountingWavDecoder);
        wav->SetName("short.wav");
        CSampleDecoderList list;
        list.AddDecoder(wav.get_raw());
        ASSERT_TRUE(list.PrepareDecoders()) << c.frames;
        std::vector<uint8_t> buffer(size_t(c.buffer));
        // Runs on across buffers, so a break between two of them shows as a wrong byte. For 7
        // frames of 16 bits, 1000 bytes played are 71 rounds of 14 and 6 bytes more, which is
        // frame 3.
        int64_t played = 0; // bytes
        const int kBuffers = 5;
        for (int n = 0; n < kBuffers; ++n) {
            int32_t bytes = c.buffer;
            ASSERT_TRUE(list.ReadDecoders(buffer.data(), bytes, true));
            ASSERT_EQ(bytes, c.buffer);
            for (size_t i = 0; i < buffer.size(); ++i)
                ASSERT_EQ(buffer[i], data[size_t((played + int64_t(i)) % int64_t(data.size()))])
                    << c.frames << " frames, buffer " << n << ", byte " << i;
            played += c.buffer;
            // The end of a round and the start of the next are one place.
            EXPECT_EQ(list.GetDecodersPosition() % c.frames, played % int64_t(data.size()) / (c.bits / 8)) << c.frames;
        }
        // A round read from the file at most thrice a buffer (the rest of the
        // one under way, a whole one, the part of one at the end), with a
        // read that finds the end and a seek after each.
        EXPECT_LE(wav->reads, kBuffers * 6) << c.frames;
        EXPECT_LE(wav->seeks, kBuffers * 3 + 1) << c.frames;
    }
}

namespace {

// Page starts of an Ogg file, and the file's size at the end.
std::vector<size_t> OggPages(const std::vector<uint8_t>& file)
{
    // Walks from page to page by the Ogg layout: 27 fixed header bytes, the last of which counts
    // the segments, then one length byte per segment, then the body. Segments of 255 and 10 bytes
    // make a page of 27 + 2 + 265 = 294 bytes.
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 27 <= file.size() && std::memcmp(&file[at], "OggS", 4) == 0) {
        starts.push_back(at);
        const size_t segments = file[at + 26];
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i)
            length += file[at + 27 + i];
        at += length;
    }
    // The walk's end closes the list, so page i runs from entry i to entry i + 1. In a whole file
    // this is the file's size; the walk stops earlier where no page begins.
    starts.push_back(at);
    return starts;
}

// A page header field changed, the checksum made right again: a page that
// is whole but says the wrong thing.
void RewritePage(std::vector<uint8_t>& file, size_t page, size_t end, size_t at, const void* value, size_t bytes)
{
    std::memcpy(&file[page + at], value, bytes);
    std::memset(&file[page + 22], 0, 4);
    ogg_page og;
    og.header = &file[page];
    og.header_len = long(27 + file[page + 26]);
    og.body = &file[page] + og.header_len;
    // The body runs to the end passed in, which must be where this page stops; another end would
    // give a checksum over the wrong bytes.
    og.body_len = long(end - page) - og.header_len;
    ogg_page_checksum_set(&og);
}

} // namespace

TEST_F(SoundDecoders, ChainedOggPlaysEveryLinkAndRefusesARateChange)
{
    const std::vector<int16_t> first = Tone(20000), second = Tone(2 * 15000);
    // Links of 10000 and 15000 frames: at 4 bytes a stereo frame, the 25000 frames give the size
    // checked below, and frame 17000 lies 7000 into the second link.
    std::vector<uint8_t> chained = EncodeOggVorbis(22050, 2, second.data(), 10000, 0.4f, 1);
    const std::vector<uint8_t> link2 = EncodeOggVorbis(22050, 2, second.data(), 15000, 0.4f, 2);
    chained.insert(chained.end(), link2.begin(), link2.end());
    WriteFile("chained.ogg", chained);
    int32_t format = 0;
    EXPECT_EQ(DecodeFile("chained.ogg", &format).size(), size_t(25000) * 4);
    CSampleDecoderOGG decoder;
    decoder.SetName("chained.ogg");
    ASSERT_TRUE(decoder.Open());
    EXPECT_EQ(decoder.GetLength(), 25000) << "the whole file, every link";
    EXPECT_FALSE(decoder.IsDamaged());
    decoder.Seek(17000);
    EXPECT_EQ(decoder.Tell(), 17000) << "a seek into the second link";

    // One tail differs in rate alone and one in channels alone; either must refuse the whole file,
    // though its first link could play.
    struct
    {
        int32_t rate, channels;
    } others[] = {{44100, 2}, {22050, 1}};
    for (const auto& other : others) {
        std::vector<uint8_t> mixed = EncodeOggVorbis(22050, 2, second.data(), 10000, 0.4f, 1);
        const std::vector<uint8_t> tail = EncodeOggVorbis(other.rate, other.channels, first.data(), 10000, 0.4f, 2);
        mixed.insert(mixed.end(), tail.begin(), tail.end());
        WriteFile("mixed.ogg", mixed);
        EngineTest::CLogCapture log;
        CSampleDecoderOGG refused;
        refused.SetName("mixed.ogg");
        EXPECT_FALSE(refused.Open()) << other.rate;
        const std::string reason = FormatString("link 1 is %d Hz with %d channel(s), the first 22050 Hz with 2: a "
                                                "chained file plays at one rate",
                                                int(other.rate), int(other.channels))
                                       .c_str();
        EXPECT_EQ(log.Count("Sound::CSampleDecoderOGG::Open() : 'mixed.ogg' : " + reason), 1) << reason;
        EXPECT_EQ(refused.GetRefusal(), reason);
    }
}

TEST_F(SoundDecoders, OggCutInItsHeadersIsRefusedWithTheReason)
{
    const std::vector<int16_t> pcm = Tone(4000);
    const std::vector<uint8_t> good = EncodeOggVorbis(22050, 1, pcm.data(), 4000);
    const std::vector<size_t> pages = OggPages(good);
    ASSERT_GE(pages.size(), 3u);
    // In the identification header's page, and in the page after it (the
    // comment and setup headers).
    for (size_t cut : {pages[0] + 20, (pages[1] + pages[2]) / 2}) {
        WriteFile("cut.ogg", std::vector<uint8_t>(good.begin(), good.begin() + long(cut)));
        CSampleDecoderOGG decoder;
        decoder.SetName("cut.ogg");
        EXPECT_FALSE(decoder.Open()) << cut;
        EXPECT_EQ(decoder.GetRefusal(), "it holds no Vorbis stream whose headers are whole") << cut;
    }
}

TEST_F(SoundDecoders, DamagedOggPagesAreFoundAndSeekedByDecoding)
{
    const std::vector<int16_t> pcm = Tone(132300);
    const std::vector<uint8_t> good = EncodeOggVorbis(22050, 1, pcm.data(), 132300, 1.0f);
    const std::vector<size_t> pages = OggPages(good);
    ASSERT_GE(pages.size(), 7u) << "several audio pages";
    ASSERT_EQ(pages.back(), good.size());
    EXPECT_TRUE(CSampleDecoderOGG::ArePagesSound(good.data(), int32_t(good.size())));
    std::vector<uint8_t> chained = good;
    const std::vector<uint8_t> link2 = EncodeOggVorbis(22050, 1, pcm.data(), 1000, 0.4f, 7);
    // A second link begins again with its own page numbers and sample positions, and that must not
    // count as damage.
    chained.insert(chained.end(), link2.begin(), link2.end());
    EXPECT_TRUE(CSampleDecoderOGG::ArePagesSound(chained.data(), int32_t(chained.size())));

    // The damage sits in the last audio page, so everything before it
    // decodes as in the whole file.
    const size_t last = pages[pages.size() - 2], end = pages.back(), before = pages[pages.size() - 3];
    // Values for fields of the last page: a sample position of 5 and a page number of 1, both
    // already passed by earlier pages.
    const int64_t granuleBack = 5;
    const uint32_t pageBack = 1;
    const uint8_t noFlags = 0, continued = 1;
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    std::vector<uint8_t> file = good;
    // The checksum is left as it was, so it no longer matches the page. The cases made with
    // RewritePage are the opposite: a right checksum and a wrong field.
    file[(last + end) / 2] ^= 0x55;
    damaged.emplace_back("bad checksum", file);
    file.assign(good.begin(), good.begin() + long(end - 10));
    damaged.emplace_back("cut page", file);
    // Leaves out the page before the last, so the last page is whole but its number skips one.
    file.assign(good.begin(), good.begin() + long(before));
    file.insert(file.end(), good.begin() + long(last), good.end());
    damaged.emplace_back("lost page", file);
    file.assign(good.begin(), good.begin() + long(end));
    file.insert(file.end(), good.begin() + long(last), good.end());
    damaged.emplace_back("repeated page", file);
    file = good;
    RewritePage(file, last, end, 6, &granuleBack, 8);
    damaged.emplace_back("granule going back", file);
    file = good;
    RewritePage(file, last, end, 18, &pageBack, 4);
    damaged.emplace_back("page number", file);
    file = good;
    // Turns the continued-packet flag, bit 0, the other way round. The whole flag byte is
    // replaced, so any other flag of that page is cleared too.
    RewritePage(file, last, end, 5, file[last + 5] & 1 ? &noFlags : &continued, 1);
    damaged.emplace_back("continuation flag", file);
    file = good;
    file.insert(file.begin() + long(last), {'x', 'y'});
    damaged.emplace_back("bytes between pages", file);

    WriteFile("good.ogg", good);
    const std::vector<uint8_t> whole = DecodeFile("good.ogg");
    for (const auto& [what, bytes] : damaged) {
        EXPECT_FALSE(CSampleDecoderOGG::ArePagesSound(bytes.data(), int32_t(bytes.size()))) << what;
        WriteFile("damaged.ogg", bytes);
        CSampleDecoderOGG decoder;
        decoder.SetName("damaged.ogg");
        // Open may refuse such a file. If it takes it, the decoder has to report the damage and
        // still seek to the right samples.
        if (!decoder.Open())
            continue;
        EXPECT_TRUE(decoder.IsDamaged()) << what;
        // The decoder hands out a block at a time.
        auto read = [&decoder](int32_t bytes) {
            std::vector<uint8_t> out(size_t(bytes), 0);
            for (int32_t at = 0, got = 0; at < bytes; at += got)
                if ((got = decoder.Read(out.data() + at, bytes - at)) <= 0)
                    break;
            return out;
        };
        // Mono 16-bit: frame 30000 is byte 60000, and 2000 bytes are 1000 frames, hence the length
        // test of 31000.
        decoder.Seek(30000);
        if (decoder.GetLength() > 31000) { // the damage may end the sound before
            EXPECT_TRUE(read(2000) == std::vector<uint8_t>(whole.begin() + 60000, whole.begin() + 62000)) << what;
        }
        decoder.Seek(0);
        EXPECT_TRUE(read(2000) == std::vector<uint8_t>(whole.begin(), whole.begin() + 2000)) << what;
    }
}

// The library (1.3.7) reads setups it cannot decode with: its file reader
// ignores the failed decoder set-up and the first audio packet divides by
// zero. Codeword lengths that over- or underfill a codebook's code space do
// that; the file must be refused, naming it, before the library decodes.
TEST_F(SoundDecoders, OggWhoseCodebookLengthsDoNotFillTheCodeSpaceDoesNotOpen)
{
    const std::vector<int16_t> pcm = Tone(2 * 15000);
    const std::vector<uint8_t> good = EncodeOggVorbis(22050, 2, pcm.data(), 15000, 0.4f, 1);
    // Codebook 0's first codeword length, found by the format's layout: the
    // setup header packet, its count of books, the book's sync, 16-bit
    // dimension and 24-bit entry count, then two flags (neither ordered nor
    // sparse in what the encoder writes) and 5 bits of length - 1.
    static const uint8_t kSetup[] = {5, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto setup = std::search(good.begin(), good.end(), std::begin(kSetup), std::end(kSetup));
    ASSERT_NE(setup, good.end());
    // The packet type and name take 7 bytes, the book count 1, the sync 3, the dimension 2 and the
    // entry count 3, which puts the first length 16 bytes in. The checks below confirm the sync at
    // byte 8 and both flags clear before anything is patched at this offset.
    const size_t lengths = size_t(setup - good.begin()) + 16;
    ASSERT_EQ(std::memcmp(&good[lengths - 8], "BCV", 3), 0);
    ASSERT_EQ(good[lengths] & 3, 0) << "one length an entry";
    const int firstLength = (good[lengths] >> 2 & 31) + 1;
    // The cases set this length to 1 and to 32, so the encoder's own must lie strictly between for
    // them to be a shorter and a longer codeword.
    ASSERT_GT(firstLength, 1);
    ASSERT_LT(firstLength, 32);
    const std::vector<size_t> pages = OggPages(good);
    const size_t page = *std::prev(std::upper_bound(pages.begin(), pages.end(), lengths));
    const size_t pageEnd = *std::upper_bound(pages.begin(), pages.end(), lengths);

    struct
    {
        const char* what;
        int length; // the first codeword's new length
        bool chained; // the damaged file follows a sound one
        bool trailing; // bytes after the last page: read forwards only
        const char* reason;
    } cases[] = {
        {"shorter codeword", 1, false, false,
         "link 0's setup header: codebook 0's codeword lengths overfill the code space"},
        {"longer codeword", 32, false, false,
         "link 0's setup header: codebook 0's codeword lengths leave part of the code space"},
        {"second link", 1, true, false, "link 1's setup header: codebook 0's codeword lengths overfill the code space"},
        {"read forwards", 32, false, true,
         "link 0's setup header: codebook 0's codeword lengths leave part of the code space"},
        {"read forwards, second link", 1, true, true,
         "link 1's setup header: codebook 0's codeword lengths overfill the code space"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> file = good;
        // Replaces bits 2 to 6, which hold the length less one, and keeps the two flags below and
        // the bit above, which belongs to the next length. Length 32 is stored as 31.
        const uint8_t patched = uint8_t((good[lengths] & ~(31 << 2)) | (c.length - 1) << 2);
        // Patched before the good copy is put in front, as page and lengths are offsets into the
        // file without it.
        RewritePage(file, page, pageEnd, lengths - page, &patched, 1);
        if (c.chained)
            file.insert(file.begin(), good.begin(), good.end());
        if (c.trailing)
            file.insert(file.end(), {'x', 'y'});
        WriteFile("book.ogg", file);
        EngineTest::CLogCapture log;
        CSampleDecoderOGG decoder;
        decoder.SetName("book.ogg");
        EXPECT_FALSE(decoder.Open()) << c.what;
        const std::string line = std::string("Sound::CSampleDecoderOGG::Open() : 'book.ogg' : ") + c.reason;
        EXPECT_EQ(log.Count(line), 1) << c.what << ": " << line;
        EXPECT_EQ(decoder.GetRefusal(), c.reason) << c.what;
        std::vector<uint8_t> buffer(4096);
        for (int i = 0; i < 100 && decoder.Read(buffer.data(), int32_t(buffer.size())) > 0; ++i) {}
        EXPECT_EQ(decoder.Read(buffer.data(), int32_t(buffer.size())), 0) << c.what;
    }
}

namespace {

// Writes fields least significant bit first, as the Vorbis headers hold them.
class CBitWriter
{
public:
    CBitWriter& Put(uint32_t value, int bits)
    {
        // Starts a new byte when the last one is full; unused high bits stay 0. Two bits of 0 and
        // then the value 4 in five bits give the byte 0x10.
        for (int i = 0; i < bits; ++i, ++m_bits) {
            if (m_bits % 8 == 0)
                bytes.push_back(0);
            bytes.back() |= uint8_t((value >> i & 1) << (m_bits % 8));
        }
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    size_t m_bits = 0;
};

// A small setup header: one codebook, one floor of type 1, one residue, one
// mapping, one mode. Each field below is one a crafted file may set wrong.
struct SSetup
{
    // The cases below set these members by position, so a new or moved member changes what they
    // mean.
    uint32_t dimension = 1;
    // Two codewords of one bit take half the code space each and fill it exactly.
    std::vector<uint32_t> lengths = {1, 1}; // one an entry
    uint32_t classifications = 2;
    bool floorPoint = false; // one more point, at position 0 (taken already)
    uint32_t floor = 0; // the mapping's
    bool coupling = false; // channel 0 with itself
    bool framing = true;

    std::vector<uint8_t> Write() const
    {
        CBitWriter out;
        for (char c : std::string("\5vorbis"))
            out.Put(uint8_t(c), 8);
        // Counts are stored less one here: the first 0 means one codebook. The next 24 bits are
        // the "BCV" sync, lowest byte first, and the final 0 clears the ordered and sparse flags.
        out.Put(0, 8).Put(0x564342, 24).Put(dimension, 16).Put(uint32_t(lengths.size()), 24).Put(0, 2);
        for (uint32_t length : lengths)
            out.Put(length - 1, 5);
        out.Put(0, 4); // no value mapping
        out.Put(0, 6).Put(0, 16); // time-domain transforms
        out.Put(0, 6).Put(1, 16).Put(floorPoint ? 1 : 0, 5);
        if (floorPoint)
            out.Put(0, 4).Put(0, 3).Put(0, 2).Put(0, 8); // class 0: dimension 1, no books
        // The 4 is the number of bits in a point's position, which gives the floor its implied
        // points 0 and 16. The extra point, when asked for, is written as 0 and so repeats the
        // first.
        out.Put(0, 2).Put(4, 4);
        if (floorPoint)
            out.Put(0, 4);
        out.Put(0, 6).Put(0, 16).Put(0, 24).Put(64, 24).Put(7, 24).Put(classifications - 1, 6).Put(0, 8);
        for (uint32_t i = 0; i < classifications; ++i)
            out.Put(0, 3).Put(0, 1); // no cascade books
        out.Put(0, 6).Put(0, 16).Put(0, 1).Put(coupling ? 1 : 0, 1);
        // A channel number takes one bit when there are two channels, so this form suits a stereo
        // header, and the coupling case passes 2 channels.
        if (coupling)
            out.Put(0, 8).Put(0, 1).Put(0, 1);
        out.Put(0, 2).Put(0, 8).Put(floor, 8).Put(0, 8);
        out.Put(0, 6).Put(0, 1).Put(0, 16).Put(0, 16).Put(0, 8);
        out.Put(framing ? 1 : 0, 1);
        return out.bytes;
    }
};

} // namespace

TEST(VorbisHeaderCheck, SetupHeadersTheLibraryCannotDecodeWithAreRefusedWithTheirReason)
{
    // The numbers behind the reasons: three one-bit codewords take 3/2 of the code space, and
    // lengths 1 and 2 take 3/4. Three classifications to the power 1 need 3 entries where the book
    // has 2. A lone entry may have a 5-bit codeword although that leaves space, and its case has 1
    // classification to fit the single entry.
    struct
    {
        const char* what;
        SSetup setup;
        int channels;
        size_t cut; // bytes cut off the end
        const char* reason;
    } cases[] = {
        {"sound", {}, 1, 0, ""},
        {"sound, stereo", {}, 2, 0, ""},
        {"dimension 0", {0}, 1, 0, "codebook 0 has dimension 0"},
        {"overfilled", {1, {1, 1, 1}}, 1, 0, "codebook 0's codeword lengths overfill the code space"},
        {"underfilled", {1, {1, 2}}, 1, 0, "codebook 0's codeword lengths leave part of the code space"},
        {"one entry, a long codeword", {1, {5}, 1}, 1, 0, ""}, // as the library takes it
        {"classifications",
         {1, {1, 1}, 3},
         1,
         0,
         "residue 0's 3 classifications to the power 1 of classbook 0's dimension pass its 2 entries"},
        {"floor point twice", {1, {1, 1}, 2, true}, 1, 0, "floor 0 has two points at one position"},
        {"floor index", {1, {1, 1}, 2, false, 1}, 1, 0, "mapping 0's submap 0 names floor 1 of 1 and residue 0 of 1"},
        {"coupling", {1, {1, 1}, 2, false, 0, true}, 2, 0, "mapping 0 couples channel 0 with channel 0 of 2"},
        {"framing", {1, {1, 1}, 2, false, 0, false, false}, 1, 0, "it has no framing bit"},
        {"cut", {}, 1, 3, "it ends early"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> packet = c.setup.Write();
        // Three bytes off the end take the framing bit and part of the mode with them, so the
        // header runs out. The framing case differs: its bit is there but 0.
        packet.resize(packet.size() - c.cut);
        EXPECT_EQ(CVorbisHeaderCheck::CheckSetup(packet.data(), packet.size(), c.channels), c.reason) << c.what;
    }
}
