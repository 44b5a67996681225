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

// Starts "xdg-open <url>" with an argument vector (never through a shell)
// and does not wait for it. False for a refused URL, when the program cannot
// start, and always when ENGINE_NO_SHELL_OPEN is set (tests, CI). Writes
// nothing; the caller logs.
bool ShellOpen(const std::string& url);

} // namespace Engine::Platform
