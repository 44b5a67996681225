/*
 * Runs the codecs on a temporary image and moves the resulting pixels into the bitmap. Load
 * touches the bitmap only after success; LoadAlpha takes the pixels out first and so must give
 * them back on either outcome.
 */
#include "engine/resources/BitmapLoader.h"

#include "engine/core/Log.h"

#include <utility>

namespace Engine::Resources {

bool CBitmapLoader::Load(Graphics::CBitmap& bitmap, CBitmapIO::CFile& file)
{
    CBitmapIO::CImage image;
    if (!CBitmapIO::Load(image, file, false, false, false))
        return false;
    bitmap.Adopt(image.m_width, image.m_height, image.m_format, std::move(image.m_data));
    return true;
}

bool CBitmapLoader::LoadAlpha(Graphics::CBitmap& bitmap, CBitmapIO::CFile& file)
{
    CBitmapIO::CImage image;
    image.m_width = bitmap.GetWidth();
    image.m_height = bitmap.GetHeight();
    image.m_format = bitmap.GetFormat();
    // Size and format are read before the pixels are detached.
    image.m_data = bitmap.Detach();
    const bool ok = CBitmapIO::Load(image, file, true, true, true);
    // On failure the image still holds the colour pixels: give them back.
    bitmap.Adopt(image.m_width, image.m_height, image.m_format, std::move(image.m_data));
    if (!ok)
        CLog::GetInstance().WriteLine("CBitmap::LoadAlpha(...) : alpha image not loaded, colour pixels kept");
    return ok;
}

} // namespace Engine::Resources
