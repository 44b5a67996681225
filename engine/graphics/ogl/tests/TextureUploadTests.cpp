// Bitmaps on the OpenGL device: block-compressed ones kept compressed when
// the driver takes DXT, decoded when it does not; the opacity of what the
// device holds known while it holds it.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/TextureOpacity.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"
#include "testsupport/FreshProcess.h"

namespace {

using namespace Engine;
using namespace Engine::Graphics;

class OpenGLUpload : public Testing::OpenGLTest
{
protected:
    // One DXT1 block: colour 0 pure red (R5G6B5 0xF800), every texel index 0.
    ref_ptr<CHardwareTexture> UploadRedBlock()
    {
        SHardwareTextureParams params;
        params.bitmap = new CBitmap;
        params.bitmap->Adopt(4, 4, PixelFormatDXT1, {0x00, 0xF8, 0x00, 0x00, 0, 0, 0, 0});
        return graphics->CreateHardwareTexture(params);
    }
    static GLint Level0(GLenum name)
    {
        GLint value = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
        return value;
    }
    static uint32_t FirstTexel()
    {
        uint32_t texels[16] = {};
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        return texels[0];
    }
};

TEST_F(OpenGLUpload, DXTStaysCompressedWhenTheDriverTakesIt)
{
    ASSERT_TRUE(Create());
    ref_ptr<CHardwareTexture> texture = UploadRedBlock();
    ASSERT_TRUE(texture.IsValid());
    glBindTexture(GL_TEXTURE_2D, GLuint(static_cast<CHardwareTexture_OGL*>(texture.get_raw())->GetName()));
    EXPECT_EQ(GL_TRUE, Level0(GL_TEXTURE_COMPRESSED));
    EXPECT_EQ(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, Level0(GL_TEXTURE_INTERNAL_FORMAT));
    uint32_t texel = 0;
    FirstUseOfTheRasteriser([&texel] { texel = FirstTexel(); }); // decompressing runs generated code
    EXPECT_EQ(0xFF0000FFu, texel);
}

// Mesa reads its overrides as it loads: a process of its own.
TEST_F(OpenGLUpload, DXTIsDecodedWithoutS3TC)
{
    EngineTest::RunInFreshProcess([this] {
        env.Set("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc");
        ASSERT_TRUE(Create());
        {
            ref_ptr<CHardwareTexture> texture = UploadRedBlock();
            ASSERT_TRUE(texture.IsValid());
            glBindTexture(GL_TEXTURE_2D, GLuint(static_cast<CHardwareTexture_OGL*>(texture.get_raw())->GetName()));
            EXPECT_EQ(GL_FALSE, Level0(GL_TEXTURE_COMPRESSED));
            const uint32_t texel = FirstTexel();
            EXPECT_GE(texel & 0xFF, 0xF8u); // red, whatever the plain format kept of it
            EXPECT_EQ(0u, texel & 0x00FFFF00u);
        }
        TearDown();
    });
}

// The upload maps the texels it gives the device, at the device's size;
// once released the device holds none, and a restore maps them again.
TEST_F(OpenGLUpload, TheOpacityOfTheUploadedTexelsIsKnownWhileTheDeviceHoldsThem)
{
    ASSERT_TRUE(Create());
    SHardwareTextureParams params;
    params.bitmap = new CBitmap;
    ASSERT_TRUE(params.bitmap->Create(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            params.bitmap->GetPixels()[y * 16 + x] = x < 8 ? 0xFF336699u : 0x00336699u;
    params.discardPixelsAfterUpload = 0;
    ref_ptr<CHardwareTexture> texture = graphics->CreateHardwareTexture(params);
    ASSERT_TRUE(texture.IsValid());
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass ? "restored" : "created");
        const CTextureOpacity* opacity = texture->GetOpacity();
        ASSERT_NE(opacity, nullptr);
        EXPECT_EQ(opacity->GetWidth(), 16);
        EXPECT_EQ(opacity->Classify(0, 0, 8, 16), CTextureOpacity::Opaque);
        EXPECT_EQ(opacity->Classify(8, 0, 16, 16), CTextureOpacity::Transparent);
        EXPECT_EQ(opacity->Classify(0, 0, 16, 16), CTextureOpacity::Mixed);
        texture->ReleaseResources();
        EXPECT_EQ(texture->GetOpacity(), nullptr);
        texture->Restore();
    }
}

} // namespace
