// Indices on the device, 16 or 32 bits each (EIndexFormat).
#pragma once

#include "engine/graphics/DeviceObject.h"

namespace Engine::Graphics {

class CIndexBuffer : public CDeviceObject
{
public:
    CIndexBuffer(CGraphics* graphics, int format, int count) : CDeviceObject(graphics), m_format(format), m_count(count)
    {}

    // The whole buffer; false when it cannot be written now.
    virtual bool Lock() = 0;
    virtual void Unlock() = 0;
    virtual void* GetData() = 0;

    int GetFormat() const { return m_format; }
    int GetCount() const { return m_count; }

private:
    int m_format;
    int m_count;
};

} // namespace Engine::Graphics
