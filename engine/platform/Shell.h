// Opening a web page in the user's browser ("play.url" and the like).
#pragma once

#include <string>

namespace Engine::Platform {

// True for an absolute http:// or https:// URL (scheme in any case) with a
// host, made only of the characters RFC 3986 allows (letters, digits,
// "-._~:/?#[]@!$&'()*+,;=" and '%' escapes; anything else must be
// percent-encoded). Everything else (file:, javascript:, relative paths,
// spaces, quotes, control characters) is refused.
bool IsOpenableUrl(const std::string& url);

// For a "file://" URL of a page (.html or .htm) that is a regular file
// inside `folder` once every link is resolved: the URL of its real path,
// percent-encoded. Empty for anything else (another scheme, a relative path,
// a folder, a missing file, a link or ".." leading out of the folder), so a
// shortcut can show the game's own page and nothing else of the disk.
std::string ResolveLocalPageUrl(const std::string& url, const std::string& folder);

// Starts "xdg-open <url>" with an argument vector (never through a shell)
// and does not wait for it. `url` is a web address, or a local page inside
// `localFolder` (see ResolveLocalPageUrl; none when it is empty). False for
// a refused URL, when the program cannot start, and always when
// ENGINE_NO_SHELL_OPEN is set (tests, CI); then `why`, when given, says
// which in plain words. Writes nothing; the caller logs.
bool ShellOpen(const std::string& url, const std::string& localFolder = std::string(), std::string* why = nullptr);

} // namespace Engine::Platform
