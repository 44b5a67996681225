// An opaque white bitmap of a given size, for the lint tests' sprite files:
// its pixels matter to no check, its size to all of them.
#pragma once

#include "engine/resources/BitmapIO.h"

#include <cstddef>

namespace MkDemoTests {

inline Engine::Resources::CBitmapIO::CImage WhiteImage(int width, int height)
{
    Engine::Resources::CBitmapIO::CImage image;
    image.m_width = width, image.m_height = height;
    image.m_data.assign(size_t(width) * size_t(height) * 4, 0xFF);
    return image;
}

} // namespace MkDemoTests
