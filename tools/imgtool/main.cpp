// imgtool: checks the image codecs end to end and converts images.
//
//   imgtool roundtrip [DIR]   writes a generated 37x23 RGBA image through every
//                             writer, reads each back through format detection
//                             and prints "<FORMAT> <largest channel error>";
//                             with DIR, the written files are kept there.
//   imgtool convert IN OUT    converts between the readable and writable
//                             formats, chosen by OUT's extension (.png, .jpg,
//                             .jpeg, .jp2, .tga, .dds, .fimg; .pvr only with
//                             the optional PVRTexLib installed).
//   imgtool colours IMAGE     prints the number of distinct colours (RGB).
//   imgtool compare A B MAX   prints "pixels=N largest=D": the pixels whose
//                             red, green or blue differs by more than MAX,
//                             and the largest difference of a channel;
//                             status 1 when N is not 0 or the sizes differ.
//
// A refused file is reported with the reader's own reason, and a decoder's
// warning (a file cut short) is shown even when the image still converts:
// each as one line of the tool's own.
#include "engine/resources/BitmapIO.h"
#include "engine/resources/tests/ImageFixtures.h"
#include "tools/common/ToolSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Engine::Resources::CBitmapIO;
using CWriter = std::function<bool(const CBitmapIO::CImage&, std::vector<uint8_t>&)>;

using Tools::Usage;

const char kUsage[] = "usage: imgtool roundtrip [DIR]\n"
                      "       imgtool convert IN OUT\n"
                      "       imgtool colours IMAGE\n"
                      "       imgtool compare A B MAX\n"
                      "OUT's extension picks the format: .png .jpg .jpeg .jp2 .tga .dds .fimg\n"
                      "(.pvr too when the optional PVRTexLib is installed)\n";

struct SFormat
{
    const char* name;
    const char* extension;
    CBitmapIO::EFormat detected;
    bool keepsAlpha;
    int maxError; // the bound roundtrip holds the format to
    CWriter write;
};

const std::vector<SFormat>& Formats()
{
    static const std::vector<SFormat> formats = {
        {"PNG", "png", CBitmapIO::FormatPNG, true, 0,
         [](auto& i, auto& o) { return CBitmapIO::WritePNG(i, o, true, -1); }},
        {"TGA", "tga", CBitmapIO::FormatTGA, true, 0, [](auto& i, auto& o) { return CBitmapIO::WriteTGA(i, o); }},
        {"FIMG", "fimg", CBitmapIO::FormatFIMG, true, 0, [](auto& i, auto& o) { return CBitmapIO::WriteFIMG(i, o); }},
        {"JPEG", "jpg", CBitmapIO::FormatJPEG, false, 16,
         [](auto& i, auto& o) { return CBitmapIO::WriteJPEG(i, o, 90, -1); }},
        {"JPEG2000", "jp2", CBitmapIO::FormatJPEG2000, false, 16,
         [](auto& i, auto& o) { return CBitmapIO::WriteJPEG2000(i, o, -1, 8.0f); }},
        {"DXT1", "dds", CBitmapIO::FormatDDS, false, 32, [](auto& i, auto& o) { return CBitmapIO::WriteDDS(i, o, 0); }},
        {"DXT3", "dds", CBitmapIO::FormatDDS, true, 32, [](auto& i, auto& o) { return CBitmapIO::WriteDDS(i, o, 2); }},
        {"DXT5", "dds", CBitmapIO::FormatDDS, true, 32, [](auto& i, auto& o) { return CBitmapIO::WriteDDS(i, o, 4); }},
        {"PVRTC", "pvr", CBitmapIO::FormatPVR, true, 64, [](auto& i, auto& o) { return CBitmapIO::WritePVRTC(i, o); }},
    };
    return formats;
}

CBitmapIO::CImage MakeImage(int32_t width, int32_t height, bool withAlpha)
{
    CBitmapIO::CImage image;
    image.m_width = width;
    image.m_height = height;
    image.m_data.resize(size_t(width) * size_t(height) * 4);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t* p = &image.m_data[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(30 + x * 190 / width);
            p[1] = uint8_t(220 - y * 180 / height);
            p[2] = uint8_t(60 + (x + y) * 120 / (width + height));
            p[3] = withAlpha ? uint8_t(255 - (x * 7 + y * 3) % 256) : 255;
        }
    }
    return image;
}

