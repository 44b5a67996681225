// Effect files through the library's reader, as the engine loads them: any
// input must load or fail with the library's exception. A file that loads
// gets its textures made, and every template (sub-emitters included, through
// their parents) is run a few steps and drawn into a null device.
#include "engine/resources/BitmapIO.h"
#include "engine/resources/ParticleImages.h"
#include "particles/LumoBuild.h"
#include "particles/RecordingDevice.h"

#include <cstdint>
#include <memory>

using namespace LumoParticles;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool limited =
        (Engine::Resources::CBitmapIO::SetMaxPixels(int64_t(1) << 16), ParticlePool::SetLimit(20000), true);
    (void)limited;
    if (size > (1u << 22))
        return 0;
    CRecordingDevice device;
    device.m_record = false;
    CLumoParticleLibrary library;
    library.SetImageDecoder(&Engine::Resources::DecodeParticleImage);
    library.InitDevice(&device);
    try {
        CMemoryLumoIO io(data, int(size));
        std::unique_ptr<CLumoFile> file(static_cast<CLumoFile*>(library.ReadFrom(&io)));
        file->CreateDeviceObjects();
        for (auto& tmpl : file->GetTemplates()) {
            CLumoParticleEmitter emitter(tmpl.get());
            const float transform[12] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0};
            emitter.SetTransform(transform);
            for (int i = 1; i <= 4; ++i) {
                const float t = 0.1f * float(i);
                emitter.Move(t, 0.1f, 10, 20, 0, true);
                emitter.UpdateParticles(t, 0.1f);
                emitter.Render(i == 2 ? 3 : -1, i == 3);
            }
        }
        file->DestroyDeviceObjects();
    } catch (const CLumoException&) {
    } catch (const LumoGraphics::CLumoGraphicsException&) {}
    library.DoneDevice();
    return 0;
}
