/*
 * Reads WAV and Ogg Vorbis files as PCM frames behind one interface: a decoder is chosen by
 * signature, opened, then read, with positions counted in frames. WAV data is read straight from
 * the file. An Ogg file is copied into memory, its headers and pages are checked, and the Vorbis
 * library decodes from that copy. The page check decides the path for the rest of its life: whole
 * files use the library's own length, seek and tell, while damaged ones are read forwards only,
 * with the length counted and each seek done by decoding again from the start.
 */
#include "engine/sound/SampleDecoder.h"

#include "engine/core/Archive.h"
#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"
#include "engine/core/Log.h"
#include "engine/sound/VorbisHeaderCheck.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace Engine::Sound {

int32_t CSampleDecoderBase::GetBytesPerFrame(int32_t format)
{
    // Indexed by format: 0 and 1 are mono with 8 and 16 bits, 2 and 3 stereo with 8 and 16. An
    // unknown format gives 0, so a caller must not divide by it unchecked.
    static const int32_t kBytes[4] = {1, 2, 2, 4};
    return format >= 0 && format < 4 ? kBytes[format] : 0;
}

ref_ptr<CSampleDecoderBase> CSampleDecoderBase::CreateDecoderByFileFormat(CAbstractFile& file)
{
    const int32_t position = file.Tell();
    char signature[4] = {};
    const int32_t got = file.Read(signature, 4);
    // Put back before the signature is judged, so the file stands where the caller left it even
    // when this throws.
    file.Seek(position, CAbstractFile::kFromStart);
    if (got == 4 && std::memcmp(signature, "RIFF", 4) == 0)
        return new CSampleDecoderWAV();
    if (got == 4 && std::memcmp(signature, "OggS", 4) == 0)
        return new CSampleDecoderOGG();
    throw CException("Sound::CSampleDecoderBase::CreateDecoderByFileFormat(...) : FAILED: Can't delete sample format");
}

// --- WAV --------------------------------------------------------------------------

namespace {

bool IsId(uint32_t id, const char* text)
{
    uint32_t expected;
    // Compares bytes as they lie in memory, so id must hold the four letters in file order.
    std::memcpy(&expected, text, 4);
    return id == expected;
}

// Chunk sizes come from the file: a skip only ever moves forwards, and one
// past the end stops at the end, where the next header read fails.
void SkipForward(CFile& file, uint32_t bytes)
{
    // Summed in 64 bits, since a size near 4 GB would overflow a 32-bit position.
    const int64_t target = std::min<int64_t>(int64_t(file.Tell()) + bytes, file.GetSize());
    file.Seek(int32_t(target), CAbstractFile::kFromStart);
}

} // namespace

bool CSampleDecoderWAV::Open()
{
    Close();
    if (!m_file.Open(m_name))
        return false;
    CArchive in(m_file, false);
    // Steps over the RIFF id, its size and the WAVE tag.
    SkipForward(m_file, 12);
    uint32_t id = in.ReadUInt32();
    uint32_t size = in.ReadUInt32();
    while (IsId(id, "RIFF") || IsId(id, "WAVE")) {
        SkipForward(m_file, size);
        id = in.ReadUInt32();
        size = in.ReadUInt32();
    }
    // The format chunk must be the first one after the wrappers; any other chunk here refuses the
    // file.
    if (!IsId(id, "fmt "))
        return false;
    uint8_t header[16];
    in.Read(header, 16);
    // Bytes 8 to 13, the byte rate and block alignment, are not used: the frame size follows from
    // m_format.
    const uint16_t tag = LoadLE16(header);
    const uint16_t channels = LoadLE16(header + 2);
    const uint32_t rate = LoadLE32(header + 4);
    const uint16_t bits = LoadLE16(header + 14);
    // Set before the layout is checked, so m_format means something only when Open returns true.
    // 16-bit stereo gives 3, which is 4 bytes a frame.
    if (channels == 1)
        m_format = bits != 8 ? 1 : 0;
    else
        m_format = bits != 8 ? 3 : 2;
    // Other layouts would play as noise, and a rate of 0 never plays at all.
    if (tag != 1 || channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate == 0 || rate > INT32_MAX)
        return false;
    // A longer format chunk has extra fields to pass. The test keeps the unsigned subtraction from
    // wrapping when the size is below 16.
    SkipForward(m_file, size > 16 ? size - 16 : 0);
    for (;;) {
        id = in.ReadUInt32();
        size = in.ReadUInt32();
        if (IsId(id, "data"))
            break;
        SkipForward(m_file, size);
    }
    m_dataOffset = m_file.Tell();
    if (int64_t(size) > int64_t(m_file.GetSize()) - m_dataOffset)
        return false; // the data would run past the end of the file
    m_rate = int32_t(rate);
    // An incomplete last frame is dropped: 10 bytes of 4-byte frames make 2 frames.
    m_length = int32_t(size / uint32_t(GetBytesPerFrame()));
    return true;
}