int RoundTrip(const char* keepDir)
{
    const CBitmapIO::CImage withAlpha = MakeImage(37, 23, true);
    const CBitmapIO::CImage opaque = MakeImage(37, 23, false);
    int failures = 0;
    for (const SFormat& format : Formats()) {
        const CBitmapIO::CImage& source = format.keepsAlpha ? withAlpha : opaque;
        std::vector<uint8_t> bytes;
        if (!format.write(source, bytes)) {
            // Only the PVRTC writer may be missing (it needs PVRTexLib).
            std::fprintf(stderr, "%s: writer not available\n", format.name);
            failures += std::string(format.name) == "PVRTC" ? 0 : 1;
            continue;
        }
        if (keepDir) {
            const std::string path = std::string(keepDir) + "/" + format.name + "." + format.extension;
            std::string reason;
            if (!Tools::WriteWholeFile(path, bytes, reason)) {
                std::fprintf(stderr, "imgtool: cannot write '%s': %s\n", path.c_str(), reason.c_str());
                ++failures;
            }
        }
        CBitmapIO::CMemoryFile file(bytes.data(), int32_t(bytes.size()));
        CBitmapIO::CImage loaded;
        const bool detected = CBitmapIO::DetectFormat(file) == format.detected;
        const bool read = CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), loaded, false);
        const int error = read ? EngineTest::MaxChannelError(source, loaded) : 255;
        std::printf("%s %d\n", format.name, error);
        if (!detected || !read || error > format.maxError) {
            std::fprintf(stderr, "%s: %s\n", format.name,
                         !detected   ? "not detected"
                             : !read ? "not readable"
                                     : "error over its bound");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

std::string Extension(const std::string& path)
{
    // Only the file name's dot counts: "out.d/image" has no extension.
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    std::string ext =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), Engine::Platform::ToLowerAscii<char>);
    return ext == "jpeg" ? "jpg" : ext;
}

// The name of a format the reader detected.
const char* FormatName(CBitmapIO::EFormat format)
{
    switch (format) {
    case CBitmapIO::FormatDDS:
        return "DDS";
    case CBitmapIO::FormatPSD:
        return "PSD";
    default:
        for (const SFormat& f : Formats())
            if (f.detected == format)
                return f.name;
        return "an unknown";
    }
}

// The reader's or writer's reason from the captured log: what its last
// FAILED line says.
std::string LoggedReason(Tools::CLogCapture& log)
{
    const std::vector<std::string> failed = log.LinesWith("FAILED");
    return failed.empty() ? std::string() : Tools::PlainReason(failed.back(), "an image");
}

// Reads any readable image; 0, or the status with the reason printed.
int ReadImage(const std::string& in, CBitmapIO::CImage& image)
{
    std::vector<uint8_t> bytes;
    std::string failure;
    if (!Tools::ReadInput(in, bytes, failure))
        return Tools::Fail(failure);
    if (bytes.size() > size_t(INT32_MAX))
        return Tools::Fail(Tools::CannotRead(in, "larger than 2 GiB"));
    CBitmapIO::CMemoryFile probe(bytes.data(), int32_t(bytes.size()));
    const CBitmapIO::EFormat format = CBitmapIO::DetectFormat(probe);
    if (format == CBitmapIO::FormatUnknown)
        return Tools::Fail(Tools::CannotRead(in, "not an image imgtool reads (its first bytes match no known format)"));
    Tools::CLogCapture log;
    if (!CBitmapIO::LoadFromMemory(bytes.data(), int32_t(bytes.size()), image, false)) {
        const std::string reason = LoggedReason(log);
        return Tools::Fail(Tools::CannotRead(in,
                                             std::string("cut short, or a damaged ") + FormatName(format) + " image" +
                                                 (reason.empty() ? "" : " (" + reason + ")")));
    }
    // A decoder that made do with a damaged file says so; the image stands.
    for (const std::string& warning : log.LinesWith("WARNING"))
        std::fprintf(stderr, "imgtool: '%s': warning: %s\n", in.c_str(),
                     Tools::OneLine(Tools::PlainReason(warning, "an image")).c_str());
    return 0;
}

