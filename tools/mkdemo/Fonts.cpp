// Bitmap fonts baked with FreeType from DejaVu Sans and styled: a vertical
// colour gradient, an optional dark outline and a soft shadow drawn into
// the glyph's padding.
#include "tools/fonttool/FontBaker.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Demo {

namespace {

using Engine::Resources::CBitmapIO;

const char* const kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Coverage grown by r pixels (a round brush).
std::vector<uint8_t> Dilate(const std::vector<uint8_t>& a, int w, int h, int r)
{
    std::vector<uint8_t> out(a.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int best = 0;
            for (int dy = -r; dy <= r && best < 255; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    if (dx * dx + dy * dy > r * r + r)
                        continue;
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h)
                        continue;
                    best = std::max(best, int(a[size_t(sy * w + sx)]));
                }
            out[size_t(y * w + x)] = uint8_t(best);
        }
    return out;
}

// The gradient runs over the line box (rows lineTop to lineTop + lineRows
// - 1), whatever ink reaches above or below it.
void StyleGlyph(CBitmapIO::CImage& image, int lineTop, int lineRows, const SFontStyle& style)
{
    const int w = image.m_width, h = image.m_height;
    std::vector<uint8_t> cover(size_t(w * h));
    for (size_t i = 0; i < cover.size(); ++i)
        cover[i] = image.m_data[i * 4 + 3];
    const std::vector<uint8_t> outline = style.outline > 0 ? Dilate(cover, w, h, style.outline) : cover;
    std::vector<uint8_t> shadow(cover.size(), 0);
    if (style.shadow) {
        // The outline shape moved down and right, softened by a 3x3 mean.
        const int off = std::max(1, style.size / 14);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int sx = x - off + dx, sy = y - off + dy;
                        if (sx >= 0 && sy >= 0 && sx < w && sy < h)
                            sum += outline[size_t(sy * w + sx)];
                    }
                shadow[size_t(y * w + x)] = uint8_t(sum / 9);
            }
    }
    const SColor top = Hex(style.top), bottom = Hex(style.bottom);
    const SColor dark = Palette::kDarkBrown;
    for (int y = 0; y < h; ++y) {
        const SColor fill =
            Mix(top, bottom, lineRows > 1 ? std::clamp(double(y - lineTop) / (lineRows - 1), 0.0, 1.0) : 0);
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y * w + x);
            // Layers back to front: shadow, outline, fill (straight alpha "over").
            double r = 0, g = 0, b = 0, a = 0;
            auto over = [&](const SColor& c, double alpha) {
                const double na = alpha + a * (1 - alpha);
                if (na <= 0)
                    return;
                r = (c.r * alpha + r * a * (1 - alpha)) / na;
                g = (c.g * alpha + g * a * (1 - alpha)) / na;
                b = (c.b * alpha + b * a * (1 - alpha)) / na;
                a = na;
            };
            over({0, 0, 0, 1}, shadow[i] / 255.0 * 0.55);
            if (style.outline > 0)
                over(dark, outline[i] / 255.0);
            over(fill, cover[i] / 255.0);
            uint8_t* p = &image.m_data[i * 4];
            p[0] = uint8_t(std::lround(r * 255));
            p[1] = uint8_t(std::lround(g * 255));
            p[2] = uint8_t(std::lround(b * 255));
            p[3] = uint8_t(std::lround(a * 255));
        }
    }
}

} // namespace

void AddFont(CContent& content, CSpriteSheet& sheet, const SFontStyle& style)
{
    if (content.Omitted(style.id))
        return;
    Tools::SFontBakeOptions options;
    options.ttf = style.bold ? kBold : kSans;
    options.size = style.size;
    options.id = style.id;
    options.sprite = style.sprite;
    options.lang = "EN";
    options.pad = style.outline + (style.shadow ? std::max(1, style.size / 14) + 1 : 0);
    // Latin-1 and Latin Extended-A besides ASCII: the names players type.
    options.moreRanges = {{0xA0, 0xFF}, {0x100, 0x17F}};
    options.style = [&style](CBitmapIO::CImage& image, int lineTop, int lineRows) {
        StyleGlyph(image, lineTop, lineRows, style);
    };
    Tools::SBakedFont baked;
    std::string error;
    if (!Tools::BakeFont(options, baked, error))
        throw std::runtime_error("font '" + style.id + "': " + error);
    sheet.AddAtlas(style.sprite, baked.frames);
    content.AddFontXml(style.id, baked.fontXml);
}

} // namespace Demo
