// The system clipboard's text, in UTF-8; the engine converts to and from its
// UTF-16 strings above this layer. Works once the window system (SDL video)
// has started; before that Set fails and Get gives an empty text.
#pragma once

#include <string>

namespace Engine::Platform {

// An empty text empties the clipboard. False when it cannot be set.
bool SetClipboardText(const std::string& utf8);
// Empty when the clipboard holds no text or cannot be read.
std::string GetClipboardText();

} // namespace Engine::Platform
