// The particle-effects library, reached only through these interfaces: a
// library object loads effect files, a file creates emitters, and emitters
// are moved, updated and drawn through the host's device. Every object the
// library hands out is the caller's and is destroyed through its destructor.
#pragma once

#include "particles/LumoException.h"
#include "particles/LumoGraphics.h"

#include <cstdint>

namespace LumoParticles {

// 1.1.10: major in bits 16-23, minor in 8-15, build in 0-7.
constexpr unsigned kLibraryVersion = 0x1010A;

class ILumoParticleEmitter;

// Position x, y, z, direction x, y, z and rotation of a new particle; the
// callback may change them.
using ParticleCallback = void (*)(float* values, void* userData);

class ICollider
{
public:
    // Tests one step of a particle. position, velocity and direction are
    // three floats each, changed on a hit; hitTime receives the time into
    // the step at which the hit happens. True on a hit.
    virtual bool Collide(float time, float* position, float* velocity, float* direction, float step, float size,
                         float reserved, int index, float* hitTime, int zero) = 0;
    virtual ~ICollider() = default;
};

class ILumoFileIO
{
public:
    virtual int Read(void* buffer, int size) = 0;
    virtual int Write(const void* buffer, int size) = 0;
    // Origins 0 from the start, 1 from the current position, 2 from the end.
    virtual int Seek(int offset, int origin) = 0;
    virtual int Tell() = 0;
    virtual ~ILumoFileIO() = default;
};

class ILumoParticleEmitter
{
public:
    virtual void Reset() = 0;
    virtual int32_t Render(int maxParticles, bool random) = 0;
    virtual int32_t Render() = 0;
    virtual void Move(float time, float step, float x, float y, float z, bool emitting) = 0;
    virtual void Move(float time, float step) = 0;
    virtual void UpdateParticles(float time, float step) = 0;
    virtual bool Is3D() const = 0;
    virtual const char* GetName() const = 0;
    virtual void SetRotation(const float m[12]) = 0;
    virtual void SetTransform(const float m[12]) = 0;
    virtual void SetWind(float x, float y, float z) = 0;
    virtual void GetWind(float* x, float* y, float* z) const = 0;
    virtual void SetTint(float r, float g, float b, float a) = 0;
    virtual void GetTint(float* r, float* g, float* b, float* a) const = 0;
    virtual bool HasParticles() const = 0;
    virtual int32_t GetParticleCount() const = 0;
    virtual void AddCollider(ICollider* collider) = 0;
    virtual void SetOffset(float x, float y, float z) = 0;
    virtual void GetOffset(float* x, float* y, float* z) const = 0;
    virtual void SetScale(float scale) = 0;
    virtual float GetScale() const = 0;
    virtual void SetParticleCallback(ParticleCallback callback, void* userData) = 0;
    virtual void SetUserData(int value) = 0;
    virtual int32_t GetUserData() const = 0;
    // The extent stored with the emitter in its file (100 by default).
    virtual float GetStoredValue() const = 0;
    virtual bool HasEndlessLayer() const = 0;
    virtual ~ILumoParticleEmitter() = default;
};

class ILumoFile
{
public:
    virtual void CreateDeviceObjects() = 0;
    virtual void DestroyDeviceObjects() = 0;
    // Throws CLumoException "Unable to find Lumo emitter '%s'".
    virtual ILumoParticleEmitter* CreateEmitter(const char* name) = 0;
    virtual int32_t GetNumEmitters() const = 0;
    virtual ILumoParticleEmitter* FindEmitter(const char* name) const = 0;
    virtual ILumoParticleEmitter* GetEmitter(int index) const = 0;
    virtual void ReleaseTextures() = 0;
    virtual ~ILumoFile() = default;
};

class ILumoParticleLibrary
{
public:
    virtual ILumoFile* ReadFrom(ILumoFileIO* io) = 0;
    virtual ILumoFile* LoadFromFile(const char* path) = 0;
    virtual void InitDevice(LumoGraphics::IDevice* device) = 0;
    virtual void DoneDevice() = 0;
    virtual int32_t GetMaxParticles() const = 0;
    virtual ~ILumoParticleLibrary() = default;
};

} // namespace LumoParticles

// Throws CLumoException unless version is kLibraryVersion.
LumoParticles::ILumoParticleLibrary* CreateParticleLibrary(unsigned version);
void DestroyParticleLibrary(LumoParticles::ILumoParticleLibrary* library);