void CSampleDecoderWAV::Close()
{
    m_file.Close();
    m_bOpen = false;
}

int32_t CSampleDecoderWAV::Tell()
{
    if (!m_file.IsOpen())
        return 0;
    return std::max(m_file.Tell() - m_dataOffset, 0) / GetBytesPerFrame();
}

void CSampleDecoderWAV::Seek(int32_t frame)
{
    if (!m_file.IsOpen())
        return;
    // The length itself is allowed and stands for the end, where Read returns 0.
    frame = std::clamp(frame, 0, m_length);
    m_file.Seek(m_dataOffset + frame * GetBytesPerFrame(), CAbstractFile::kFromStart);
}

int32_t CSampleDecoderWAV::Read(void* buffer, int32_t bytes)
{
    if (!m_file.IsOpen() || bytes <= 0)
        return 0;
    // Counts the bytes left in the data chunk, so chunks behind it are not played. With 100 frames
    // of 4 bytes at offset 44 and the file at 440, 4 bytes are left however many are asked for.
    const int64_t left = int64_t(m_length) * GetBytesPerFrame() + m_dataOffset - m_file.Tell();
    const int32_t count = int32_t(std::clamp<int64_t>(left, 0, bytes));
    return count > 0 ? std::max(m_file.Read(buffer, count), 0) : 0;
}

// --- Ogg Vorbis ---------------------------------------------------------------------

struct SVorbisFile
{
    OggVorbis_File file{};
};

namespace {

size_t ReadMemory(void* buffer, size_t size, size_t count, void* source)
{
    if (size == 0)
        return 0;
    // The callback follows fread: it takes items and returns whole items. The product is capped
    // because the memory file counts in 32 bits.
    const size_t bytes = std::min<size_t>(size * count, INT32_MAX);
    return size_t(static_cast<CMemoryFile*>(source)->Read(buffer, int32_t(bytes))) / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int origin)
{
    auto* memory = static_cast<CMemoryFile*>(source);
    int64_t target = offset;
    if (origin == SEEK_CUR)
        target += memory->Tell();
    else if (origin == SEEK_END)
        target += memory->GetSize();
    // Checked while still 64 bits wide; after the cast a target out of range could look valid.
    if (target < 0 || target > INT32_MAX)
        return -1;
    return memory->Seek(int32_t(target), CAbstractFile::kFromStart) < 0 ? -1 : 0;
}

int CloseMemory(void*)
{
    // Nothing is closed: the memory belongs to the decoder and must outlive ov_clear, since a
    // damaged file is opened again from it.
    return 1;
}

long TellMemory(void* source)
{
    return static_cast<CMemoryFile*>(source)->Tell();
}

} // namespace

CSampleDecoderOGG::CSampleDecoderOGG() = default;

CSampleDecoderOGG::~CSampleDecoderOGG()
{
    // SVorbisFile has no cleanup of its own; only ov_clear, called in Close, frees what the
    // library allocated.
    Close();
}

bool CSampleDecoderOGG::Refuse(std::string reason)
{
    // The reason is taken by value, so callers can pass m_refusal itself. Dropping the memory copy
    // makes the next Open load the file afresh.
    m_refusal = std::move(reason);
    m_pMemory.reset();
    return false;
}

bool CSampleDecoderOGG::LoadFile()
{
    CFile file;
    if (!file.Open(m_name))
        return Refuse("it does not open");
    const int32_t size = file.GetSize();
    auto memory = std::make_unique<CMemoryFile>(&file, size);
    if (size <= 0)
        return Refuse("it is empty");
    if (memory->GetSize() != size)
        return Refuse("it does not read whole");
    m_pMemory = std::move(memory);
    return true;
}

bool CSampleDecoderOGG::AreHeadersSound()
{
    const std::string wrong = CVorbisHeaderCheck::CheckFile(m_pMemory->GetBuffer(), size_t(m_pMemory->GetSize()));
    if (wrong.empty())
        return true;
    CLog::GetInstance().WriteLine("Sound::CSampleDecoderOGG::Open() : '%s' : %s", m_name.c_str(), wrong.c_str());
    return Refuse(wrong);
}

