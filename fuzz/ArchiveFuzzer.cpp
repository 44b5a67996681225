// Reads the input through a loading archive, one value kind at a time as the
// input itself chooses; every value read is written to a storing archive
// (with chunks opened and closed as the input asks), and that output must
// read back to the same values.
#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/MemoryFile.h"

#include <cstdint>
#include <cstring>
#include <vector>

using Engine::CArchive;
using Engine::CString;

namespace {

struct SValue
{
    int kind;
    uint64_t number;
    CString text; // may hold NULs: compared by length and bytes
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Reads one value of the kind from the archive (kinds 0..6).
SValue ReadValue(CArchive& in, int kind)
{
    SValue value{kind, 0, CString()};
    switch (kind) {
    case 0:
        value.number = in.ReadUInt32();
        break;
    case 1:
        value.number = in.ReadUInt16();
        break;
    case 2:
        value.number = in.ReadByteBool();
        break;
    case 3:
        value.number = in.ReadBool();
        break;
    case 4: {
        double d = in.ReadDouble();
        std::memcpy(&value.number, &d, 8);
        break;
    }
    case 5: {
        value.text = in.ReadString();
        break;
    }
    default: {
        const CArchive::SChunkHeader header = in.ReadChunkHeader();
        value.number = uint64_t(header.id) << 32 | header.version;
        break;
    }
    }
    return value;
}

void WriteValue(CArchive& out, const SValue& value)
{
    switch (value.kind) {
    case 0:
        out.WriteUInt32(uint32_t(value.number));
        break;
    case 1:
        out.WriteUInt16(uint16_t(value.number));
        break;
    case 2:
        out.WriteByteBool(value.number != 0);
        break;
    case 3:
        out.WriteBool(value.number != 0);
        break;
    case 4: {
        double d;
        std::memcpy(&d, &value.number, 8);
        out.WriteDouble(d);
        break;
    }
    case 5:
        out.WriteString(value.text);
        break;
    default:
        out.BeginChunk(uint32_t(value.number >> 32), uint32_t(value.number));
        break;
    }
}

bool Same(const SValue& a, const SValue& b)
{
    // Doubles are kept as their bits, so NaNs compare too.
    const int length = a.text.GetLength();
    return a.number == b.number && length == b.text.GetLength() &&
        std::memcmp(a.text.c_str(), b.text.c_str(), size_t(length)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Engine::CMemoryFile input(data, int32_t(size));
    CArchive in(input, false);
    Engine::CMemoryFile output;
    CArchive out(output, true);
    std::vector<SValue> values;
    try {
        for (int step = 0; step < 10000; ++step) {
            const int op = in.ReadByte() % 9;
            if (op == 7) {
                if (out.GetChunkDepth() > 0)
                    out.EndChunk();
                continue;
            }
            if (op == 8) {
                char raw[64];
                in.Read(raw, in.ReadByte() % 64);
                continue;
            }
            values.push_back(ReadValue(in, op));
            WriteValue(out, values.back());
        }
    } catch (const Engine::CException&) {}
    while (out.GetChunkDepth() > 0)
        out.EndChunk();
    Check(output.Tell() == output.GetSize());

    // The written archive reads back to the same values.
    output.Seek(0, Engine::CAbstractFile::kFromStart);
    CArchive back(output, false);
    for (const SValue& value : values)
        Check(Same(ReadValue(back, value.kind), value));
    Check(output.Tell() == output.GetSize());
    return 0;
}
