// A quit signal while the window waits for a window manager to map it, on
// an X server of the test's own whose manager stops mapping windows.
#include "engine/platform/QuitSignals.h"
#include "engine/platform/Window.h"
#include "engine/platform/WindowWaitWake.h"
#include "engine/platform/tests/PlatformTestSupport.h"
#include "testsupport/DefaultSignals.h"
#include "testsupport/Prerequisites.h"
#include "testsupport/PrivateXServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace Engine::Platform;

namespace {

// Only a fault takes it: the wake comes kQuitWakeAfterMs after the signal.
constexpr std::chrono::seconds kDeadline(30);

// A window manager on a display, on a thread of its own: it takes the
// root's redirection and says it runs (as openbox and i3 do), grants every
// configure request, and maps each window that asks while it maps; from
// SetMapping(false) on it leaves them unmapped, as a manager slow to map
// them (a busy machine) or one that never does. A request left unmapped for
// kDeadline is mapped all the same (Rescued), so that a wait that nothing
// else ends ends the test instead of hanging it. Through xcb, whose errors
// (a request about a window destroyed meanwhile) come back as values: Xlib
// hands them to the process's one handler, which ends the process.
class CLateManager
{
public:
    explicit CLateManager(const std::string& display) : m_connection(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const uint32_t root = screen->root;
        const uint32_t events[] = {XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_generic_error_t* refused = xcb_request_check(
            m_connection, xcb_change_window_attributes_checked(m_connection, root, XCB_CW_EVENT_MASK, events));
        if (refused) {
            std::free(refused);
            return;
        }
        const uint32_t check = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, check, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(name) - 1, name), nullptr);
        if (!atom)
            return;
        for (const uint32_t on : {root, check})
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, on, atom->atom, XCB_ATOM_WINDOW, 32, 1, &check);
        std::free(atom);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        m_running = true;
        m_thread = std::thread([this] { Run(); });
    }
    ~CLateManager()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        xcb_disconnect(m_connection);
    }
    CLateManager(const CLateManager&) = delete;
    CLateManager& operator=(const CLateManager&) = delete;

    bool IsRunning() const { return m_running; }
    void SetMapping(bool mapping) { m_mapping = mapping; }
    int GetMapRequests() const { return m_requests; }
    bool Rescued() const { return m_rescued; }

private:
    void Run()
    {
        uint32_t waiting = 0;
        auto since = std::chrono::steady_clock::now();
        while (!m_stop) {
            pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            poll(&connection, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const uint8_t type = event->response_type & 0x7F;
                if (type == XCB_CONFIGURE_REQUEST) {
                    const auto* r = reinterpret_cast<const xcb_configure_request_event_t*>(event);
                    // The values in the order of their bits, those asked only.
                    const uint32_t all[] = {uint32_t(r->x),  uint32_t(r->y), r->width,     r->height,
                                            r->border_width, r->sibling,     r->stack_mode};
                    uint32_t values[7];
                    int n = 0;
                    for (int bit = 0; bit < 7; ++bit)
                        if (r->value_mask & (1u << bit))
                            values[n++] = all[bit];
                    xcb_configure_window(m_connection, r->window, r->value_mask, values);
                } else if (type == XCB_MAP_REQUEST) {
                    const uint32_t window = reinterpret_cast<const xcb_map_request_event_t*>(event)->window;
                    ++m_requests;
                    if (m_mapping) {
                        xcb_map_window(m_connection, window);
                    } else {
                        waiting = window;
                        since = std::chrono::steady_clock::now();
                    }
                }
                std::free(event);
            }
            if (waiting != 0 && std::chrono::steady_clock::now() - since > kDeadline) {
                m_rescued = true;
                xcb_map_window(m_connection, waiting);
                waiting = 0;
            }
            xcb_flush(m_connection);
        }
    }

    xcb_connection_t* m_connection;
    bool m_running = false;
    std::thread m_thread;
    std::atomic<bool> m_stop{false}, m_mapping{true}, m_rescued{false};
    std::atomic<int> m_requests{0};
};

// SIGTERM to the process once the manager has had `requests` map requests
// (the window waits for its map then), from a thread of its own.
class CTermAfterMapRequests
{
public:
    CTermAfterMapRequests(const CLateManager& manager, int requests)
        : m_thread([&manager, requests] {
              const auto deadline = std::chrono::steady_clock::now() + kDeadline;
              while (manager.GetMapRequests() < requests && std::chrono::steady_clock::now() < deadline)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              kill(getpid(), SIGTERM);
          })
    {}
    ~CTermAfterMapRequests() { m_thread.join(); }
    CTermAfterMapRequests(const CTermAfterMapRequests&) = delete;
    CTermAfterMapRequests& operator=(const CTermAfterMapRequests&) = delete;

private:
    std::thread m_thread;
};

} // namespace

// SDL waits inside Xlib, with no time limit, for the map of a window it
// shows: at the window's creation, and as the window switches between
// full screen and a window under a manager (withdrawn and mapped again as
// its new kind). A manager that maps it late or never held the game there,
// and a SIGTERM meanwhile went unheeded (a game in a window, for over six
// minutes once). The signal ends the wait, and the quit is pending for the
// pump when the call returns.
TEST(WindowWaitWake, AQuitSignalEndsTheWaitForAManagerThatDoesNotMapTheWindow)
{
    ENGINE_REQUIRE_DISPLAY();
    const struct
    {
        const char* what;
        bool mappedFirst; // the manager maps the window's creation
    } cases[] = {{"its creation", false}, {"a switch from full screen to a window", true}};
    for (const auto& c : cases) {
        const EngineTest::CPrivateXServer server;
        ENGINE_REQUIRE(!server.GetDisplay().empty(), "an X server of the test's own (the program Xvfb)");
        Testing::CScopedEnvironment env;
        env.Set("SDL_VIDEODRIVER", "x11");
        env.Set("DISPLAY", server.GetDisplay().c_str());
        const EngineTest::CDefaultQuitSignals byDefault;
        InstallQuitSignals();
        TakeQuitSignal();
        CLateManager manager(server.GetDisplay());
        ASSERT_TRUE(manager.IsRunning()) << c.what;
        manager.SetMapping(c.mappedFirst);

        SWindowPlacement placement;
        placement.width = 640, placement.height = 480;
        placement.fullscreen = true, placement.decorated = false;
        std::unique_ptr<IWindow> window;
        if (c.mappedFirst) {
            window = CreateSystemWindow("engine window test", placement, 0);
            ASSERT_NE(window, nullptr) << c.what << ": " << GetLastWindowError();
            manager.SetMapping(false);
            const CTermAfterMapRequests term(manager, manager.GetMapRequests() + 1);
            placement.fullscreen = false, placement.decorated = true;
            placement.width = 320, placement.height = 240;
            window->SetPlacement(placement);
        } else {
            const CTermAfterMapRequests term(manager, 1);
            window = CreateSystemWindow("engine window test", placement, 0);
            ASSERT_NE(window, nullptr) << c.what << ": " << GetLastWindowError();
        }
        EXPECT_FALSE(manager.Rescued()) << c.what << ": the wait ended only when the manager mapped the window";
        EXPECT_TRUE(TakeQuitSignal()) << c.what << ": the quit is not pending";
        window.reset();
    }
}
