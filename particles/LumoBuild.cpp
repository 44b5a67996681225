/*
 * Small helpers that create curve, emitter and layer descriptions with neutral values, hand
 * finished ones to a file, and serialize that file to bytes. A caller makes a description, changes
 * it, and passes it to an Add function, which takes ownership; the returned pointer or reference
 * is only a view of what the file or layer now owns.
 */
#include "particles/LumoBuild.h"

#include "engine/core/Archive.h"
#include "engine/core/MemoryFile.h"

namespace LumoParticles {

// Keys are kept in the order given and are not sorted, so callers list them by rising time.
SCurve MakeCurve(std::initializer_list<std::pair<float, float>> keys, bool smooth)
{
    SCurve curve;
    for (const auto& key : keys) {
        SCurveKey k;
        k.time = key.first;
        k.value = key.second;
        curve.keys.push_back(k);
    }
    curve.smooth = smooth;
    curve.smoothWord = smooth ? 1 : 0;
    return curve;
}

SColorCurve MakeColorCurve(std::initializer_list<SColorKey> keys)
{
    SColorCurve curve;
    curve.keys.assign(keys.begin(), keys.end());
    return curve;
}

std::unique_ptr<SEmitterDesc> MakeEmitterDesc(const char* name)
{
    auto desc = std::make_unique<SEmitterDesc>();
    if (name)
        desc->name = name;
    for (int i = 0; i < EC_Count; ++i)
        desc->curves[i] = SCurve::Constant(1);
    // Runs after the loop that sets every curve to 1, because angles, sizes and the tint amount
    // are neutral at 0, not at 1.
    for (EEmitterCurve c : {EC_Direction, EC_Spread, EC_ShapeAngle, EC_ShapeSize, EC_TintAmount})
        desc->curves[c] = SCurve::Constant(0);
    return desc;
}

SLayerDesc MakeLayerDesc()
{
    SLayerDesc layer;
    for (int i = 0; i < LC_Count; ++i)
        layer.curves[i] = SCurve::Constant(0);
    for (ELayerCurve c : {LC_SizeOL, LC_NoiseOL, LC_SpeedOL, LC_SpinOL, LC_WeightOL, LC_WindOL, LC_VisibilityOL,
                          LC_ReservedOL, LC_OrbitSpinOL, LC_OrbitPullOL, LC_MeshSpinOL, LC_Size, LC_Visibility})
        layer.curves[c] = SCurve::Constant(1);
    layer.curves[LC_Life] = SCurve::Constant(50);
    SColorKey white;
    white.rgba[0] = white.rgba[1] = white.rgba[2] = white.rgba[3] = 1;
    // Gives the layer one opaque white key, so its colour is defined even when a caller sets none.
    layer.color.keys.push_back(white);
    return layer;
}

CLumoParticleEmitter* AddEmitter(CLumoFile& file, std::unique_ptr<SEmitterDesc> desc)
{
    file.GetTemplates().push_back(
        std::make_unique<CLumoParticleEmitter>(file.GetLibrary(), &file, std::move(desc), nullptr));
    return file.GetTemplates().back().get();
}

CLumoParticleEmitter* AddSubEmitter(CLumoFile& file, SLayerDesc& layer, std::unique_ptr<SEmitterDesc> desc)
{
    // The emitter receives the layer's address, so the layer must stay where it is from here on.
    layer.subTemplates.push_back(
        std::make_unique<CLumoParticleEmitter>(file.GetLibrary(), &file, std::move(desc), &layer));
    return layer.subTemplates.back().get();
}

SShape& AddShape(CLumoFile& file, uint32_t id, const char* name, std::vector<std::vector<uint8_t>> frames,
                 float halfWidth, float halfHeight, float fps)
{
    auto shape = std::make_unique<SShape>();
    shape->id = id;
    shape->name = name;
    shape->fps = fps;
    for (auto& bytes : frames) {
        SShapeFrame frame;
        frame.bytes = std::move(bytes);
        frame.halfWidth = halfWidth;
        frame.halfHeight = halfHeight;
        shape->frames.push_back(std::move(frame));
    }
    file.GetShapes().push_back(std::move(shape));
    return *file.GetShapes().back();
}

std::vector<uint8_t> SaveLumoFile(CLumoFile& file)
{
    Engine::CMemoryFile memory;
    {
        // The inner scope ends the archive before the buffer is read, so nothing it does on
        // destruction can come too late for the copy.
        Engine::CArchive archive(memory, true);
        file.Serialize(archive);
    }
    const uint8_t* data = memory.GetBuffer();
    return std::vector<uint8_t>(data, data + memory.GetSize());
}

} // namespace LumoParticles
