/*
 * Manages the pixel buffer of an in-memory image along with the size and format that describe it.
 * Create builds a zeroed buffer and installs it through Adopt, which replaces buffer, size and
 * format together. Detach moves the buffer out and leaves the reset to Clear.
 */
#include "engine/graphics/Bitmap.h"

#include "engine/core/Log.h"

#include <new>
#include <utility>

namespace Engine::Graphics {

namespace {

// Larger requests are refused before they reach the allocator: a size read
// from a damaged file must not take the process down.
constexpr int64_t kMaxBitmapBytes = int64_t(1) << 31;

} // namespace

bool CBitmap::Create(int32_t width, int32_t height)
{
    const int64_t bytes = int64_t(width) * int64_t(height) * 4;
    // Built aside and adopted after the allocation succeeds, so a failure leaves the old image
    // whole.
    std::vector<uint8_t> data;
    bool ok = width > 0 && height > 0 && bytes <= kMaxBitmapBytes;
    if (ok) {
        try {
            data.assign(size_t(bytes), 0);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        CLog::GetInstance().WriteLine("Engine::Graphics::CBitmap::Create() : Can't allocate %lld bytes!",
                                      static_cast<long long>(bytes));
        return false;
    }
    Adopt(width, height, PixelFormatA8B8G8R8, std::move(data));
    return true;
}

void CBitmap::Adopt(int32_t width, int32_t height, const CPixelFormat& format, std::vector<uint8_t>&& data)
{
    m_width = width;
    m_height = height;
    m_format = format;
    m_data = std::move(data);
}

std::vector<uint8_t> CBitmap::Detach()
{
    std::vector<uint8_t> data = std::move(m_data);
    Clear();
    return data;
}

void CBitmap::Clear()
{
    // Swapping with a temporary releases the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_data);
    m_width = m_height = 0;
    m_format = PixelFormatA8B8G8R8;
}

void CBitmap::SwapRedBlue()
{
    if (!m_format.IsPlain() || m_format.m_bitsPerPixel != 32)
        return;
    const size_t count = m_data.size() / 4;
    uint8_t* p = m_data.data();
    for (size_t i = 0; i < count; ++i, p += 4)
        std::swap(p[0], p[2]);
    // A second call restores the byte order, hence a toggle.
    m_redBlueSwapped = !m_redBlueSwapped;
}

} // namespace Engine::Graphics
