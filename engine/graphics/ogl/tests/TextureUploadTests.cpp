// Block-compressed bitmaps on the OpenGL device: kept compressed when the
// driver takes DXT, decoded when it does not.
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/HardwareTextureParams.h"
#include "engine/graphics/ogl/GLHeaders.h"
#include "engine/graphics/ogl/HardwareTexture_OGL.h"
#include "engine/graphics/ogl/tests/OGLTestSupport.h"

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

TEST_F(OpenGLUpload, DXTIsDecodedWithoutS3TC)
{
    env.Set("MESA_EXTENSION_OVERRIDE", "-GL_EXT_texture_compression_s3tc");
    ASSERT_TRUE(Create());
    ref_ptr<CHardwareTexture> texture = UploadRedBlock();
    ASSERT_TRUE(texture.IsValid());
    glBindTexture(GL_TEXTURE_2D, GLuint(static_cast<CHardwareTexture_OGL*>(texture.get_raw())->GetName()));
    EXPECT_EQ(GL_FALSE, Level0(GL_TEXTURE_COMPRESSED));
    const uint32_t texel = FirstTexel();
    EXPECT_GE(texel & 0xFF, 0xF8u); // red, whatever the plain format kept of it
    EXPECT_EQ(0u, texel & 0x00FFFF00u);
}

} // namespace
