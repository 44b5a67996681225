/*
 * Picks the device format for a texture upload and logs the choice. ChooseTextureFormat rejects an
 * empty list, then ChooseIndex tries its rules in order: the same compression, a plain format that
 * suits the window's depth and the alpha asked for, other plain formats of 16 bits or more, then
 * smaller ones. The helpers answer with list indices, -1 for no match, and equal candidates go to
 * the one registered first, so the list's order affects the result.
 */
#include "engine/graphics/TextureFormat.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

namespace Engine::Graphics {

namespace {

const CPixelFormat& FormatAt(const TextureFormatList& formats, size_t i)
{
    return formats[i]->GetPixelFormat();
}

// Rules 1 and 2: the same compression, when the device has it.
int FindCompressed(const TextureFormatList& formats, const CPixelFormat& reference)
{
    for (size_t i = 0; i < formats.size(); ++i) {
        const CPixelFormat& f = FormatAt(formats, i);
        // The variant must agree exactly: a DXT1 image does not take a DXT5 format but falls
        // through to the plain ones.
        if (reference.IsDXT() && f.IsDXT() && f.m_dxtKind == reference.m_dxtKind)
            return int(i);
        if (reference.IsPVRTC() && f.IsPVRTC() && f.m_pvrtc4Bit == reference.m_pvrtc4Bit)
            return int(i);
    }
    return -1;
}

// Rule 4: the window's depth class with exactly the alpha asked for (deep
// windows also take more alpha).
int FindForWindow(const TextureFormatList& formats, int windowBits, int minAlpha)
{
    // A 16-bit window is not deep: it skips formats above 16 bits and makes one pass. For a 32-bit
    // window and 4 alpha bits, a list whose only deep plain format is R8G8B8A8 fails the first
    // pass, which wants exactly 4, and matches in the second, as 8 > 4.
    const bool deep = windowBits > 16;
    for (int pass = 0; pass < (deep ? 2 : 1); ++pass) {
        for (size_t i = 0; i < formats.size(); ++i) {
            const CPixelFormat& f = FormatAt(formats, i);
            if (!f.IsPlain() || (deep ? f.GetTotalBits() <= 16 : f.GetTotalBits() > 16))
                continue;
            if (pass == 0 ? f.m_alphaBits == minAlpha : f.m_alphaBits > minAlpha)
                return int(i);
        }
    }
    return -1;
}

struct SAlphaRange
{
    int minimum = -1; // fewest alpha bits, first of them
    int maximum = -1; // most alpha bits among the others
};

// Rules 5 and 6: the running minimum and maximum of alpha bits among plain
// formats of one size class. Below 16 bits a maximum needs some alpha.
SAlphaRange ScanAlpha(const TextureFormatList& formats, bool wide)
{
    SAlphaRange range;
    for (size_t i = 0; i < formats.size(); ++i) {
        const CPixelFormat& f = FormatAt(formats, i);
        // A format of exactly 16 bits belongs to the wide class, though FindForWindow counts it as
        // one for shallow windows.
        if (!f.IsPlain() || (wide ? f.GetTotalBits() < 16 : f.GetTotalBits() >= 16))
            continue;
        const int alpha = f.m_alphaBits;
        if (range.minimum < 0 || alpha < FormatAt(formats, size_t(range.minimum)).m_alphaBits)
            range.minimum = int(i);
        else if (wide ? (range.maximum < 0 || alpha > FormatAt(formats, size_t(range.maximum)).m_alphaBits)
                      : alpha > (range.maximum < 0 ? 0 : FormatAt(formats, size_t(range.maximum)).m_alphaBits))
            range.maximum = int(i);
    }
    return range;
}

int ChooseIndex(const TextureFormatList& formats, int windowBits, const CPixelFormat& reference, int minAlpha)
{
    const int compressed = FindCompressed(formats, reference);
    if (compressed >= 0)
        return compressed;
    // The default must be set before the rules below, which compare alpha bits directly and test
    // for zero; the compression match above ignores alpha.
    if (minAlpha < 0)
        minAlpha = 8;
    const int forWindow = FindForWindow(formats, windowBits, minAlpha);
    if (forWindow >= 0)
        return forWindow;
    const SAlphaRange wide = ScanAlpha(formats, true);
    if (minAlpha > 0 && wide.maximum >= 0)
        return wide.maximum;
    if (minAlpha == 0 && wide.minimum >= 0)
        return wide.minimum;
    const SAlphaRange narrow = ScanAlpha(formats, false);
    if (minAlpha > 0 && narrow.maximum >= 0)
        return narrow.maximum;
    if (narrow.minimum >= 0)
        return narrow.minimum;
    // Any plain format beats a compressed one, which the converter could
    // only fill by compressing on every upload (or not at all for PVRTC).
    return wide.minimum;
}

} // namespace

CString CTextureFormat::GetName() const
{
    CString name;
    switch (m_format.m_kind) {
    case PixelFormatKindPlain:
        name.Format("R%dG%dB%dA%d", m_format.m_redBits, m_format.m_greenBits, m_format.m_blueBits,
                    m_format.m_alphaBits);
        break;
    case PixelFormatKindDXT:
        name.Format("DXT%d", m_format.m_dxtKind + 1);
        break;
    case PixelFormatKindPVRTC:
        name.Format("PVRTC%d", m_format.m_pvrtc4Bit ? 4 : 2);
        break;
    default:
        break;
    }
    return name;
}

int ChooseTextureFormat(const TextureFormatList& formats, int windowBits, const CPixelFormat& reference,
                        int minAlphaBits)
{
    if (formats.empty())
        throw CException("CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    CLog& log = CLog::GetInstance();
    CLogSection section("CGraphics::ChooseTextureFormat(..)");
    log.WriteLine("WindowBPP : %d", windowBits);
    log.WriteLine("nMinAlphaBits : %d", minAlphaBits);
    const int index = ChooseIndex(formats, windowBits, reference, minAlphaBits);
    // This happens only when no compression matched and the list holds no plain format at all.
    if (index < 0)
        throw CException("CGraphics::ChooseTextureFormat(...) : FAILED : No uncompressed texture format was found");
    log.WriteLine("Result : %s", formats[size_t(index)]->GetName().c_str());
    return index;
}

void LogTextureFormats(const TextureFormatList& formats)
{
    CLog& log = CLog::GetInstance();
    CLogSection section("AvailableTextureFormats");
    // Rounds up, so ten formats give (10 + 3) / 4 = 3 rows. Row 0 then shows entries 0, 3, 6 and
    // 9, and row 1 shows 1, 4 and 7, its fourth index 10 being past the end. An empty list gives
    // no rows.
    const size_t rows = (formats.size() + 3) / 4;
    for (size_t r = 0; r < rows; ++r) {
        CString line;
        for (size_t c = 0; c < 4; ++c) {
            const size_t i = r + c * rows;
            if (i >= formats.size())
                continue;
            CString cell;
            // Names are right-aligned to ten characters; a longer one such as R10G10B10A2 is not
            // cut but pushes the rest of its row over.
            cell.Format("%s%10s ", c > 0 ? " " : "", formats[i]->GetName().c_str());
            line += cell;
        }
        log.WriteLine("%s", line.c_str());
    }
}

} // namespace Engine::Graphics
