// The chunked binary stream every engine file format is read and written
// through: little-endian integers and floats, bools in a byte form and a
// 32-bit form, length-prefixed strings, and nested chunks
// {u32 id, u32 version, u32 size} whose size is patched in when they close.
//
// Every short read or write throws CException ("Archive serialization
// error: ..."); nothing is ever read past the end of the stream, and string
// lengths are checked against the bytes left before any allocation.
//
// The archive keeps no read-ahead of its own: the stream's position is
// always exactly after the last value, so callers may mix archive reads with
// Tell/Seek on the stream (buffered streams such as CFile buffer themselves).
//
// Value types add their encodings as free operators in their own headers:
//     CArchive& operator<<(CArchive&, const CVector2&);
//     CArchive& operator>>(CArchive&, CVector2&);
// and ReadValue<T>(), WriteValue() and Serialize() then work for them too.
#pragma once

#include "engine/core/AbstractFile.h"
#include "engine/core/String.h"

#include <cstdint>
#include <vector>

namespace Engine {

class CArchive
{
public:
    struct SChunkHeader
    {
        uint32_t id = 0;
        uint32_t version = 0;
        uint32_t size = 0; // body length, as stored
    };

    // The stream is not owned and must outlive the archive.
    CArchive(CAbstractFile* stream, bool storing);
    CArchive(CAbstractFile& stream, bool storing) : CArchive(&stream, storing) {}
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    ~CArchive();

    bool IsStoring() const { return m_storing; }
    bool IsLoading() const { return !m_storing; }
    CAbstractFile* GetFile() const { return m_pStream; }

    // Raw bytes; both throw unless exactly count bytes move. Return count.
    int32_t Read(void* buffer, int32_t count);
    int32_t Write(const void* buffer, int32_t count);

    int32_t ReadInt32() { return int32_t(ReadUInt32()); }
    uint32_t ReadUInt32();
    int16_t ReadInt16() { return int16_t(ReadUInt16()); }
    uint16_t ReadUInt16();
    uint8_t ReadByte();
    float ReadFloat();
    double ReadDouble();
    // The 32-bit bool: any non-zero value is true.
    bool ReadBool() { return ReadUInt32() != 0; }
    // The byte bool: any non-zero byte is true.
    bool ReadByteBool() { return ReadByte() != 0; }
    CString ReadString();

    void WriteInt32(int32_t value) { WriteUInt32(uint32_t(value)); }
    void WriteUInt32(uint32_t value);
    void WriteInt16(int16_t value) { WriteUInt16(uint16_t(value)); }
    void WriteUInt16(uint16_t value);
    void WriteByte(uint8_t value) { Write(&value, 1); }
    void WriteFloat(float value);
    void WriteDouble(double value);
    void WriteBool(bool value) { WriteUInt32(value ? 1u : 0u); }
    void WriteByteBool(bool value) { WriteByte(value ? 1 : 0); }
    void WriteString(const CString& value);

    // Storing only: writes the header and opens the chunk (size is usually
    // 0; EndChunk writes the real body length).
    void BeginChunk(uint32_t id, uint32_t version, uint32_t size = 0);
    // Storing only: closes the innermost chunk, patching its size field.
    void EndChunk();
    // Reads a header; does not check the id or touch the open chunks.
    SChunkHeader ReadChunkHeader();
    void ReadChunkHeader(SChunkHeader& header) { header = ReadChunkHeader(); }
    int GetChunkDepth() const { return int(m_chunks.size()); }

    // Writing operators. A bool goes in its byte form.
    CArchive& operator<<(int32_t value)
    {
        WriteInt32(value);
        return *this;
    }
    CArchive& operator<<(uint32_t value)
    {
        WriteUInt32(value);
        return *this;
    }
    CArchive& operator<<(int16_t value)
    {
        WriteInt16(value);
        return *this;
    }
    CArchive& operator<<(uint16_t value)
    {
        WriteUInt16(value);
        return *this;
    }
    CArchive& operator<<(int8_t value)
    {
        WriteByte(uint8_t(value));
        return *this;
    }
    CArchive& operator<<(uint8_t value)
    {
        WriteByte(value);
        return *this;
    }
    CArchive& operator<<(bool value)
    {
        WriteByteBool(value);
        return *this;
    }
    CArchive& operator<<(float value)
    {
        WriteFloat(value);
        return *this;
    }
    CArchive& operator<<(double value)
    {
        WriteDouble(value);
        return *this;
    }
    CArchive& operator<<(const CString& value)
    {
        WriteString(value);
        return *this;
    }

    // Reading operators.
    CArchive& operator>>(int32_t& value)
    {
        value = ReadInt32();
        return *this;
    }
    CArchive& operator>>(uint32_t& value)
    {
        value = ReadUInt32();
        return *this;
    }
    CArchive& operator>>(int16_t& value)
    {
        value = ReadInt16();
        return *this;
    }
    CArchive& operator>>(uint16_t& value)
    {
        value = ReadUInt16();
        return *this;
    }
    CArchive& operator>>(int8_t& value)
    {
        value = int8_t(ReadByte());
        return *this;
    }
    CArchive& operator>>(uint8_t& value)
    {
        value = ReadByte();
        return *this;
    }
    CArchive& operator>>(bool& value)
    {
        value = ReadByteBool();
        return *this;
    }
    CArchive& operator>>(float& value)
    {
        value = ReadFloat();
        return *this;
    }
    CArchive& operator>>(double& value)
    {
        value = ReadDouble();
        return *this;
    }
    CArchive& operator>>(CString& value)
    {
        value = ReadString();
        return *this;
    }

    // Any type with archive operators, e.g. ReadValue<CVector2>().
    template <class T> T ReadValue()
    {
        T value{};
        *this >> value;
        return value;
    }
    template <class T> void WriteValue(const T& value) { *this << value; }

    // Writes the value when storing, reads it otherwise.
    template <class T> CArchive& Serialize(T& value)
    {
        if (m_storing)
            *this << value;
        else
            *this >> value;
        return *this;
    }

private:
    struct SChunk
    {
        uint32_t id;
        uint32_t version;
        uint32_t size;
        int32_t start; // stream position right after the header
    };

    void ReadExactly(void* buffer, int32_t count);
    void Require(int64_t count);

    std::vector<SChunk> m_chunks; // innermost last
    CAbstractFile* m_pStream;
    bool m_storing;
};

} // namespace Engine
