// lumotool render: one second of an effect drawn by the renderer.
#pragma once

namespace LumoTool {

int Render(const char* file, const char* emitter, const char* out);

} // namespace LumoTool
