// Effect files read from bytes in memory (a data pack's file, a test's
// buffer): a read-only ILumoFileIO over bytes the caller keeps.
#pragma once

#include "particles/LumoParticles.h"

#include <cstdint>
#include <vector>

namespace LumoParticles {

class CMemoryLumoIO : public ILumoFileIO
{
public:
    CMemoryLumoIO(const void* data, int size) : m_data(static_cast<const uint8_t*>(data)), m_size(size) {}
    explicit CMemoryLumoIO(const std::vector<uint8_t>& bytes) : CMemoryLumoIO(bytes.data(), int(bytes.size())) {}
    int Read(void* buffer, int size) override;
    int Write(const void*, int) override { return 0; }
    int Seek(int offset, int origin) override;
    int Tell() override { return m_position; }

private:
    const uint8_t* m_data;
    int m_size;
    int m_position = 0;
};

} // namespace LumoParticles
