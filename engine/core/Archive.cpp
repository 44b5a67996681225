/*
 * Encodes and decodes little-endian numbers, length-prefixed strings and nested chunks on a
 * stream. Typed reads funnel through ReadExactly and typed writes through Write, and there a short
 * transfer becomes an exception. Open chunks form a stack of body positions: BeginChunk pushes one
 * after writing the header, and EndChunk pops it and seeks back to patch the size, so calls must
 * nest and the stream must be able to seek.
 */
#include "engine/core/Archive.h"

#include "engine/core/ByteOrder.h"
#include "engine/core/Exception.h"

#include <cstring>

namespace Engine {

namespace {

// Strings up to this length are read without asking the stream for its
// size first: the allocation is harmless and a short read still throws.
constexpr uint32_t kUncheckedStringLength = 4096;

[[noreturn]] void ThrowRead(int64_t wanted, int64_t got)
{
    throw CException(FormatString("Archive serialization error: Cannot read %lld bytes, %lld readed",
                                  static_cast<long long>(wanted), static_cast<long long>(got)));
}

[[noreturn]] void ThrowWrite(int64_t wanted, int64_t got)
{
    throw CException(FormatString("Archive serialization error: Cannot write %lld bytes, %lld writed",
                                  static_cast<long long>(wanted), static_cast<long long>(got)));
}

} // namespace

CArchive::CArchive(CAbstractFile* stream, bool storing) : m_pStream(stream), m_storing(storing) {}

CArchive::~CArchive() = default;

int32_t CArchive::Read(void* buffer, int32_t count)
{
    ReadExactly(buffer, count);
    return count > 0 ? count : 0;
}

int32_t CArchive::Write(const void* buffer, int32_t count)
{
    if (count <= 0)
        return 0;
    // A null stream counts as moving 0 bytes, so a positive count throws.
    const int32_t done = m_pStream ? m_pStream->Write(buffer, count) : 0;
    if (done != count)
        ThrowWrite(count, done);
    return count;
}

void CArchive::ReadExactly(void* buffer, int32_t count)
{
    if (count <= 0)
        return;
    const int32_t done = m_pStream ? m_pStream->Read(buffer, count) : 0;
    if (done != count)
        ThrowRead(count, done < 0 ? 0 : done);
}

void CArchive::Require(int64_t count)
{
    // Worked out in 64 bits: a corrupt string length such as 4294967295 would turn negative in 32
    // bits and pass the test, but here it exceeds what is left and throws.
    const int64_t left = m_pStream ? int64_t(m_pStream->GetSize()) - m_pStream->Tell() : 0;
    if (left < count)
        ThrowRead(count, left < 0 ? 0 : left);
}

uint32_t CArchive::ReadUInt32()
{
    uint8_t bytes[4];
    ReadExactly(bytes, 4);
    return LoadLE32(bytes);
}

uint16_t CArchive::ReadUInt16()
{
    uint8_t bytes[2];
    ReadExactly(bytes, 2);
    return LoadLE16(bytes);
}

uint8_t CArchive::ReadByte()
{
    uint8_t value = 0;
    ReadExactly(&value, 1);
    return value;
}

float CArchive::ReadFloat()
{
    const uint32_t bits = ReadUInt32();
    float value;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0f.
    std::memcpy(&value, &bits, 4);
    return value;
}

double CArchive::ReadDouble()
{
    uint8_t bytes[8];
    ReadExactly(bytes, 8);
    // The low word is stored first, as WriteDouble does. The high word is widened before the
    // shift, because shifting a 32-bit value by 32 is undefined.
    const uint64_t bits = uint64_t(LoadLE32(bytes)) | uint64_t(LoadLE32(bytes + 4)) << 32;
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

CString CArchive::ReadString()
{
    uint32_t length = ReadByte();
    if (length == 0xFF) {
        length = ReadUInt16();
        // 0xFFFE and 0xFFFF both lead on to a 32-bit length, although WriteString emits only
        // 0xFFFF.
        if (length > 0xFFFD)
            length = ReadUInt32();
    }
    if (length == 0)
        return CString("", 0);
    // Once this check passes, the length fits a signed 32-bit stream size, so the int casts below
    // cannot go negative.
    if (length > kUncheckedStringLength)
        Require(length);
    CString text;
    text.Reserve(int(length));
    ReadExactly(text.GetBuffer(), int32_t(length));
    text.SetDataLength(int(length));
    return text;
}

void CArchive::WriteUInt32(uint32_t value)
{
    uint8_t bytes[4];
    StoreLE32(bytes, value);
    Write(bytes, 4);
}

void CArchive::WriteUInt16(uint16_t value)
{
    uint8_t bytes[2];
    StoreLE16(bytes, value);
    Write(bytes, 2);
}

void CArchive::WriteFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    WriteUInt32(bits);
}

void CArchive::WriteDouble(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t bytes[8];
    StoreLE32(bytes, uint32_t(bits));
    StoreLE32(bytes + 4, uint32_t(bits >> 32));
    Write(bytes, 8);
}

void CArchive::WriteString(const CString& value)
{
    const int32_t length = value.GetLength();
    // The byte 0xFF is the escape to a wider length, so 255 already needs the second form: it is
    // stored as FF FF 00, and 65534 as FF FF FF FE FF 00 00.
    if (length <= 254) {
        WriteByte(uint8_t(length));
    } else if (length <= 0xFFFD) {
        WriteByte(0xFF);
        WriteUInt16(uint16_t(length));
    } else {
        WriteByte(0xFF);
        WriteUInt16(0xFFFF);
        WriteUInt32(uint32_t(length));
    }
    Write(value.c_str(), length);
}

void CArchive::BeginChunk(uint32_t id, uint32_t version, uint32_t size)
{
    if (!m_storing)
        throw CException("CArchive::BeginChunk() : FAILED : File must be opened for writing");
    WriteUInt32(id);
    WriteUInt32(version);
    WriteUInt32(size);
    m_chunks.push_back({id, version, size, m_pStream->Tell()});
}

void CArchive::EndChunk()
{
    if (!m_storing)
        throw CException("CArchive::EndChunk() : FAILED : File must be opened for writing");
    if (m_chunks.empty())
        throw CException("CArchive::EndChunk() : FAILED : No opened chunks were found");
    const int32_t end = m_pStream->Tell();
    const SChunk chunk = m_chunks.back();
    // Popped before the checks below, so if one throws, the chunk is no longer open and its size
    // field keeps the value given to BeginChunk.
    m_chunks.pop_back();
    if (end < chunk.start)
        throw CException("CArchive::EndChunk() : FAILED : The stream is before the chunk's start");
    // The size is the last header field, in the 4 bytes before the body. A chunk begun at 100 has
    // start 112; if it ends at 140, the value 28 goes to offset 108.
    m_pStream->Seek(chunk.start - 4, CAbstractFile::kFromStart);
    // Checked through Tell because the meaning of Seek's result differs between streams.
    if (m_pStream->Tell() != chunk.start - 4)
        throw CException("CArchive::EndChunk() : FAILED : Cannot seek to the chunk's header");
    WriteUInt32(uint32_t(end - chunk.start));
    // Back to the end, so that later writes follow the body and an enclosing chunk measures its
    // full length.
    m_pStream->Seek(end, CAbstractFile::kFromStart);
}

CArchive::SChunkHeader CArchive::ReadChunkHeader()
{
    SChunkHeader header;
    header.id = ReadUInt32();
    header.version = ReadUInt32();
    header.size = ReadUInt32();
    return header;
}

} // namespace Engine
