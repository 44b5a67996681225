// Message boxes for reports the player must see (fatal errors, a missing
// renderer). The text always goes to stderr as well, so headless runs and
// logs keep it.
#pragma once

#include <string>

namespace Engine::Platform {

enum class EMessageBoxKind
{
    Error,
    Warning,
    Information,
};

// Writes "<title>: <text>" to stderr, then shows a modal box when a display
// exists and ENGINE_NO_MESSAGEBOX is unset (tests and CI set it: a real box
// would wait forever for a click under Xvfb). Needs no SDL initialisation.
// True when a box was shown and closed; otherwise `why`, when given, says
// in plain words why none could be shown (no display, switched off, or the
// reason SDL gives, e.g. no dialog helper installed).
bool ShowMessageBox(const std::string& title, const std::string& text, EMessageBoxKind kind,
                    std::string* why = nullptr);

} // namespace Engine::Platform