std::unique_ptr<SVorbisFile> CSampleDecoderOGG::OpenStream(bool seekable)
{
    // ReadMemory carries on from the current position, so every new reader needs the copy rewound
    // first.
    m_pMemory->Seek(0, CAbstractFile::kFromStart);
    auto vorbis = std::make_unique<SVorbisFile>();
    // Without seek and tell the library reads forwards only: no scan for
    // the links, no seek.
    const ov_callbacks callbacks = {&ReadMemory, seekable ? &SeekMemory : nullptr, &CloseMemory,
                                    seekable ? &TellMemory : nullptr};
    const int result = ov_open_callbacks(m_pMemory.get(), &vorbis->file, nullptr, 0, callbacks);
    if (result >= 0)
        return vorbis;
    switch (result) {
    case OV_ENOTVORBIS:
        m_refusal = "it holds no Vorbis stream whose headers are whole";
        break;
    case OV_EVERSION:
        m_refusal = "its Vorbis version is not 0";
        break;
    case OV_EBADHEADER:
        m_refusal = "its Vorbis headers are damaged";
        break;
    case OV_EREAD:
        m_refusal = "its pages end before the Vorbis headers do";
        break;
    default:
        m_refusal = FormatString("the Vorbis library refuses it (error %d)", result).c_str();
        break;
    }
    // Only the reason is recorded here. The memory copy stays, and dropping it is left to the
    // caller.
    return nullptr;
}

bool CSampleDecoderOGG::Open()
{
    Close();
    m_refusal.clear();
    // The memory copy is kept only once its headers passed.
    if (!m_pMemory && (!LoadFile() || !AreHeadersSound()))
        return false;
    // Library seeks rely on page order and granule positions, so a file that fails this check gets
    // a reader without seek and tell.
    m_damaged = !ArePagesSound(m_pMemory->GetBuffer(), m_pMemory->GetSize());
    std::unique_ptr<SVorbisFile> vorbis = OpenStream(!m_damaged);
    if (!vorbis)
        return Refuse(m_refusal);
    const vorbis_info* info = ov_info(&vorbis->file, 0);
    // Only mono and stereo map onto a format.
    bool playable =
        info != nullptr && info->channels >= 1 && info->channels <= 2 && info->rate > 0 && info->rate <= INT32_MAX;
    if (info == nullptr)
        m_refusal = "its first link has no Vorbis stream";
    else if (!playable && (info->channels < 1 || info->channels > 2))
        m_refusal = FormatString("it has %d channels: 1 or 2 play", info->channels).c_str();
    else if (!playable)
        m_refusal = FormatString("its rate of %ld Hz cannot play", info->rate).c_str();
    // Kept apart: a damaged file's reader is replaced below.
    const int channels = playable ? info->channels : 0;
    // Copied because info points into the library's record, which ov_clear frees.
    const long rate = playable ? info->rate : 0;
    int64_t total = 0;
    if (playable && !m_damaged) {
        // Adds up all links; a failure comes back negative and is refused below.
        total = ov_pcm_total(&vorbis->file, -1);
        // One device voice plays the whole file at one rate and frame size.
        for (long link = 1; playable && link < ov_streams(&vorbis->file); ++link)
            playable = IsLinkLikeTheFirst(ov_info(&vorbis->file, int(link)), info, link);
        // The library leaves a chained file whose first link is short at
        // the second link's start: a sound file starts at its start.
        if (playable && ov_streams(&vorbis->file) > 1)
            ov_pcm_seek(&vorbis->file, 0);
    } else if (playable) {
        // Damaged: the length is what decodes from the start, counted once.
        total = CountDamagedFrames(*vorbis, info, playable);
        // Counting used the reader up, and it cannot seek back, so a fresh one is opened at frame
        // 0. On refusal the pointer becomes null, which keeps the cleanup below from clearing it a
        // second time.
        ov_clear(&vorbis->file);
        vorbis = playable ? OpenStream(false) : nullptr;
        playable = vorbis != nullptr;
    }
    // Without a length the stream can be neither seeked nor sized.
    if (!playable || total < 0 || total > INT32_MAX) {
        if (vorbis)
            ov_clear(&vorbis->file);
        // When playable is false, an earlier step has already recorded a more exact reason.
        if (playable)
            m_refusal = total < 0 ? "its length cannot be counted" : "it is longer than 2147483647 frames";
        return Refuse(m_refusal);
    }
    // Read asks for 16-bit samples, so only the two 16-bit formats occur.
    m_format = channels == 1 ? 1 : 3;
    m_rate = int32_t(rate);
    m_length = int32_t(total);
    m_position = 0;
    // Handed over only after every check, so a failed Open leaves no reader behind.
    m_pVorbis = std::move(vorbis);
    m_bOpen = true;
    return true;
}

