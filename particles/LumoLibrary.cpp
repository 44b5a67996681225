/*
 * Creates the particle library, loads effect files through it and holds the vertex memory that its
 * layers share when drawing. Both loaders build a file object tied to the library, let it read
 * itself through an engine archive, and accept it only if reading stopped exactly at the end of
 * the input. InitDevice has to succeed before a layer can draw: it sizes the vertex buffer and the
 * staging array for the same number of quads, and DoneDevice releases both.
 */
#include "particles/LumoLibrary.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "particles/LumoInternal.h"

#include <memory>
#include <new>

namespace LumoParticles {

namespace {

// The host's file interface seen as an engine stream, for the archive.
class CLumoFileIO : public Engine::CAbstractFile
{
public:
    explicit CLumoFileIO(ILumoFileIO* io) : m_io(io) {}
    int32_t Read(void* buffer, int32_t count) override { return m_io->Read(buffer, count); }
    int32_t Write(const void* buffer, int32_t count) override { return m_io->Write(buffer, count); }
    int32_t Seek(int32_t offset, int origin) override { return m_io->Seek(offset, origin); }
    int32_t Tell() override { return m_io->Tell(); }

private:
    ILumoFileIO* m_io;
};

} // namespace

CLumoParticleLibrary::CLumoParticleLibrary(int maxParticles) : m_maxParticles(maxParticles) {}

CLumoParticleLibrary::~CLumoParticleLibrary()
{
    delete m_vertexBuffer;
}

ILumoFile* CLumoParticleLibrary::ReadFrom(ILumoFileIO* io)
{
    CLumoFileIO stream(io);
    // Frees the half-read file if Serialize or the size check throws; release() hands it to the
    // caller only on success.
    std::unique_ptr<CLumoFile> file(new CLumoFile(this));
    try {
        Engine::CArchive archive(stream, false);
        file->Serialize(archive);
    } catch (const Engine::CException& e) {
        // A failed parse reaches the caller as CLumoException, the same type as the size error
        // below.
        throw CLumoException(e.GetMessage().c_str());
    }
    const int32_t position = io->Tell();
    if (position != stream.GetSize())
        throw CLumoException("Invalid or corrupted .lumo file ");
    return file.release();
}

ILumoFile* CLumoParticleLibrary::LoadFromFile(const char* path)
{
    Engine::CFile input;
    // A null path takes the same error as a file that does not open.
    if (!path || !input.Open(path))
        throw CLumoException::Format("Unable to open .lumo file '%s'", path ? path : "");
    std::unique_ptr<CLumoFile> file(new CLumoFile(this));
    Engine::CArchive archive(input, false);
    file->Serialize(archive);
    if (input.Tell() != input.GetSize())
        throw CLumoException::Format("Invalid or corrupted .lumo file '%s'", path);
    input.Close();
    return file.release();
}

void CLumoParticleLibrary::InitDevice(LumoGraphics::IDevice* device)
{
    m_device = device;
    LumoGraphics::IVertexBuffer2* buffer = nullptr;
    const int32_t rc =
        device->CreateVertexBuffer(&buffer, m_maxParticles * 4, 28, LumoGraphics::kParticleVertexFormat, 0);
    if (rc < 0 || !buffer)
        throw LumoGraphics::CLumoGraphicsException("Can't particles vertex buffer", rc < 0 ? rc : -1);
    // The old buffer goes only once the new one exists, so a failed creation leaves it in place.
    delete m_vertexBuffer;
    m_vertexBuffer = buffer;
    m_staging.assign(size_t(m_maxParticles) * 112, 0);
    m_batchStart = 0;
}

void CLumoParticleLibrary::DoneDevice()
{
    m_staging.clear();
    m_staging.shrink_to_fit();
    delete m_vertexBuffer;
    m_vertexBuffer = nullptr;
}

std::unique_ptr<ILumoParticleLibrary> MakeParticleLibrary(int maxParticles, ImageDecoder decoder)
{
    auto library = std::make_unique<CLumoParticleLibrary>(maxParticles);
    library->SetImageDecoder(decoder);
    return library;
}

} // namespace LumoParticles

LumoParticles::ILumoParticleLibrary* CreateParticleLibrary(unsigned version)
{
    if (version != LumoParticles::kLibraryVersion)
        throw LumoParticles::CLumoException::Format(
            "Incompatible Lumo.dll and SDK version (DLL = %d.%d.%d, SDK = %d.%d.%d)", int(version >> 16),
            int((version >> 8) & 0xFF), int(version & 0xFF), 1, 1, 10);
    // A failed allocation of the object gives null here, not an exception.
    return new (std::nothrow) LumoParticles::CLumoParticleLibrary(LumoParticles::kDefaultMaxParticles);
}

void DestroyParticleLibrary(LumoParticles::ILumoParticleLibrary* library)
{
    delete library;
}
