// Decoders of sound files into PCM frames: WAV (PCM only) and Ogg Vorbis,
// chosen by the file's first four bytes. A frame holds one sample per
// channel; the format code says how many channels and bits:
//   0: mono 8-bit (unsigned)   1: mono 16-bit (signed, little-endian)
//   2: stereo 8-bit            3: stereo 16-bit
// Files are opened by name through the file manager.
#pragma once

#include "engine/core/File.h"
#include "engine/core/MemoryFile.h"
#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Engine::Sound {

class CSampleDecoderBase : public CReferenced
{
public:
    ~CSampleDecoderBase() override = default;

    // Opens the named file and reads its header; false for a missing file or
    // a layout that cannot play.
    virtual bool Open() = 0;
    virtual void Close() = 0;
    // Current frame.
    virtual int32_t Tell() = 0;
    virtual void Seek(int32_t frame) = 0;
    // In frames.
    virtual int32_t GetLength() = 0;
    virtual int32_t GetRate() = 0;
    virtual int32_t GetFormat() = 0;
    // Decodes up to bytes bytes; the count, 0 at the end, negative on a
    // decoding error.
    virtual int32_t Read(void* buffer, int32_t bytes) = 0;

    int32_t GetBytesPerFrame() { return GetBytesPerFrame(GetFormat()); }
    static int32_t GetBytesPerFrame(int32_t format);

    bool IsOpen() const { return m_bOpen; }
    // Why the last Open() returned false, where the decoder can say (the Ogg
    // Vorbis one does); empty otherwise.
    const std::string& GetRefusal() const { return m_refusal; }
    const CString& GetName() const { return m_name; }
    void SetName(const CString& name) { m_name = name; }

    // An unopened decoder for the open file's signature ("RIFF" or "OggS");
    // the file's position is kept. Anything else throws CException.
    static ref_ptr<CSampleDecoderBase> CreateDecoderByFileFormat(CAbstractFile& file);

protected:
    bool m_bOpen = false;
    CString m_name;
    std::string m_refusal;
};

// Chunk sizes are used exactly as stored (no pad byte for odd sizes); only
// "RIFF" and "WAVE" may come before "fmt ". Open never sets the open flag,
// so preparing the sound again always parses the file again.
class CSampleDecoderWAV : public CSampleDecoderBase
{
public:
    bool Open() override;
    void Close() override;
    int32_t Tell() override;
    void Seek(int32_t frame) override;
    int32_t GetLength() override { return m_length; }
    int32_t GetRate() override { return m_rate; }
    int32_t GetFormat() override { return m_format; }
    int32_t Read(void* buffer, int32_t bytes) override;

private:
    int32_t m_format = 1;
    int32_t m_length = 0;
    int32_t m_rate = 0;
    int32_t m_dataOffset = 0;
    CFile m_file;
};

struct SVorbisFile;
} // namespace Engine::Sound

struct vorbis_info;

namespace Engine::Sound {

// Holds the whole compressed file in memory and decodes from that copy; a
// closed decoder can open again without the file. A chained file plays
// link after link; its links must share one rate and channel count, or it
// does not open. A file whose pages are damaged (a bad checksum, bytes
// between pages, a lost or repeated page, granule positions going back, a
// cut page) is never handed to the library's seek, which reads out of
// bounds on some of them: it is read forwards only, its length counted by
// decoding it once at the open, and a seek decodes forward from the start.
// Headers the library would crash or hang on (see CVorbisHeaderCheck) do
// not open, with a log line naming the file and the reason; every refusal
// leaves its reason in GetRefusal().
class CSampleDecoderOGG : public CSampleDecoderBase
{
public:
    CSampleDecoderOGG();
    ~CSampleDecoderOGG() override;

    bool Open() override;
    void Close() override;
    int32_t Tell() override;
    void Seek(int32_t frame) override;
    int32_t GetLength() override { return m_length; }
    int32_t GetRate() override { return m_rate; }
    int32_t GetFormat() override { return m_format; }
    int32_t Read(void* buffer, int32_t bytes) override;

    // The file's pages checked as a whole: false when any is damaged.
    static bool ArePagesSound(const uint8_t* data, int32_t size);
    bool IsDamaged() const { return m_damaged; }

private:
    bool LoadFile();
    // False (logged, naming the file; the memory copy dropped) for headers
    // the library must not see.
    bool AreHeadersSound();
    // The library's reader over the memory copy, from its start; not
    // seekable, it reads forwards only. Null with the refusal set when the
    // library does not take the file.
    std::unique_ptr<SVorbisFile> OpenStream(bool seekable);
    void SeekByDecoding(int32_t frame);
    // False (logged, naming the file; the refusal set) for a link of
    // another rate or channel count than the first.
    bool IsLinkLikeTheFirst(const vorbis_info* link, const vorbis_info* first, long index);
    // Open's false, the reason kept (and the memory copy dropped).
    bool Refuse(std::string reason);
    // The frames a damaged file decodes to from its start; -1 with playable
    // false when a later link changes the rate or the channels.
    int64_t CountDamagedFrames(SVorbisFile& vorbis, const vorbis_info* first, bool& playable);

    std::unique_ptr<SVorbisFile> m_pVorbis; // absent while closed
    std::unique_ptr<CMemoryFile> m_pMemory;
    int32_t m_format = 1;
    int32_t m_length = 0;
    int32_t m_rate = 0;
    bool m_damaged = false;
    int32_t m_position = 0; // frames handed out since the start (damaged files)
};

} // namespace Engine::Sound