bool CSampleDecoderOGG::IsLinkLikeTheFirst(const vorbis_info* link, const vorbis_info* first, long index)
{
    if (link != nullptr && link->rate == first->rate && link->channels == first->channels)
        return true;
    m_refusal = FormatString("link %ld is %ld Hz with %d channel(s), the first %ld Hz with %d: a chained file plays at "
                             "one rate",
                             index, link ? link->rate : 0L, link ? link->channels : 0, first->rate, first->channels)
                    .c_str();
    CLog::GetInstance().WriteLine("Sound::CSampleDecoderOGG::Open() : '%s' : %s", m_name.c_str(), m_refusal.c_str());
    return false;
}

int64_t CSampleDecoderOGG::CountDamagedFrames(SVorbisFile& vorbis, const vorbis_info* first, bool& playable)
{
    // The first link's numbers are copied: the library replaces its record
    // when the next link begins.
    const vorbis_info kept = *first;
    const int64_t bytesPerFrame = kept.channels == 1 ? 2 : 4;
    std::vector<char> scratch(16384);
    int64_t bytes = 0;
    long link = 0;
    // The -1 means that no link has been seen yet, so the first block does not count as a change
    // of link.
    for (int previous = -1;;) {
        int stream = 0;
        const long got = ov_read(&vorbis.file, scratch.data(), int(scratch.size()), 0, 2, 1, &stream);
        if (got <= 0)
            break; // the end, or the first damage: where playing stops too
        // -1 asks for the link being decoded now; a forwards-only reader does not keep the records
        // of the others.
        const vorbis_info* now = ov_info(&vorbis.file, -1);
        if (stream != previous && previous != -1)
            ++link;
        previous = stream;
        if (now == nullptr || now->rate != kept.rate || now->channels != kept.channels) {
            // The comparison fails again here, which sets playable to false and records the
            // reason. The index is at least 1 so that the message never names the first link as
            // differing from itself.
            playable = IsLinkLikeTheFirst(now, &kept, std::max(link, 1L));
            return -1;
        }
        bytes += got;
        if (bytes / bytesPerFrame > INT32_MAX)
            break; // too long to play: Open refuses it by its length
    }
    return bytes / bytesPerFrame;
}

bool CSampleDecoderOGG::ArePagesSound(const uint8_t* data, int32_t size)
{
    if (data == nullptr || size <= 0)
        return false;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    // The whole file goes in at once, so a result of 0 below means the file has ended, not that
    // more data is to come.
    char* buffer = ogg_sync_buffer(&sync, size);
    if (buffer == nullptr) {
        ogg_sync_clear(&sync);
        return false;
    }
    std::memcpy(buffer, data, size_t(size));
    ogg_sync_wrote(&sync, size);

    struct SStream
    {
        long nextPage = 0;
        ogg_int64_t granule = 0;
        bool packetOpen = false; // the last page ended inside a packet
        bool ended = false;
    };
    std::map<int, SStream> link; // the logical streams of the current link
    bool inBody = false; // past the link's beginning-of-stream pages
    int64_t consumed = 0;
    bool sound = true;
    ogg_page page;
    for (;;) {
        const long got = ogg_sync_pageseek(&sync, &page);
        if (got == 0)
            break; // the rest is less than a page
        if (got < 0) {
            sound = false; // bytes that are no page: a bad checksum, a lost capture
            break;
        }
        consumed += got;
        const int serial = ogg_page_serialno(&page);
        if (ogg_page_version(&page) != 0) {
            sound = false;
            break;
        }
        if (ogg_page_bos(&page)) {
            // Streams of one link all begin before any of their other pages, so a beginning page
            // after the body opens a new link, in which serial numbers may be used again.
            if (inBody) { // the next link of a chained file
                link.clear();
                inBody = false;
            }
            if (link.count(serial) != 0 || ogg_page_continued(&page)) {
                sound = false;
                break;
            }
            // Numbering may start anywhere: the first page sets the expected number and so passes
            // the comparison below.
            link[serial].nextPage = ogg_page_pageno(&page);
        } else {
            inBody = true;
        }
        auto found = link.find(serial);
        // The page belongs to a stream that never began in this link.
        if (found == link.end()) {
            sound = false;
            break;
        }
        SStream& stream = found->second;
        const ogg_int64_t granule = ogg_page_granulepos(&page);
        // Each page must come before its stream's end, carry the next number, continue a packet
        // exactly when the last page left one open, and not go back in granule position. A
        // position of -1 means that no packet ends on the page, so it is left out of the ordering.
        if (stream.ended || ogg_page_pageno(&page) != stream.nextPage ||
            (ogg_page_continued(&page) != 0) != stream.packetOpen || granule < -1 ||
            (granule != -1 && granule < stream.granule)) {
            sound = false;
            break;
        }
        stream.nextPage = ogg_page_pageno(&page) + 1;
        if (granule != -1)
            stream.granule = granule;
        const int segments = page.header_len > 26 ? page.header[26] : 0;
        // Byte 26 counts the segment sizes that follow it, and a last size of 255 means the packet
        // runs on. A 600-byte packet is stored as 255, 255, 90 and ends; with 3 segments the byte
        // tested is header[29].
        stream.packetOpen = segments > 0 && page.header[26 + segments] == 255;
        stream.ended = ogg_page_eos(&page) != 0;
    }
    ogg_sync_clear(&sync);
    // Leftover bytes at the end also count as damage: pages covering 9990 of 10000 bytes fail.
    return sound && consumed == size;
}