int Convert(const std::string& in, const std::string& out)
{
    std::string failure;
    if (!Tools::CheckOutput(out, failure))
        return Tools::Fail(failure);
    const std::string ext = Extension(out);
    const auto& formats = Formats();
    // .dds writes DXT5, the variant that keeps a smooth alpha.
    const auto it = std::find_if(formats.begin(), formats.end(), [&](const SFormat& f) {
        return ext == f.extension && (ext != "dds" || std::string(f.name) == "DXT5");
    });
    if (it == formats.end())
        return Usage();
    CBitmapIO::CImage image;
    if (const int status = ReadImage(in, image))
        return status;
    std::string reason;
    std::vector<uint8_t> encoded;
    Tools::CLogCapture log;
    if (!it->write(image, encoded)) {
        reason = LoggedReason(log);
        return Tools::Fail(Tools::CannotWrite(
            out, std::string("the ") + it->name + " writer failed" + (reason.empty() ? "" : " (" + reason + ")")));
    }
    if (!Tools::WriteWholeFile(out, encoded, reason))
        return Tools::Fail(Tools::CannotWrite(out, reason));
    return 0;
}

// The number of distinct colours (red, green, blue; alpha left out): a
// frame that was drawn has many, a cleared or blank one a handful.
int Colours(const std::string& in)
{
    CBitmapIO::CImage image;
    if (const int status = ReadImage(in, image))
        return status;
    std::vector<uint32_t> colours;
    colours.reserve(image.m_data.size() / 4);
    for (size_t i = 0; i + 3 < image.m_data.size(); i += 4)
        colours.push_back(uint32_t(image.m_data[i]) | uint32_t(image.m_data[i + 1]) << 8 |
                          uint32_t(image.m_data[i + 2]) << 16);
    std::sort(colours.begin(), colours.end());
    std::printf("%zu\n", size_t(std::unique(colours.begin(), colours.end()) - colours.begin()));
    return 0;
}

// Two pictures of the same thing drawn two ways: equal within a bound per
// channel (alpha left out: a shot's says nothing the eye sees).
int Compare(const std::string& a, const std::string& b, const std::string& bound)
{
    int max = 0;
    if (!Tools::ParseInt(bound.c_str(), max, 0, 255))
        return Usage();
    CBitmapIO::CImage first, second;
    if (const int status = ReadImage(a, first))
        return status;
    if (const int status = ReadImage(b, second))
        return status;
    if (first.m_width != second.m_width || first.m_height != second.m_height) {
        return Tools::Fail("'" + a + "' is " + std::to_string(first.m_width) + "x" + std::to_string(first.m_height) +
                           ", '" + b + "' " + std::to_string(second.m_width) + "x" + std::to_string(second.m_height));
    }
    size_t pixels = 0;
    int largest = 0;
    for (size_t i = 0; i + 3 < first.m_data.size() && i + 3 < second.m_data.size(); i += 4) {
        int difference = 0;
        for (size_t c = 0; c < 3; ++c)
            difference = std::max(difference, std::abs(int(first.m_data[i + c]) - int(second.m_data[i + c])));
        pixels += difference > max ? 1 : 0;
        largest = std::max(largest, difference);
    }
    std::printf("pixels=%zu largest=%d\n", pixels, largest);
    return pixels == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    Tools::SetTool("imgtool", kUsage);
    return Tools::RunGuarded([&] {
        const std::string command = argc > 1 ? argv[1] : "";
        if (command == "roundtrip" && argc <= 3)
            return RoundTrip(argc == 3 ? argv[2] : nullptr);
        if (command == "convert" && argc == 4)
            return Convert(argv[2], argv[3]);
        if (command == "colours" && argc == 3)
            return Colours(argv[2]);
        if (command == "compare" && argc == 5)
            return Compare(argv[2], argv[3], argv[4]);
        return Usage();
    });
}
