/*
 * Checks how a texture format is named, how ChooseTextureFormat picks an index from a list, and
 * what the choice and the list write to the log. A choice depends on the window's bits, the source
 * image's format and the least alpha bits wanted. Small helpers build the lists and turn a chosen
 * index back into a name, so that a failed check reads as a format. The log tests share a fixture
 * that points the one global log at a file for each test and closes it afterwards.
 */
#include "engine/graphics/TextureFormat.h"

#include "engine/core/Exception.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Engine;
using namespace Engine::Graphics;

namespace {

ref_ptr<CTextureFormat> Make(const CPixelFormat& format)
{
    return ref_ptr<CTextureFormat>(new CTextureFormat(format));
}

// The Direct3D 8 back end's order.
TextureFormatList D3D8Formats()
{
    // With no alpha mask this is named R8G8B8A0, just like the 24-bit PixelFormatR8G8B8 below, so
    // a name alone doesn't tell the two apart.
    const CPixelFormat x8r8g8b8 = CPixelFormat::FromMasks(0xFF0000, 0xFF00, 0xFF, 0, 32);
    return {Make(PixelFormatDXT1),   Make(PixelFormatDXT2),     Make(PixelFormatDXT3),     Make(PixelFormatDXT4),
            Make(PixelFormatDXT5),   Make(PixelFormatR4G4B4A4), Make(PixelFormatA8R8G8B8), Make(x8r8g8b8),
            Make(PixelFormatR8G8B8), Make(PixelFormatR5G6B5),   Make(PixelFormatR5G5B5A1)};
}

std::string NameAt(const TextureFormatList& formats, int index)
{
    return index >= 0 && index < int(formats.size()) ? formats[size_t(index)]->GetName().c_str() : "<none>";
}

} // namespace

TEST(TextureFormat, Names)
{
    // The digits are the widths of the masks: 0xF800 has 5 bits, 0x07E0 has 6, 0x001F has 5, and
    // an empty mask gives 0.
    EXPECT_STREQ(CTextureFormat(0xF800, 0x07E0, 0x001F, 0, 16).GetName().c_str(), "R5G6B5A0");
    // Channels are named red, green, blue, alpha whatever their order in the pixel.
    EXPECT_STREQ(CTextureFormat(PixelFormatA8R8G8B8).GetName().c_str(), "R8G8B8A8");
    EXPECT_STREQ(CTextureFormat(PixelFormatDXT5).GetName().c_str(), "DXT5");
    EXPECT_STREQ(CTextureFormat(PixelFormatPVRTC4).GetName().c_str(), "PVRTC4");
    EXPECT_STREQ(CTextureFormat(PixelFormatPVRTC2).GetName().c_str(), "PVRTC2");
    CPixelFormat unknown;
    unknown.m_kind = 7;
    EXPECT_STREQ(CTextureFormat(unknown).GetName().c_str(), "");
}

TEST(TextureFormat, ChoiceOnDirect3D8List)
{
    const TextureFormatList formats = D3D8Formats();
    struct SCase
    {
        int windowBits;
        CPixelFormat reference;
        int minAlpha;
        const char* expected;
    };
    const SCase cases[] = {
        {32, PixelFormatA8B8G8R8, 8, "R8G8B8A8"},  {16, PixelFormatA8B8G8R8, 4, "R4G4B4A4"},
        {16, PixelFormatA8B8G8R8, 0, "R5G6B5A0"},  {16, PixelFormatA8B8G8R8, 1, "R5G5B5A1"},
        {32, PixelFormatA8B8G8R8, -1, "R8G8B8A8"}, // -1 means 8
        {32, PixelFormatA8B8G8R8, 0, "R8G8B8A0"},  {32, PixelFormatA8B8G8R8, 1, "R8G8B8A8"}, // more alpha than asked
        {32, PixelFormatDXT3, 8, "DXT3"},          {16, PixelFormatPVRTC4, 0, "R5G6B5A0"}, // no PVRTC: plain rules
    };
    for (const SCase& c : cases)
        EXPECT_EQ(NameAt(formats, ChooseTextureFormat(formats, c.windowBits, c.reference, c.minAlpha)), c.expected)
            << c.windowBits << "/" << c.minAlpha;
}

TEST(TextureFormat, CompressedSourceWithoutCompressedFormatsUsesPlainRules)
{
    const TextureFormatList formats = {Make(PixelFormatR5G6B5), Make(PixelFormatR4G4B4A4)};
    EXPECT_EQ(NameAt(formats, ChooseTextureFormat(formats, 16, PixelFormatDXT3, 4)), "R4G4B4A4");
}