void CSampleDecoderOGG::Close()
{
    if (m_pVorbis) {
        ov_clear(&m_pVorbis->file);
        // The memory copy is kept, so opening again skips the load and the header check.
        m_pVorbis.reset();
    }
    m_bOpen = false;
}

int32_t CSampleDecoderOGG::Tell()
{
    if (!m_pVorbis)
        return 0;
    // A damaged file's granule positions need not add up: its position is
    // what was handed out.
    return m_damaged ? m_position : int32_t(ov_pcm_tell(&m_pVorbis->file));
}

void CSampleDecoderOGG::Seek(int32_t frame)
{
    if (!m_pVorbis)
        return;
    if (m_damaged)
        SeekByDecoding(std::clamp(frame, 0, m_length));
    else
        ov_pcm_seek(&m_pVorbis->file, std::max(frame, 0));
}

void CSampleDecoderOGG::SeekByDecoding(int32_t frame)
{
    ov_clear(&m_pVorbis->file);
    m_pVorbis = OpenStream(false);
    m_position = 0;
    // Without a reader the decoder counts as closed, and Read and Tell return 0 from here on.
    if (!m_pVorbis) {
        m_bOpen = false;
        return;
    }
    const int32_t bytesPerFrame = GetBytesPerFrame();
    std::vector<char> scratch(size_t(4096) * size_t(bytesPerFrame));
    // Stereo frame 10000 is 40000 bytes, decoded in pieces of at most 16384 and thrown away. Read
    // advances m_position along the way, so after early damage Tell gives the frame really
    // reached.
    int64_t left = int64_t(frame) * bytesPerFrame;
    while (left > 0) {
        const int32_t got = Read(scratch.data(), int32_t(std::min<int64_t>(left, int64_t(scratch.size()))));
        if (got <= 0)
            break;
        left -= got;
    }
}

int32_t CSampleDecoderOGG::Read(void* buffer, int32_t bytes)
{
    if (!m_pVorbis || bytes <= 0)
        return 0;
    int stream = 0;
    // Asks for little-endian, signed 16-bit samples. One call may return fewer bytes than
    // requested, so a caller that needs a full buffer must loop; 0 is the end and a negative
    // result an error.
    const long got = ov_read(&m_pVorbis->file, static_cast<char*>(buffer), bytes, 0, 2, 1, &stream);
    // A later link of another channel count would come out as frames of
    // the wrong size (Open refuses such files; a guard all the same).
    const vorbis_info* info = got > 0 ? ov_info(&m_pVorbis->file, m_damaged ? -1 : stream) : nullptr;
    if (info != nullptr && (info->channels == 1 ? 1 : 3) != m_format)
        return -1;
    // Counted for whole files too, but Tell uses it only for damaged ones, so the library's seek
    // need not update it.
    if (got > 0)
        m_position += int32_t(got / GetBytesPerFrame());
    return int32_t(got);
}

} // namespace Engine::Sound
