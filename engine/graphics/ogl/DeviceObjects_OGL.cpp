// The OpenGL renderer's buffers in client memory, its render targets and
// the table of texture formats its driver takes.
#include "engine/core/Exception.h"
#include "engine/graphics/ogl/Graphics_OGL.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/IndexBuffer_OGL.h"
#include "engine/graphics/ogl/RenderTarget_OGL.h"
#include "engine/graphics/ogl/TextureFormat_OGL.h"
#include "engine/graphics/ogl/VertexBuffer_OGL.h"

#include <algorithm>
#include <cstring>

namespace Engine::Graphics {

namespace {

// Keeps vertex and index buffers in client memory, backs render targets with textures filled from
// the back buffer, and translates channel masks into OpenGL upload parameters. Both buffer
// constructors get their byte count from CheckedBytes, which throws an exception naming the caller
// instead of returning a bad size. The render target calls issue OpenGL commands and so need a
// current context. Registration and FindGLUpload read the same two tables, but registration stops
// after the renderer's own plain formats while the lookup goes through all of them.
size_t CheckedBytes(int count, int size, const char* who)
{
    // The product is taken in 64 bits: 65536 x 65536 would overflow an int. A count of 0 passes
    // and gives an empty buffer, and exactly 2^30 bytes is still accepted.
    if (count < 0 || size <= 0 || int64_t(count) * size > (int64_t(1) << 30))
        throw CException(FormatString("%s : FAILED : bad size (%d x %d)", who, count, size));
    return size_t(count) * size_t(size);
}

} // namespace

// --- buffers ----------------------------------------------------------------------------------

CVertexBuffer_OGL::CVertexBuffer_OGL(CGraphics* graphics, int count, int vertexSize, uint32_t format, bool dynamic)
    : CMemoryVertexBuffer(graphics, count, vertexSize, format, dynamic,
                          CheckedBytes(count, vertexSize, "CGraphics_OGL::CreateVertexBuffer(...)"))
{}

// Any format but Index_16 takes 4 bytes an index. The size is worked out again for m_bytes instead
// of read from m_indexSize, so it doesn't depend on the order the members are declared in.
CIndexBuffer_OGL::CIndexBuffer_OGL(CGraphics* graphics, int format, int count, int usage)
    : CIndexBuffer(graphics, format, count), m_indexSize(format == Index_16 ? 2 : 4), m_usage(usage),
      m_bytes(CheckedBytes(count, format == Index_16 ? 2 : 4, "CGraphics_OGL::CreateIndexBuffer(...)"))
{}

// The caller may rewrite any index, so the remembered largest one is dropped here.
bool CIndexBuffer_OGL::Lock()
{
    m_locked = true;
    m_largestKnown = false;
    return true;
}

// Scans the whole buffer once and remembers the result until the next Lock. An empty buffer
// answers 0, the same as one holding only zeros.
uint32_t CIndexBuffer_OGL::GetLargestIndex() const
{
    if (m_largestKnown)
        return m_largest;
    const uint32_t largest = GetLargestIndex(0, size_t(GetCount()));
    // While locked the caller may still be writing.
    if (!m_locked) {
        // The value is set for later calls that return early on m_largestKnown, so whatever
        // changes m_bytes has to clear that flag.
        m_largest = largest;
        m_largestKnown = true;
    }
    return largest;
}

// Scans a part of the buffer and leaves the remembered value alone. first and count are in indices
// and aren't checked: first + count must not exceed the buffer's count.
uint32_t CIndexBuffer_OGL::GetLargestIndex(size_t first, size_t count) const
{
    uint32_t largest = 0;
    if (m_indexSize == 2) {
        const uint8_t* p = m_bytes.data() + first * 2;
        for (size_t i = 0; i < count; ++i, p += 2) {
            uint16_t index;
            // Copied out because the storage is bytes; reading through a cast pointer would break
            // the aliasing rules.
            std::memcpy(&index, p, 2);
            largest = std::max<uint32_t>(largest, index);
        }
    } else {
        const uint8_t* p = m_bytes.data() + first * 4;
        for (size_t i = 0; i < count; ++i, p += 4) {
            uint32_t index;
            std::memcpy(&index, p, 4);
            largest = std::max(largest, index);
        }
    }
    return largest;
}

// --- render targets ------------------------------------------------------------------------------

CRenderTarget_OGL::CRenderTarget_OGL(CGraphics_OGL* graphics, int width, int height, bool isDefault)
    : CRenderTarget(graphics, width, height, isDefault)
{
    // The default target gets no texture of its own.
    if (isDefault)
        return;
    // The texture is a square with the larger of the two rounded sides, so the picture usually
    // fills just a part of it; GetRightU and GetTopV tell how much.
    const int side =
        std::max(CHardwareTexture_OGL::NextPowerOfTwo(width), CHardwareTexture_OGL::NextPowerOfTwo(height));
    m_textureWidth = m_textureHeight = side;
    GLuint name = 0;
    glGenTextures(1, &name);
    m_name = int(name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The null pointer reserves storage without filling it: the contents are undefined until
    // CopyFromBackBuffer runs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // OpenGL's default minification filter wants mipmaps. With level 0 alone the texture would be
    // incomplete, so this has to be set.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

CRenderTarget_OGL::~CRenderTarget_OGL()
{
    // Only while the context lives: it takes its textures with it.
    if (m_name >= 0 && GetGraphics() && GetGraphics()->IsCreated()) {
        const GLuint name = GLuint(m_name);
        glDeleteTextures(1, &name);
    }
}

// The copy puts the picture at the texture's origin and v grows upwards, so its top edge lies at
// this v. A height of 600 in a 1024 texture gives about 0.586; with no texture the answer is 0.
float CRenderTarget_OGL::GetTopV() const
{
    return m_textureHeight > 0 ? float(m_height) / float(m_textureHeight) : 0.0f;
}

float CRenderTarget_OGL::GetRightU() const
{
    return m_textureWidth > 0 ? float(m_width) / float(m_textureWidth) : 0.0f;
}

void CRenderTarget_OGL::CopyFromBackBuffer()
{
    auto* graphics = static_cast<CGraphics_OGL*>(GetGraphics());
    if (m_name < 0 || !graphics || !graphics->IsCreated())
        return;
    // The viewport and the texture binding set here are not put back, so later drawing has to set
    // its own.
    glViewport(0, 0, graphics->GetScreenWidth(), graphics->GetScreenHeight());
    glBindTexture(GL_TEXTURE_2D, GLuint(m_name));
    // OpenGL counts rows from the bottom while the target's picture sits at the top left of the
    // back buffer. With a back buffer 600 high and a target 256 high, the copy starts at row 344.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, graphics->GetBackBufferHeight() - m_height, m_width, m_height);
}

// --- texture formats -------------------------------------------------------------------------------

namespace {

// The masks apply to the pixel read as one integer of bitsPerPixel bits; 0 for alpha means the
// format has none.
struct SPlainUpload
{
    uint32_t red, green, blue, alpha;
    int bitsPerPixel;
    GLenum externalFormat, internalFormat, type;
};

// The OpenGL renderer's plain formats in its order (the DXT ones go after
// the fourth), then the channel orders only other users hand over.
constexpr int kRendererFormats = 9;
// Order matters: the first kRendererFormats rows are registered as they stand, so a row added
// among them must raise that count. In the packed types the first component takes the high bits
// (red 0xF800 in 5_6_5), and in the _REV types the low ones (red 0x001F).
constexpr SPlainUpload kPlainUploads[] = {
    {0xF800, 0x07E0, 0x001F, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {0xF000, 0x0F00, 0x00F0, 0x000F, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4},
    {0x000F, 0x00F0, 0x0F00, 0xF000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0xF800, 0x07C0, 0x003E, 0x0001, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1},
    {0x001F, 0x07E0, 0xF800, 0, 16, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5_REV},
    {0x001F, 0x03E0, 0x7C00, 0x8000, 16, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, 32, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF, 32, GL_RGBA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8},
    {0x000000FF, 0x0000FF00, 0x00FF0000, 0, 32, GL_RGBA, GL_RGB, GL_UNSIGNED_BYTE},
    {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 32, GL_BGRA, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0x00FF0000, 0x0000FF00, 0x000000FF, 0, 32, GL_BGRA, GL_RGB, GL_UNSIGNED_INT_8_8_8_8_REV},
    {0x00FF0000, 0x0000FF00, 0x000000FF, 0, 24, GL_BGR, GL_RGB, GL_UNSIGNED_BYTE},
    {0x0F00, 0x00F0, 0x000F, 0xF000, 16, GL_BGRA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {0x7C00, 0x03E0, 0x001F, 0x8000, 16, GL_BGRA, GL_RGBA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {0x7C00, 0x03E0, 0x001F, 0, 16, GL_BGRA, GL_RGB, GL_UNSIGNED_SHORT_1_5_5_5_REV},
};

struct SCompressedUpload
{
    CPixelFormat format;
    int bitsPerPixel;
    GLenum internalFormat;
};

// A block covers 16 pixels: 8 bytes make 4 bits a pixel for DXT1, 16 bytes make 8 for the others.
constexpr SCompressedUpload kCompressedUploads[] = {
    {PixelFormatDXT1, 4, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT},
    {PixelFormatDXT3, 8, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT},
    {PixelFormatDXT5, 8, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT},
};

} // namespace

// Starts from an empty list, so a repeated call rebuilds it instead of adding duplicates. It ends
// with 9 formats, or 12 with compression.
void RegisterTextureFormats_OGL(TextureFormatList& formats, bool compression)
{
    formats.clear();
    for (int i = 0; i < kRendererFormats; ++i) {
        const SPlainUpload& u = kPlainUploads[i];
        formats.push_back(new CTextureFormat_OGL(u.red, u.green, u.blue, u.alpha, u.bitsPerPixel, int(u.externalFormat),
                                                 int(u.internalFormat), int(u.type)));
        // After the fourth plain format, so the DXT ones take places 4 to 6 and the fifth plain
        // one moves to 7.
        if (i == 3 && compression)
            for (const SCompressedUpload& c : kCompressedUploads)
                formats.push_back(new CTextureFormat_OGL(c.format, c.bitsPerPixel, GL_RGBA, int(c.internalFormat)));
    }
}

// The first match wins. On false, upload is left as the caller passed it.
bool FindGLUpload(const CPixelFormat& format, SGLUpload& upload)
{
    for (const SCompressedUpload& c : kCompressedUploads)
        if (format == c.format) {
            // Compressed data has no component type, hence the -1; the last field marks the upload
            // as compressed.
            upload = {GL_RGBA, int(c.internalFormat), -1, true};
            return true;
        }
    // The bit count is part of the match: the 32-bit and 24-bit rows without alpha share their
    // masks and differ in nothing else that is compared.
    for (const SPlainUpload& u : kPlainUploads)
        if (format == CPixelFormat::FromMasks(u.red, u.green, u.blue, u.alpha, u.bitsPerPixel)) {
            upload = {int(u.externalFormat), int(u.internalFormat), int(u.type), false};
            return true;
        }
    return false;
}

} // namespace Engine::Graphics
