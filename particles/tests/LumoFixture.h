// A library over a recording device and one file built in code, for the
// particle tests.
#pragma once

#include "engine/core/Random.h"
#include "particles/LumoBuild.h"
#include "particles/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace LumoTest {

using namespace LumoParticles;

// The tests' image format, so that frames need no codec: "RAW4", width and
// height as bytes, then the pixels.
inline std::vector<uint8_t> EncodeRaw(int width, int height, uint8_t value)
{
    std::vector<uint8_t> bytes = {'R', 'A', 'W', '4', uint8_t(width), uint8_t(height)};
    bytes.resize(bytes.size() + size_t(width) * size_t(height) * 4, value);
    return bytes;
}

inline bool DecodeRaw(const uint8_t* data, size_t size, SDecodedImage& image)
{
    if (size < 6 || std::memcmp(data, "RAW4", 4) != 0)
        return false;
    image.width = data[4];
    image.height = data[5];
    image.pixels.assign(data + 6, data + size);
    return true;
}

class LumoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::CRandom::GetInstance().Seed(20261214);
        library.SetImageDecoder(&DecodeRaw);
        library.InitDevice(&device);
        file = std::make_unique<CLumoFile>(&library);
    }
    void TearDown() override
    {
        emitters.clear();
        file.reset();
        library.DoneDevice();
    }

    // A template of one layer and a running instance of it.
    ILumoParticleEmitter* Make(const SLayerDesc& layer, std::unique_ptr<SEmitterDesc> desc = nullptr)
    {
        if (!desc)
            desc = MakeEmitterDesc(nullptr);
        desc->name = Engine::CString("e") + Engine::CString(std::to_string(file->GetNumEmitters()).c_str());
        desc->layers.clear();
        desc->layers.push_back(CopyLayer(layer));
        const Engine::CString name = desc->name;
        AddEmitter(*file, std::move(desc));
        emitters.emplace_back(file->CreateEmitter(name));
        return emitters.back().get();
    }

    static SLayerDesc CopyLayer(const SLayerDesc& from) { return SLayerDesc(static_cast<const SLayerFields&>(from)); }

    // A layer emitting `rate` particles per second that live `life` curve units.
    static SLayerDesc RateLayer(float rate, float life = 50)
    {
        SLayerDesc layer = MakeLayerDesc();
        layer.curves[LC_Rate] = SCurve::Constant(rate);
        layer.curves[LC_Life] = SCurve::Constant(life);
        return layer;
    }

    CRecordingDevice device;
    CLumoParticleLibrary library{512};
    std::unique_ptr<CLumoFile> file;
    std::vector<std::unique_ptr<ILumoParticleEmitter>> emitters;
};

} // namespace LumoTest
