/*
 * Builds a small GLSL program that copies one texel to the fragment, and decides draw by draw
 * whether it can stand in for fixed-function texturing. Create looks up the shader calls and links
 * the program; Begin and End then bracket a draw, Begin reading the live GL state and End going
 * back to program 0. The two state checks read whichever texture unit is active, so unit 0 has to
 * be selected first. Everything here works on the current context, and Release has to run while
 * that context still exists.
 */
#include "engine/graphics/ogl/GLTexelProgram.h"

#include "engine/core/Log.h"
#include "engine/platform/GLContext.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Engine::Graphics {

namespace {

// ftransform keeps the positions those of fixed function. The coordinate
// goes as two scalars: llvmpipe takes a sampled coordinate for its linear
// path only when it is built from inputs, not when it is one.
const char* const kVertexShader = "varying float u;\n"
                                  "varying float v;\n"
                                  "void main()\n"
                                  "{\n"
                                  "    gl_Position = ftransform();\n"
                                  "    u = gl_MultiTexCoord0.x;\n"
                                  "    v = gl_MultiTexCoord0.y;\n"
                                  "}\n";
const char* const kFragmentShader = "uniform sampler2D texel;\n"
                                    "varying float u;\n"
                                    "varying float v;\n"
                                    "void main()\n"
                                    "{\n"
                                    "    gl_FragColor = texture2D(texel, vec2(u, v));\n"
                                    "}\n";

// The slot is written before it is tested, so a failed lookup leaves null in it; the result lets
// Create chain its lookups and stop at the first one missing.
template <class T> bool Load(const Platform::CGLContext& context, T& slot, const char* name)
{
    slot = reinterpret_cast<T>(context.GetProcAddress(name));
    return slot != nullptr;
}

} // namespace

// m_program is set only once everything has worked, so each early return leaves IsCreated false
// and Begin declining.
bool CGLTexelProgram::Create(const Platform::CGLContext& context)
{
    Release();
    int major = 0;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // Shaders under these unsuffixed names are core from OpenGL 2.0, so the major number is
    // enough: "2.1" reads as 2 and passes, "1.4" reads as 1 and fails.
    if (!version || std::sscanf(version, "%d", &major) != 1 || major < 2)
        return false;
    PFNGLCREATESHADERPROC createShader = nullptr;
    PFNGLSHADERSOURCEPROC shaderSource = nullptr;
    PFNGLCOMPILESHADERPROC compileShader = nullptr;
    PFNGLDELETESHADERPROC deleteShader = nullptr;
    PFNGLCREATEPROGRAMPROC createProgram = nullptr;
    PFNGLATTACHSHADERPROC attachShader = nullptr;
    PFNGLLINKPROGRAMPROC linkProgram = nullptr;
    PFNGLGETPROGRAMIVPROC getProgram = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation = nullptr;
    PFNGLUNIFORM1IPROC uniform = nullptr;
    // The last two go into members because Begin, End and Release call them later; the others are
    // needed only while the program is built.
    if (!Load(context, createShader, "glCreateShader") || !Load(context, shaderSource, "glShaderSource") ||
        !Load(context, compileShader, "glCompileShader") || !Load(context, deleteShader, "glDeleteShader") ||
        !Load(context, createProgram, "glCreateProgram") || !Load(context, attachShader, "glAttachShader") ||
        !Load(context, linkProgram, "glLinkProgram") || !Load(context, getProgram, "glGetProgramiv") ||
        !Load(context, getUniformLocation, "glGetUniformLocation") || !Load(context, uniform, "glUniform1i") ||
        !Load(context, m_useProgram, "glUseProgram") || !Load(context, m_deleteProgram, "glDeleteProgram"))
        return false;
#if defined(__SANITIZE_ADDRESS__)
    // The shader compiler keeps a few tables for the process's life.
    __lsan::ScopedDisabler compilerKeepsThis;
#endif
    const GLuint vertex = createShader(GL_VERTEX_SHADER), fragment = createShader(GL_FRAGMENT_SHADER);
    // With no length array, GL reads each source up to its terminating zero.
    shaderSource(vertex, 1, &kVertexShader, nullptr);
    shaderSource(fragment, 1, &kFragmentShader, nullptr);
    compileShader(vertex);
    compileShader(fragment);
    const GLuint program = createProgram();
    attachShader(program, vertex);
    attachShader(program, fragment);
    // A shader that did not compile makes the link fail, so the link status read below answers for
    // the compile steps too.
    linkProgram(program);
    // The program keeps what it linked.
    deleteShader(vertex);
    deleteShader(fragment);
    GLint linked = GL_FALSE;
    getProgram(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        m_deleteProgram(program);
        CLog::GetInstance().WriteLine("CGLTexelProgram: the driver did not link the texel program");
        return false;
    }
    // glUniform1i writes to the program in use, hence the short binding. The value 0 is a texture
    // unit, not a texture name, and stays with the program for later draws.
    m_useProgram(program);
    uniform(getUniformLocation(program, "texel"), 0);
    m_useProgram(0);
    m_program = program;
    return true;
}

// End comes first because GL puts off deleting a program that is still in use. A second call finds
// m_program at 0 and deletes nothing.
void CGLTexelProgram::Release()
{
    End();
    if (m_program != 0)
        m_deleteProgram(m_program);
    m_program = 0;
}

