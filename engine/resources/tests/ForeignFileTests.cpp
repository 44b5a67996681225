// Files written by another encoder, ImageMagick's convert (scripts/deps.sh
// installs it), read by the engine's readers: the encoder makes them at test
// time from pictures the engine's own PNG writer wrote.
#include "engine/resources/BitmapIO.h"

#include "engine/resources/tests/ImageFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Engine::Resources::CBitmapIO;
namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t BE(const std::vector<uint8_t>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes && at + size_t(i) < b.size(); ++i)
        v = v << 8 | b[at + size_t(i)];
    return v;
}

// The compression word of a PSD's merged image.
uint32_t PsdCompression(const std::vector<uint8_t>& file)
{
    size_t at = 26;
    for (int section = 0; section < 3; ++section) // colour data, resources, layers
        at += 4 + BE(file, at, 4);
    return BE(file, at, 2);
}

// The component count in a JP2 file's image header box.
uint32_t Jp2Components(const std::vector<uint8_t>& file)
{
    static const char kBox[] = "ihdr";
    for (size_t i = 0; i + 14 < file.size(); ++i) {
        if (std::memcmp(&file[i], kBox, 4) == 0)
            return BE(file, i + 12, 2);
    }
    return 0;
}

class ForeignFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(::testing::TempDir()) / (std::string("foreign_") + info->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    void WritePng(const CBitmapIO::CImage& image, const std::string& name)
    {
        std::vector<uint8_t> png;
        ASSERT_TRUE(CBitmapIO::WritePNG(image, png, true, -1));
        std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }

    // convert SOURCE OPTIONS TARGET in the test's folder.
    std::vector<uint8_t> Convert(const std::string& source, const std::string& options, const std::string& target)
    {
        const std::string command = "convert '" + (m_dir / source).string() + "' " + options + " '" +
            (m_dir / target).string() + "' >/dev/null 2>&1";
        EXPECT_EQ(0, std::system(command.c_str())) << command << " (ImageMagick is installed by scripts/deps.sh)";
        return ReadAll(m_dir / target);
    }

    fs::path m_dir;
};

TEST_F(ForeignFiles, ReadExactlyAsWritten)
{
    // Gradients with a varying alpha give both runs and literal packets.
    const CBitmapIO::CImage rgba = EngineTest::MakeTestImage(37, 23);
    CBitmapIO::CImage rgb = rgba, grey = rgba;
    for (size_t i = 0; i < rgba.m_data.size(); i += 4) {
        rgb.m_data[i + 3] = grey.m_data[i + 3] = 255;
        grey.m_data[i + 1] = grey.m_data[i + 2] = grey.m_data[i];
    }
    WritePng(rgba, "rgba.png");
    WritePng(rgb, "rgb.png");
    WritePng(grey, "grey.png");

    struct SCase
    {
        const char* source;
        const char* options;
        const char* target;
        const CBitmapIO::CImage* expected;
        // What makes the file the variant meant: a header field and its value.
        uint32_t (*field)(const std::vector<uint8_t>&);
        uint32_t value;
    };
    const auto tgaType = [](const std::vector<uint8_t>& f) { return f.size() > 2 ? uint32_t(f[2]) : 0u; };
    const SCase cases[] = {
        // PackBits; ImageMagick ends each row with the no-op byte 0x80.
        {"rgba.png", "-depth 8 -compress RLE", "packbits.psd", &rgba, PsdCompression, 1},
        // Run-length TGA, true colour with alpha and grey. Without -orient
        // ImageMagick stores the top row first under a bottom-up header.
        {"rgba.png", "-orient TopLeft -type TrueColorAlpha -compress RLE", "rle.tga", &rgba, tgaType, 10},
        {"grey.png", "-orient TopLeft -type Grayscale -compress RLE", "rle-grey.tga", &grey, tgaType, 11},
        // Lossless JPEG 2000, one and three components.
        {"grey.png", "-type Grayscale -quality 100", "grey.jp2", &grey, Jp2Components, 1},
        {"rgb.png", "-type TrueColor -quality 100", "rgb.jp2", &rgb, Jp2Components, 3},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.target);
        const std::vector<uint8_t> file = Convert(c.source, c.options, c.target);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(c.value, c.field(file));
        CBitmapIO::CImage image;
        ASSERT_TRUE(EngineTest::LoadBytes(file, image));
        EXPECT_EQ(0, EngineTest::MaxChannelError(*c.expected, image));
    }
}

} // namespace
