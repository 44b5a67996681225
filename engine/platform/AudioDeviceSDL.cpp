// The system audio device: the mixer runs in SDL's audio callback. The
// callback only mixes and, when a notification fell due, posts a semaphore
// (which never blocks); a thread of the device then sets the events.
#include "engine/platform/AudioDevice.h"
#include "engine/platform/AudioMixer.h"

#include <SDL.h>
#include <semaphore.h>

#include <atomic>
#include <thread>

namespace Engine::Platform {

namespace {

class CSystemAudioDevice : public IAudioDevice
{
public:
    CSystemAudioDevice() { sem_init(&m_due, 0, 0); }
    // The order is what makes this work. Closing the device ends the callback, which uses the
    // mixer and the semaphore. The notifier is then woken and joined, and only then may the
    // semaphore it waits on be destroyed.
    ~CSystemAudioDevice() override
    {
        if (m_device != 0)
            SDL_CloseAudioDevice(m_device); // no callback runs after this
        if (m_audioStarted)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (m_notifier.joinable()) {
            // Set before the post, so the wake-up that follows already sees it and leaves the
            // loop.
            m_quit = true;
            sem_post(&m_due);
            m_notifier.join();
        }
        sem_destroy(&m_due);
    }

    // A failure returns at once without undoing anything. The destructor cleans up a half-opened
    // device by testing m_device, m_audioStarted and joinable().
    bool Open(std::string* error)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return Fail(error);
        m_audioStarted = true;
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &CSystemAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        m_format.rate = 44100;
        m_format.channels = 2;
        m_format.bits = 16;
        // Made before the device is opened, since the callback dereferences it.
        m_mixer = std::make_shared<CAudioMixer>(m_format, 4096);
        // With no allowed changes SDL converts for the hardware itself, so the callback keeps
        // getting 16-bit stereo at 44100 Hz, just as m_format says.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0)
            return Fail(error);
        m_notifier = std::thread([this] { Notify(); });
        // SDL opens devices paused; this starts the callbacks, once the notifier is there to serve
        // them.
        SDL_PauseAudioDevice(m_device, 0);
        return true;
    }

    const SAudioFormat& GetOutputFormat() const override { return m_format; }
    std::unique_ptr<IAudioBuffer> CreateBuffer(const SAudioFormat& format, uint32_t bytes) override
    {
        return m_mixer->CreateBuffer(format, bytes);
    }
    std::unique_ptr<IAudioBuffer> DuplicateBuffer(IAudioBuffer& original) override
    {
        return m_mixer->DuplicateBuffer(original);
    }

private:
    static bool Fail(std::string* error)
    {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }

    static void SDLCALL Callback(void* user, Uint8* stream, int length)
    {
        auto* self = static_cast<CSystemAudioDevice*>(user);
        // Two channels of two bytes make 4 bytes per frame, so a 4096-byte stream is 1024 frames.
        const uint32_t frames = uint32_t(length) / 4;
        if (self->m_mixer->Mix(reinterpret_cast<int16_t*>(stream), frames))
            sem_post(&self->m_due);
    }

    void Notify()
    {
        for (;;) {
            // sem_wait also returns nonzero when a signal interrupts it; the wait is then simply
            // repeated.
            while (sem_wait(&m_due) != 0) {}
            if (m_quit)
                return;
            m_mixer->DeliverNotifications();
        }
    }

    SAudioFormat m_format;
    std::shared_ptr<CAudioMixer> m_mixer; // shared with the buffers it made
    SDL_AudioDeviceID m_device = 0;
    bool m_audioStarted = false;
    sem_t m_due;
    std::atomic<bool> m_quit{false};
    std::thread m_notifier;
};

} // namespace

std::unique_ptr<IAudioDevice> OpenSystemAudioDevice(std::string* error)
{
    auto device = std::make_unique<CSystemAudioDevice>();
    if (!device->Open(error))
        return nullptr;
    return device;
}

} // namespace Engine::Platform