bool CGLTexelProgram::Begin(bool replacesWithTexel)
{
    // The cheap tests come first, so the GL queries run only for a draw that could qualify. On
    // false nothing is bound, and a following End does nothing.
    if (m_program == 0 || !replacesWithTexel || !FixedFunctionPassesTexel())
        return false;
    m_useProgram(m_program);
    m_inUse = true;
    return true;
}

void CGLTexelProgram::End()
{
    if (!m_inUse)
        return;
    m_useProgram(0);
    m_inUse = false;
}

bool CGLTexelProgram::QuadsMapTexelsOneToOne(const uint8_t* vertices, size_t stride, size_t texCoordOffset,
                                             int64_t first, int64_t count)
{
    if (!vertices || count <= 0 || count % 4 != 0)
        return false;
    GLint width = 0, height = 0, viewport[4] = {};
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat p[16], m[16], c[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // GL matrices are stored column by column, so the element at (row, column) is [column * 4 +
    // row]. The product is projection times modelview, which takes object space straight to clip
    // space.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += p[k * 4 + row] * m[column * 4 + k];
            c[column * 4 + row] = sum;
        }
    // Only an affine transform keeps every pixel's w the same.
    if (c[3] != 0 || c[7] != 0 || c[11] != 0 || c[15] == 0)
        return false;
    // Object-space edges to pixels, y down as texture rows go.
    const float sx = float(viewport[2]) / (2 * c[15]), sy = -float(viewport[3]) / (2 * c[15]);
    // Compares edges, not positions, so the translation drops out. With a viewport 640 wide, c[0]
    // = 2/640 and c[15] = 1, sx is 320 and an edge of 32 units gives 32 pixels; texture
    // coordinates 0 to 0.125 on a 256-wide texture give 32 texels, a match. A mirrored quad gives
    // -32 against 32 and fails.
    const auto matches = [&](const float* a, const float* b, const float* ta, const float* tb) {
        const float ex = b[0] - a[0], ey = b[1] - a[1], ez = b[2] - a[2];
        const float dx = (c[0] * ex + c[4] * ey + c[8] * ez) * sx, dy = (c[1] * ex + c[5] * ey + c[9] * ez) * sy;
        constexpr float kTolerance = 1.0f / 1024;
        return std::fabs(dx - (tb[0] - ta[0]) * float(width)) <= kTolerance &&
            std::fabs(dy - (tb[1] - ta[1]) * float(height)) <= kTolerance;
    };
    for (int64_t quad = first; quad < first + count; quad += 4) {
        float position[3][3], texel[3][2];
        // Corners 1 and 3 are the neighbours of corner 0, so two edges settle the quad's mapping;
        // corner 2 is not read, which takes the quad to be a parallelogram.
        const int corners[3] = {0, 1, 3};
        for (int i = 0; i < 3; ++i) {
            const uint8_t* vertex = vertices + size_t(quad + corners[i]) * stride;
            // Copied out bytewise because the vertex pointer and stride promise no float
            // alignment.
            std::memcpy(position[i], vertex, sizeof(position[i]));
            std::memcpy(texel[i], vertex + texCoordOffset, sizeof(texel[i]));
        }
        if (!matches(position[0], position[1], texel[0], texel[1]) ||
            !matches(position[0], position[2], texel[0], texel[2]))
            return false;
    }
    return true;
}

bool CGLTexelProgram::FixedFunctionPassesTexel()
{
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    if (mode != GL_REPLACE || !glIsEnabled(GL_TEXTURE_2D))
        return false;
    // llvmpipe's linear path weighs filtered texels with fewer bits than its
    // general one: only unfiltered texels come out the same.
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    if (minFilter != GL_NEAREST || magFilter != GL_NEAREST)
        return false;
    // An enabled cube map or 3D texture takes precedence over the 2D one, and generated
    // coordinates, lighting, fog and colour sum are bypassed by the shaders, so the program would
    // draw a different picture with them on.
    for (GLenum off :
         {GLenum(GL_TEXTURE_GEN_S), GLenum(GL_TEXTURE_GEN_T), GLenum(GL_TEXTURE_GEN_R), GLenum(GL_TEXTURE_GEN_Q),
          GLenum(GL_TEXTURE_CUBE_MAP_ARB), GLenum(GL_TEXTURE_3D), GLenum(GL_FOG), GLenum(GL_LIGHTING),
          GLenum(GL_COLOR_SUM_EXT), GLenum(GL_ALPHA_TEST), GLenum(GL_POINT_SPRITE_ARB)})
        if (glIsEnabled(off))
            return false;
    GLint planes = 0;
    glGetIntegerv(GL_MAX_CLIP_PLANES, &planes);
    for (GLint i = 0; i < planes && i < 8; ++i)
        if (glIsEnabled(GLenum(GL_CLIP_PLANE0 + i)))
            return false;
    // The vertex shader passes the coordinate on without the texture matrix, so that has to be
    // exactly the identity. Indices 0, 5, 10 and 15, the multiples of 5, are its diagonal.
    GLfloat m[16];
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    for (int i = 0; i < 16; ++i)
        if (m[i] != (i % 5 == 0 ? 1.0f : 0.0f))
            return false;
    return true;
}

} // namespace Engine::Graphics
