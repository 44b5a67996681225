/*
 * Builds the default size query and relative skip out of the Seek and Tell that a derived stream
 * supplies.
 */
#include "engine/core/AbstractFile.h"

namespace Engine {

CAbstractFile::~CAbstractFile() = default;

int32_t CAbstractFile::GetSize()
{
    const int32_t position = Tell();
    Seek(0, kFromEnd);
    const int32_t size = Tell();
    Seek(position, kFromStart);
    return size;
}

int32_t CAbstractFile::Skip(int32_t count)
{
    return Seek(count, kFromCurrent);
}

} // namespace Engine
