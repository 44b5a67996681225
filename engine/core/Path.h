// Small helpers on file names and wildcard patterns. Names are plain text;
// both '/' and '\' separate folders.
#pragma once

#include "engine/core/String.h"

namespace Engine {

// "spr/menu.spr" -> "spr/menu"; the whole path when there is no extension.
CString GetPathWithoutExtension(const CString& path);
// "spr/menu.spr" -> "menu.spr".
CString GetFileName(const CString& path);
// "spr/menu.spr" -> "menu".
CString GetFileNameWithoutExtension(const CString& path);

// '*' matches any run of characters and '?' any one character; everything
// else matches itself exactly (with case, and '/' differs from '\'). A '*'
// followed by another character matches up to an occurrence of that
// character (or of any character when it is '?').
bool MatchWildcard(const char* text, const char* pattern);

// True when a relative path stays inside its folder: not absolute, no drive
// letter and no ".." segment ('/' and '\' both separate).
bool IsContainedPath(const char* path);

} // namespace Engine
