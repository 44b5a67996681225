// Test helper for the display tests: asks a window to close the way a window
// manager's close button does (a WM_DELETE_WINDOW message), which a bare
// X server cannot do by itself. Usage: gfxprobe_close <window id>.
#include <X11/Xlib.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // The id as xdotool prints it: decimal digits alone.
    char* end = nullptr;
    errno = 0;
    const unsigned long id = std::strtoul(argv[1], &end, 10);
    if (!std::isdigit(static_cast<unsigned char>(argv[1][0])) || *end != '\0' || errno != 0) {
        std::fprintf(stderr, "gfxprobe_close: '%s' is not a window id\n", argv[1]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "gfxprobe_close: no display\n");
        return 1;
    }
    const Window window = Window(id);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