TEST(TextureFormat, FallbacksNeverPickCompressedForPlainImages)
{
    // No rule for the window matches; the only plain format must win over
    // the DXT1 at index 0, which the converter could not fill.
    TextureFormatList formats = {Make(PixelFormatDXT1), Make(PixelFormatR5G6B5)};
    EXPECT_EQ(NameAt(formats, ChooseTextureFormat(formats, 32, PixelFormatA8B8G8R8, 8)), "R5G6B5A0");

    // Wide fallback: most alpha when alpha is wanted, least when not.
    formats = {Make(PixelFormatDXT1), Make(PixelFormatR5G6B5), Make(PixelFormatR5G5B5A1)};
    EXPECT_EQ(NameAt(formats, ChooseTextureFormat(formats, 32, PixelFormatA8B8G8R8, 8)), "R5G5B5A1");
    EXPECT_EQ(NameAt(formats, ChooseTextureFormat(formats, 32, PixelFormatA8B8G8R8, 0)), "R5G6B5A0");

    // Narrow fallback: formats below 16 bits.
    const CPixelFormat r3g3b2 = CPixelFormat::FromMasks(0xE0, 0x1C, 0x03, 0, 8);
    // The 4 bits of 0xF0 are alpha and r3g3b2 has none, so wanting 8 gives index 2 and wanting 0
    // gives index 1.
    const CPixelFormat a4l4 = CPixelFormat::FromMasks(0x0F, 0, 0, 0xF0, 8);
    formats = {Make(PixelFormatDXT5), Make(r3g3b2), Make(a4l4)};
    EXPECT_EQ(ChooseTextureFormat(formats, 32, PixelFormatA8B8G8R8, 8), 2);
    EXPECT_EQ(ChooseTextureFormat(formats, 32, PixelFormatA8B8G8R8, 0), 1);
}

TEST(TextureFormat, ChoiceFailures)
{
    EXPECT_THROW(ChooseTextureFormat({}, 32, PixelFormatA8B8G8R8, 8), CException);
    // EXPECT_THROW doesn't hand over the exception, so the call is repeated to compare its text;
    // that it throws at all is settled by the check above.
    try {
        ChooseTextureFormat({}, 32, PixelFormatA8B8G8R8, 8);
    } catch (const CException& e) {
        EXPECT_STREQ(e.what(),
                     "CGraphics::ChooseTextureFormat(...) : FAILED : No available texture formats were found");
    }
    const TextureFormatList compressedOnly = {Make(PixelFormatDXT1), Make(PixelFormatPVRTC4)};
    // A PVRTC4 source passes over the DXT1 at index 0 and takes its own kind; a plain image gets
    // an exception from the same list.
    EXPECT_EQ(ChooseTextureFormat(compressedOnly, 32, PixelFormatPVRTC4, 8), 1);
    EXPECT_THROW(ChooseTextureFormat(compressedOnly, 32, PixelFormatA8B8G8R8, 8), CException);
}

class TextureFormatLog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test's name in the path keeps the tests from writing to one file.
        m_path = ::testing::TempDir() + "engine_texformat_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
        CLog::GetInstance().SetPath(m_path.c_str());
        ASSERT_TRUE(CLog::GetInstance().Open(false));
    }
    void TearDown() override
    {
        // Closed before the removal, since Windows normally refuses to delete a file that is still
        // open.
        CLog::GetInstance().Close();
        std::remove(m_path.c_str());
    }
    // Lines without their time prefix.
    std::vector<std::string> Bodies()
    {
        // The log is still open here, so its lines must have reached the file by the time the
        // logging call returns.
        std::ifstream in(m_path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() >= 11 ? line.substr(11) : line);
        return lines;
    }
    std::string m_path;
};

TEST_F(TextureFormatLog, ChoiceIsLogged)
{
    const TextureFormatList formats = D3D8Formats();
    ChooseTextureFormat(formats, 16, PixelFormatA8B8G8R8, -1);
    // The log shows the -1 as it was passed, not the 8 it means. The result is a 32-bit format
    // even for a 16-bit window, as no 16-bit format in the list has 8 alpha bits.
    const std::vector<std::string> expected = {"[CGraphics::ChooseTextureFormat(..) begin]", "    WindowBPP : 16",
                                               "    nMinAlphaBits : -1", "    Result : R8G8B8A8",
                                               "[CGraphics::ChooseTextureFormat(..) end]"};
    EXPECT_EQ(Bodies(), expected);
}

TEST_F(TextureFormatLog, FormatsInFourColumnsFilledDownwards)
{
    LogTextureFormats(D3D8Formats());
    // 11 formats: 3 rows; row r shows r, r + 3, r + 6, r + 9.
    const std::vector<std::string> expected = {
        "[AvailableTextureFormats begin]", "          DXT1        DXT4    R8G8B8A8    R5G6B5A0 ",
        "          DXT2        DXT5    R8G8B8A0    R5G5B5A1 ", "          DXT3    R4G4B4A4    R8G8B8A0 ",
        "[AvailableTextureFormats end]"};
    EXPECT_EQ(Bodies(), expected);
}
