// The one place the system's OpenGL headers come in, with the prototypes of
// the extension entry points this back end looks up by name.
#pragma once

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 0
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
