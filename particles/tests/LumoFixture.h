// A library over a recording device and one file built in code, for the
// particle tests.
#pragma once

#include "engine/core/Random.h"
#include "particles/LumoBuild.h"
#include "particles/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace LumoTest {

using namespace LumoParticles;

class LumoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Engine::CRandom::GetInstance().Seed(20261214);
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

    static SLayerDesc CopyLayer(const SLayerDesc& from)
    {
        SLayerDesc to;
        to.hasShape = from.hasShape;
        to.shapeId = from.shapeId;
        to.shape = from.shape;
        to.additive = from.additive;
        to.rotationMode = from.rotationMode;
        to.initialRotation = from.initialRotation;
        to.flipU = from.flipU;
        to.flipV = from.flipV;
        to.flags = from.flags;
        to.color = from.color;
        for (int i = 0; i < LC_Count; ++i)
            to.curves[i] = from.curves[i];
        to.attachment = from.attachment;
        to.olderOnTop = from.olderOnTop;
        to.orientationMode = from.orientationMode;
        to.meshChoices = from.meshChoices;
        for (int i = 0; i < 3; ++i)
            to.angles[i] = from.angles[i];
        to.sourceAlpha = from.sourceAlpha;
        to.burstCount = from.burstCount;
        to.pivot[0] = from.pivot[0];
        to.pivot[1] = from.pivot[1];
        return to;
    }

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
