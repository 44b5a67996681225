/*
 * Looks up the extension functions the GL code calls, and holds two drawing helpers that need a
 * current context. The caller's extension string decides which pointers are loaded, and code using
 * the resulting table has to test a pointer before calling it, as DrawTextureToWindow does. Both
 * helpers save GL's attributes on entry and restore them before returning.
 */
#include "engine/graphics/ogl/GLEntryPoints.h"

#include "engine/platform/GLContext.h"

#include <cstring>
#include <initializer_list>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace Engine::Graphics {

namespace {

template <class T> void LoadEntryPoint(const Platform::CGLContext& context, T& slot, const char* name)
{
    slot = reinterpret_cast<T>(context.GetProcAddress(name));
}

} // namespace

// Gives an empty string where glGetString gives null, as it does on an error, so callers can
// search or print the result without a test.
const char* GLString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

bool HasGLExtension(const char* extensions, const char* name)
{
    return extensions && name && std::strstr(extensions, name) != nullptr;
}

// Slots of extensions that are not offered keep the values SGLEntryPoints starts with.
SGLEntryPoints LoadGLEntryPoints(const Platform::CGLContext& context, const char* extensions)
{
    SGLEntryPoints gl;
    // The system's lookup answers for any name, so each entry point is taken
    // only when its extension is offered.
    if (HasGLExtension(extensions, "GL_ARB_multitexture")) {
        LoadEntryPoint(context, gl.activeTexture, "glActiveTextureARB");
        LoadEntryPoint(context, gl.clientActiveTexture, "glClientActiveTextureARB");
    }
    if (HasGLExtension(extensions, "GL_EXT_secondary_color"))
        LoadEntryPoint(context, gl.secondaryColorPointer, "glSecondaryColorPointerEXT");
    if (HasGLExtension(extensions, "GL_ARB_texture_compression")) {
        LoadEntryPoint(context, gl.compressedTexImage2D, "glCompressedTexImage2DARB");
        LoadEntryPoint(context, gl.compressedTexSubImage2D, "glCompressedTexSubImage2DARB");
        LoadEntryPoint(context, gl.getCompressedTexImage, "glGetCompressedTexImageARB");
    }
    if (HasGLExtension(extensions, "GL_EXT_draw_range_elements"))
        LoadEntryPoint(context, gl.drawRangeElements, "glDrawRangeElementsEXT");
    if (HasGLExtension(extensions, "GL_EXT_framebuffer_object")) {
        LoadEntryPoint(context, gl.genFramebuffers, "glGenFramebuffersEXT");
        LoadEntryPoint(context, gl.bindFramebuffer, "glBindFramebufferEXT");
        LoadEntryPoint(context, gl.framebufferTexture2D, "glFramebufferTexture2DEXT");
        LoadEntryPoint(context, gl.checkFramebufferStatus, "glCheckFramebufferStatusEXT");
        LoadEntryPoint(context, gl.deleteFramebuffers, "glDeleteFramebuffersEXT");
        // Framebuffer functions are useful only as a set. If one is missing genFramebuffers is
        // cleared, so that this single pointer tells whether they can be used.
        if (!gl.bindFramebuffer || !gl.framebufferTexture2D || !gl.checkFramebufferStatus || !gl.deleteFramebuffers)
            gl.genFramebuffers = nullptr;
    }
    if (HasGLExtension(extensions, "GL_ARB_vertex_buffer_object")) {
        LoadEntryPoint(context, gl.genBuffers, "glGenBuffersARB");
        LoadEntryPoint(context, gl.bindBuffer, "glBindBufferARB");
        LoadEntryPoint(context, gl.bufferData, "glBufferDataARB");
        LoadEntryPoint(context, gl.bufferSubData, "glBufferSubDataARB");
        LoadEntryPoint(context, gl.deleteBuffers, "glDeleteBuffersARB");
        LoadEntryPoint(context, gl.mapBuffer, "glMapBufferARB");
        LoadEntryPoint(context, gl.unmapBuffer, "glUnmapBufferARB");
    }
    return gl;
}

// Draws part of a texture over a window rectangle. rect is x, y, width and height in pixels from
// the lower left corner: {10, 20, 300, 200} covers 10 to 310 across and 20 to 220 up. texels is
// u0, v0, u1, v1, with v0 at the bottom edge. filter serves for magnifying too, so it must be
// GL_NEAREST or GL_LINEAR.
void DrawTextureToWindow(const SGLEntryPoints& gl, int textureUnits, unsigned texture, const float texels[4],
                         int windowWidth, int windowHeight, const int rect[4], int filter)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    // Counts down so that unit 0 is the active one afterwards, for the texture matrix, binding and
    // environment set below. Without glActiveTexture only unit 0 can be reached.
    for (int unit = textureUnits - 1; unit >= 0; --unit) {
        if (unit > 0 && !gl.activeTexture)
            continue;
        if (gl.activeTexture)
            gl.activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        glDisable(GL_TEXTURE_GEN_R);
    }
    for (GLenum feature : {GL_BLEND, GL_DEPTH_TEST, GL_LIGHTING, GL_FOG, GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_CULL_FACE,
                           GL_STENCIL_TEST, GL_COLOR_MATERIAL})
        glDisable(feature);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glViewport(0, 0, windowWidth, windowHeight);
    glDepthRange(0, 1);
    glMatrixMode(GL_TEXTURE);
    // glPushAttrib does not save the matrices themselves, so each of the three stacks is pushed by
    // hand and needs its own pop.
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel, with the origin at the lower left, so rect can be used as vertex
    // positions directly.
    glOrtho(0, windowWidth, 0, windowHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const float left = float(rect[0]), bottom = float(rect[1]);
    const float right = left + float(rect[2]), top = bottom + float(rect[3]);
    glColor4f(1, 1, 1, 1);
    const float u0 = texels[0], v0 = texels[1], u1 = texels[2], v1 = texels[3];
    glBegin(GL_QUADS);
    glTexCoord2f(u0, v0);
    glVertex2f(left, bottom);
    glTexCoord2f(u1, v0);
    glVertex2f(right, bottom);
    glTexCoord2f(u1, v1);
    glVertex2f(right, top);
    glTexCoord2f(u0, v1);
    glVertex2f(left, top);
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Popped before glPopAttrib, which may make another unit active again: texture matrix stacks
    // belong to units, and the one pushed was unit 0's.
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void WarmUpGLRasteriser()
{
#if defined(__SANITIZE_ADDRESS__)
    // llvmpipe sets up its code generator on the process's first draw and
    // first copy and keeps a few bytes of it for good, allocated from
    // generated code that leak reports cannot attribute to any library.
    // Sanitizer builds make both uses here, invisibly, with leak checks off,
    // so that a leak reported later is one of the engine's.
    __lsan::ScopedDisabler mesaKeepsThis;
    GLuint texture = 0;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // No texels are given; this only makes storage for the copy that follows.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1);
    // With the colour mask off, the triangle goes through the rasteriser without changing a
    // pixel's colour.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glBegin(GL_TRIANGLES);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(-1, 1);
    glEnd();
    // Waits for the drawing while leak checks are still off; work left queued could make its
    // allocations after the disabler's scope has ended.
    glFinish();
    glPopAttrib();
    glDeleteTextures(1, &texture);
#endif
}

} // namespace Engine::Graphics
