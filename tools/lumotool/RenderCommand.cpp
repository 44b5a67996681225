#include "RenderCommand.h"

#include <cstdio>

namespace LumoTool {

int Render(const char*, const char*, const char*)
{
    std::fprintf(stderr, "lumotool render: not available in this build\n");
    return 1;
}

} // namespace LumoTool
