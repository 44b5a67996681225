// A texture format a renderer's device offers: a pixel-format descriptor,
// extended by each back end with its device's own identification. The
// renderer keeps the formats in a list in the order its back end registers
// them and picks one per texture upload with ChooseTextureFormat.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/Referenced.h"
#include "engine/core/String.h"
#include "engine/graphics/PixelFormat.h"

#include <vector>

namespace Engine::Graphics {

class CTextureFormat : public CReferenced
{
public:
    explicit CTextureFormat(const CPixelFormat& format) : m_format(format) {}
    // A plain format from its channel masks.
    CTextureFormat(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha, int32_t bitsPerPixel)
        : m_format(CPixelFormat::FromMasks(red, green, blue, alpha, bitsPerPixel))
    {}
    ~CTextureFormat() override = default;

    const CPixelFormat& GetPixelFormat() const { return m_format; }

    // "R%dG%dB%dA%d" with the four bit counts, "DXT%d" (variant + 1) or
    // "PVRTC%d" (4 or 2); empty for an unknown kind.
    CString GetName() const;

private:
    CPixelFormat m_format;
};

using TextureFormatList = std::vector<ref_ptr<CTextureFormat>>;

// The index of the format to upload an image of the reference format into,
// given the window's colour plus alpha bits and the fewest alpha bits the
// texture needs (negative: 8). Compressed references take the same
// compression when offered; every other choice is a plain format, so a plain
// image is never handed to a block compressor. Logs its choice; throws
// CException when the list is empty or offers no usable format.
int ChooseTextureFormat(const TextureFormatList& formats, int windowBits, const CPixelFormat& reference,
                        int minAlphaBits);

// Logs the names in a section "AvailableTextureFormats", four columns, each
// filled top to bottom.
void LogTextureFormats(const TextureFormatList& formats);

} // namespace Engine::Graphics
