/*
 * Gives a loaded effect file its device resources and answers lookups of its shapes, meshes and
 * emitters. Mesh vertex buffers are built while the file is read; textures and mesh bitmaps are
 * built by a separate call to CreateDeviceObjects, which decodes the stored image bytes with the
 * host's decoder. Whatever a lookup finds stays owned by the file, and a search with no match
 * gives null. CreateEmitter differs: it makes a new instance of a template and throws when the
 * name is unknown.
 */
#include "particles/LumoInternal.h"

#include <cstring>

namespace LumoParticles {

using LumoGraphics::CLumoGraphicsException;

CLumoFile::CLumoFile(CLumoParticleLibrary* library) : m_library(library) {}

CLumoFile::~CLumoFile()
{
    // Templates first: their layers point into the shapes and meshes.
    m_templates.clear();
    m_shapes.clear();
}

// Linear search; with duplicate ids the first shape wins.
SShape* CLumoFile::FindShape(uint32_t id) const
{
    for (const auto& shape : m_shapes)
        if (shape->id == id)
            return shape.get();
    return nullptr;
}

SMesh* CLumoFile::FindMesh(uint32_t id) const
{
    for (const auto& mesh : m_ase.meshes)
        if (mesh->id == id)
            return mesh.get();
    return nullptr;
}

// Turns each indexed mesh object into an unindexed triangle list, so every corner gets its own
// position and texture coordinate: 12 indices are 4 faces, 12 vertices and 288 bytes.
void CLumoFile::CreateMeshBuffers()
{
    LumoGraphics::IDevice* device = m_library ? m_library->GetDevice() : nullptr;
    for (auto& mesh : m_ase.meshes) {
        const SGeomObject* object = mesh->object;
        // Without a device there is nowhere to keep the buffer; the library
        // never draws meshes itself, so the file stays usable.
        if (!object || !device || mesh->buffer)
            continue;
        const int faces = int(object->faces.size() / 3);
        struct SVertex
        {
            float x, y, z;
            uint32_t color;
            float u, v;
        };
        static_assert(sizeof(SVertex) == 24, "mesh vertices are 24 bytes");
        LumoGraphics::IVertexBuffer2* buffer = nullptr;
        // A null buffer counts as failure even with a good code and is then reported as -1.
        const int32_t rc = device->CreateVertexBuffer(&buffer, faces * 3, 24, LumoGraphics::kMeshVertexFormat, 0);
        if (rc < 0 || !buffer)
            throw CLumoGraphicsException("Unable to create mesh vertex buffer", rc < 0 ? rc : -1);
        // Owned by the mesh before the copy, so the throw below does not leak it.
        mesh->buffer.reset(buffer);
        std::vector<SVertex> vertices(size_t(faces) * 3);
        const STexChannel* channel = object->channels.empty() ? nullptr : &object->channels[0];
        for (size_t i = 0; i < vertices.size(); ++i) {
            // SerializeMeshSection refuses indices past the vertex count on reading, so these
            // lookups need no check.
            const uint32_t index = object->faces[i];
            SVertex& v = vertices[i];
            v.x = object->vertices[index * 3];
            v.y = object->vertices[index * 3 + 1];
            v.z = object->vertices[index * 3 + 2];
            v.color = 0xFFFFFFFFu;
            v.u = v.v = 0;
            // Texture faces may be fewer than faces; missing ones map to 0, 0.
            if (channel && i < channel->faces.size()) {
                const uint32_t t = channel->faces[i];
                v.u = channel->uv[t * 2];
                v.v = channel->uv[t * 2 + 1];
            }
        }
        const int32_t copied = buffer->Copy(vertices.data(), 0, int(vertices.size() * sizeof(SVertex)), true);
        if (copied < 0)
            throw CLumoGraphicsException("Can't copy buffer data to mesh vertex buffer", copied);
    }
}

namespace {
// True only when the pixels cover the whole image: 64 by 32 needs at least 8192 bytes. The product
// is taken in size_t so that large sides do not overflow int.
bool Decode(ImageDecoder decoder, const std::vector<uint8_t>& bytes, SDecodedImage& image)
{
    if (!decoder || bytes.empty() || !decoder(bytes.data(), bytes.size(), image))
        return false;
    // A decoder's word on the size is checked before the device reads the pixels.
    return image.width > 0 && image.height > 0 && image.pixels.size() >= size_t(image.width) * size_t(image.height) * 4;
}
} // namespace

void CLumoFile::CreateDeviceObjects()
{
    LumoGraphics::IDevice* device = m_library ? m_library->GetDevice() : nullptr;
    if (!device)
        return;
    const ImageDecoder decoder = m_library->GetImageDecoder();
    for (auto& shape : m_shapes) {
        for (SShapeFrame& frame : shape->frames) {
            // Frames that have a texture are kept, so a repeated call fills in only the missing
            // ones.
            if (frame.texture)
                continue;
            SDecodedImage image;
            if (!Decode(decoder, frame.bytes, image))
                break; // the rest of this shape draws untextured
            LumoGraphics::CBitmap* bitmap = nullptr;
            int32_t rc = device->CreateBitmap(&bitmap, image.pixels.data(), image.width, image.height, 0);
            if (rc < 0 || !bitmap)
                throw CLumoGraphicsException("Can't create shape bitmap", rc < 0 ? rc : -1);
            // Freed at the end of this pass or on a throw, before the decoded pixels it was given.
            std::unique_ptr<LumoGraphics::CBitmap> owned(bitmap);
            LumoGraphics::ITexture* texture = nullptr;
            rc = device->CreateTexture(&texture, bitmap, 0);
            if (rc < 0 || !texture)
                throw CLumoGraphicsException("Can't create shape texture", rc < 0 ? rc : -1);
            frame.texture.reset(texture);
        }
    }
    for (auto& image : m_ase.images) {
        if (image->bitmap)
            continue;
        SDecodedImage decoded;
        if (!Decode(decoder, image->bytes, decoded))
            continue;
        // The bitmap does not own its pixels and outlives this loop, so the image record keeps
        // them.
        image->pixels = std::move(decoded.pixels);
        LumoGraphics::CBitmap* bitmap = nullptr;
        const int32_t rc = device->CreateBitmap(&bitmap, image->pixels.data(), decoded.width, decoded.height, 0);
        if (rc < 0 || !bitmap)
            throw CLumoGraphicsException("Can't create mesh bitmap", rc < 0 ? rc : -1);
        image->bitmap.reset(bitmap);
    }
}

// The image bytes stay, so CreateDeviceObjects can decode them and build the textures again.
void CLumoFile::DestroyDeviceObjects()
{
    for (auto& shape : m_shapes)
        for (SShapeFrame& frame : shape->frames)
            frame.texture.reset();
}

// The texture objects survive, so CreateDeviceObjects still skips these frames.
void CLumoFile::ReleaseTextures()
{
    for (auto& shape : m_shapes)
        for (SShapeFrame& frame : shape->frames)
            if (frame.texture)
                frame.texture->Invalidate();
}

// Exact, case-sensitive match; the first template of that name wins.
ILumoParticleEmitter* CLumoFile::FindEmitter(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& emitter : m_templates) {
        const char* own = emitter->GetName();
        if (own && std::strcmp(own, name) == 0)
            return emitter.get();
    }
    return nullptr;
}

ILumoParticleEmitter* CLumoFile::GetEmitter(int index) const
{
    if (index < 0 || index >= int(m_templates.size()))
        return nullptr;
    return m_templates[size_t(index)].get();
}

// The new emitter is not added to m_templates, so the file will not free it. Null means there was
// no memory for the object.
ILumoParticleEmitter* CLumoFile::CreateEmitter(const char* name)
{
    auto* found = static_cast<CLumoParticleEmitter*>(FindEmitter(name));
    if (!found)
        throw CLumoException::Format("Unable to find Lumo emitter '%s'", name ? name : "");
    return new (std::nothrow) CLumoParticleEmitter(found);
}

} // namespace LumoParticles
