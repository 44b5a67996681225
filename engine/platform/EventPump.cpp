#include "engine/platform/EventPump.h"

#include <SDL.h>

#include <atomic>
#include <csignal>

namespace Engine::Platform {

namespace {

std::atomic<bool> g_quitSignalled{false};

extern "C" void OnQuitSignal(int)
{
    g_quitSignalled.store(true);
}

void InstallQuitSignals()
{
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void Translate(const SDL_Event& event, std::vector<SEvent>& out)
{
    if (event.type == SDL_QUIT) {
        SEvent e;
        e.type = EEventType::Quit;
        out.push_back(e);
    }
}

} // namespace

CEventPump::CEventPump()
{
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // ours below, also without SDL
    m_available = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    InstallQuitSignals();
}

CEventPump::~CEventPump()
{
    if (m_available)
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void CEventPump::Poll(std::vector<SEvent>& out, bool wait, int timeoutMs)
{
    if (m_available) {
        SDL_Event event;
        const size_t before = out.size();
        while (SDL_PollEvent(&event))
            Translate(event, out);
        // Short waits, so that a signal is seen promptly even without events.
        for (int waited = 0; wait && out.size() == before && waited < timeoutMs && !g_quitSignalled; waited += 20) {
            if (SDL_WaitEventTimeout(&event, 20))
                Translate(event, out);
        }
    } else if (wait) {
        SDL_Delay(Uint32(timeoutMs > 20 ? 20 : timeoutMs));
    }
    if (g_quitSignalled.exchange(false)) {
        SEvent e;
        e.type = EEventType::Quit;
        out.push_back(e);
    }
}

} // namespace Engine::Platform
