// Document parts of every form written field by field with the archive,
// for the reader's tests and the fuzz seeds: the older forms no writer of
// the library produces any more.
#pragma once

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"
#include "sdk/place/PlaceObject.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace PlaceTest {

using Engine::CArchive;
using Engine::CMemoryFile;
using PlaceSDK::CCustomPropertyValues;
using PlaceSDK::kKindPoint;

using Writer = std::function<void(CArchive&)>;

// Runs write against a storing archive over a memory file and returns a copy of the bytes, which
// stays valid after both are gone.
inline std::vector<uint8_t> Build(const Writer& write)
{
    CMemoryFile file;
    {
        // The inner block ends the archive's life before the buffer is read, so whatever its
        // destructor still does to the file is in the copied bytes.
        CArchive ar(file, true);
        write(ar);
    }
    return std::vector<uint8_t>(file.GetBuffer(), file.GetBuffer() + file.GetSize());
}

inline void WriteVector(CArchive& ar, float x, float y, float z)
{
    ar.WriteFloat(x);
    ar.WriteFloat(y);
    ar.WriteFloat(z);
}

inline void EmptyValues(CArchive& ar)
{
    ar.BeginChunk(CCustomPropertyValues::kChunkId, 257);
    ar.WriteInt32(0);
    ar.EndChunk();
}

// A document part written field by field, in any of the older forms.
struct SRawDoc
{
    // The number in front of the root chunk. It decides only whether the closing text is written
    // (from 4133); the effect table depends on version instead, so the two can be set apart.
    int32_t format = 4135;
    uint32_t version = 4135;
    uint32_t viewVersion = 259;
    // Reaches the bytes only with a viewVersion of 258 or more.
    uint32_t viewCamera = 0;
    uint32_t layerVersion = 258;
    uint32_t snapVersion = 258;
    Writer effects; // the effect table's entries, inner chunk and files; none when empty
    Writer objects; // the one layer's i32 count and objects

    // Fields are written in stream order, and each version field switches only its own part. The
    // objects writer gets no version from here: a test that lowers version passes the matching
    // number to OnePoint or RawBase itself.
    std::vector<uint8_t> Bytes() const
    {
        return Build([this](CArchive& ar) {
            ar.WriteInt32(0x61636C70);
            ar.WriteInt32(format);
            ar.BeginChunk(0x61636C70, version);
            ar.WriteInt32(100000);
            ar.BeginChunk(0xEBACB, 272);
            ar.WriteFloat(0.5f);
            ar.WriteUInt32(1);
            ar.WriteUInt32(2);
            ar.EndChunk();
            ar.BeginChunk(0xAAAA, viewVersion);
            // Below 258 the view chunk holds twelve 32-bit integers, 48 bytes. From 258 it holds
            // nine integers, nine floats and viewCamera, 76 bytes.
            if (viewVersion < 258)
                ar.WriteInt32(77);
            for (int i = 0; i < 3; ++i)
                ar.WriteInt32(10 + i);
            ar.WriteInt32(0);
            ar.WriteInt32(0);
            for (int i = 0; i < 4; ++i)
                ar.WriteInt32(20 + i);
            if (viewVersion < 258) {
                ar.WriteInt32(88);
                ar.WriteInt32(99);
            } else {
                WriteVector(ar, 1.0f, 2.0f, 3.0f);
                ar.WriteFloat(0.5f);
                ar.WriteFloat(50.0f);
                ar.WriteFloat(0.25f);
                WriteVector(ar, 1.0f, 0.0f, 0.0f);
                ar.WriteUInt32(viewCamera);
            }
            ar.EndChunk();
            if (version > 4112) {
                ar.BeginChunk(0x0AB2, 257);
                ar.WriteInt32(0);
                // A supplied writer replaces the first count, the inner chunk and the last count
                // together, so it has to write all three.
                if (effects) {
                    effects(ar);
                } else {
                    ar.WriteInt32(0);
                    ar.BeginChunk(0x1A09, 257);
                    ar.EndChunk();
                    ar.WriteInt32(0);
                }
                ar.EndChunk();
            }
            ar.BeginChunk(0xC0C0, 4098);
            ar.WriteInt32(0);
            ar.EndChunk();
            EmptyValues(ar);
            ar.BeginChunk(0x9090, 0x1002);
            ar.WriteInt32(0);
            ar.EndChunk();
            ar.WriteInt32(1);
            ar.BeginChunk(0x2222, layerVersion);
            if (layerVersion >= 258)
                ar.WriteUInt32(1);
            ar.WriteString("layer");
            ar.WriteBool(true);
            ar.WriteBool(false);
            ar.WriteInt32(4);
            ar.WriteInt32(0);
            ar.BeginChunk(0, 1);
            ar.WriteInt32(0);
            ar.EndChunk();
            EmptyValues(ar);
            // The writer has to begin with the object count, as OnePoint does; without a writer
            // the layer is stored with a count of zero.
            if (objects)
                objects(ar);
            else
                ar.WriteInt32(0);
            ar.EndChunk();
            ar.BeginChunk(0xA1A1, snapVersion);
            ar.WriteInt32(5);
            // Both forms take four bytes, four single flags or one integer, so the values after
            // them stay at the same offset.
            if (snapVersion <= 257) {
                for (uint8_t flag : {0, 0, 1, 1})
                    ar.WriteByte(flag);
            } else {
                ar.WriteInt32(0);
            }
            for (int32_t value : {60, 70, 1, 2})
                ar.WriteInt32(value);
            ar.WriteInt32(0);
            ar.EndChunk();
            if (format >= 4133) {
                ar.WriteInt32(1);
                ar.WriteString("text");
            }
            ar.EndChunk();
        });
    }
};

// The base chunk of an object as a document of that version stores it.
inline void RawBase(CArchive& ar, uint32_t docVersion, const char* name, uint32_t id, uint32_t chunkVersion = 258)
{
    ar.BeginChunk(0x1111, chunkVersion);
    ar.WriteString(name);
    ar.WriteUInt32(id);
    if (docVersion <= 4113) {
        ar.WriteInt32(40);
        ar.WriteInt32(30);
        ar.WriteFloat(5.0f);
        ar.WriteFloat(6.0f);
        ar.WriteFloat(0.25f);
        ar.WriteFloat(0.75f);
    } else {
        WriteVector(ar, 40.0f, 30.0f, 2.0f);
        WriteVector(ar, 5.0f, 6.0f, 7.0f);
        WriteVector(ar, 0.25f, 0.75f, 0.5f);
    }
    if (docVersion > 4128)
        WriteVector(ar, 1.0f, 0.0f, 0.0f);
    ar.WriteFloat(0.5f);
    ar.WriteInt32(1 << 3);
    if (chunkVersion >= 258)
        ar.WriteUInt32(0xFF0000FFu);
    ar.BeginChunk(0, 256);
    ar.BeginChunk(0x7383, 257);
    ar.WriteByte(0);
    ar.EndChunk();
    ar.EndChunk();
    EmptyValues(ar);
    ar.EndChunk();
}

// One point object in the layer.
inline Writer OnePoint(uint32_t docVersion, uint32_t id = 5)
{
    // Captured by value, because the writer runs after OnePoint has returned.
    return [docVersion, id](CArchive& ar) {
        ar.WriteInt32(1);
        ar.WriteInt32(kKindPoint);
        RawBase(ar, docVersion, "p", id);
    };
}

} // namespace PlaceTest
