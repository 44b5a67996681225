// What the sources of the translation's device (Direct3DDevice8_OGL*.cpp)
// share.
#pragma once

#include "engine/graphics/d3d8/D3D8Device.h"
#include "engine/graphics/ogl/GLHeaders.h"

namespace Engine::Graphics::D3D8 {

// The device colour's channels as OpenGL's floats, red first.
inline void UnpackDeviceColor(D3DCOLOR color, GLfloat out[4])
{
    out[0] = float((color >> 16) & 0xFF) / 255.0f;
    out[1] = float((color >> 8) & 0xFF) / 255.0f;
    out[2] = float(color & 0xFF) / 255.0f;
    out[3] = float(color >> 24) / 255.0f;
}

// A slot that holds a reference: the new object's taken, the old one's let go.
template <class T> void SetReference(T*& slot, T* object)
{
    if (object)
        object->AddRef();
    if (slot)
        slot->Release();
    slot = object;
}

} // namespace Engine::Graphics::D3D8
