/*
 * Computes a float from one-dimensional noise and the object's own parameters, and stores those
 * parameters in a chunk. Evaluation goes through NoiseAt, which reads the fields directly, so a
 * changed or loaded parameter counts from the next call.
 */
#include "engine/scene/NoiseFloatControl.h"

#include "engine/scene/SceneFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/reflection/Noise.h"

namespace Engine {
namespace Scene {

namespace {

constexpr uint32_t kNoiseChunkId = 0x01CE;
constexpr uint32_t kNoiseChunkVersion = 0x102;

} // namespace

CNoiseFloatControl::CNoiseFloatControl(IAnimatableTarget*)
{
    // The controller is its own target, which must be set before the property pairs are rebuilt
    // from it.
    SetTargetValue(Reflection::CValue(this));
    RebuildProperties();
    // Builds the noise tables now rather than in the middle of an evaluation.
    (void)NoiseAt(0.0);
}

CString CNoiseFloatControl::GetName() const
{
    return CString("NoiseFloatControl");
}

bool CNoiseFloatControl::IsConstant() const
{
    return false;
}

SKeyRange CNoiseFloatControl::GetKeyRange(int) const
{
    return SKeyRange{kTimeNone, kTimeUnboundedEnd};
}

float CNoiseFloatControl::NoiseAt(double time) const
{
    // The sum is formed in double and narrowed last; the defaults at time 2.5 sample 1002.5.
    float noise = Geometry::Noise1D(float(time * double(m_frequency) + double(m_phase)));
    // Added before scaling, so a strength of 10 raises the result by 5.
    if (m_bPositive)
        noise += 0.5f;
    noise *= m_strength;
    // The weight rises smoothly from 0 to 1, and halfway it is 0.25 * 2 = 0.5. The offset is not
    // faded, and times before 0 get the full noise.
    if (m_fadeInTime != 0.0f && time >= 0.0 && time < double(m_fadeInTime)) {
        const double u = time / double(m_fadeInTime);
        return float(double(m_offset) + u * u * (3.0 - 2.0 * u) * double(noise));
    }
    return m_offset + noise;
}

void CNoiseFloatControl::GetOwnValue(double time, Reflection::CValue& out)
{
    out = Reflection::CValue(NoiseAt(time));
}

void CNoiseFloatControl::SerializeNoise(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.BeginChunk(kNoiseChunkId, kNoiseChunkVersion);
        // The order is the file layout and must match the reading loop below.
        for (float value : {m_phase, m_frequency, m_strength, m_fadeInTime, m_reserved})
            archive.WriteFloat(value);
        archive.WriteByteBool(m_bPositive);
        archive.WriteFloat(m_offset);
        archive.EndChunk();
        return;
    }
    const CArchive::SChunkHeader header = archive.ReadChunkHeader();
    // Checked before any field is overwritten.
    if (header.id != kNoiseChunkId)
        throw CException(FormatString("CNoiseFloatControl::SerializeNoise : FAILED : chunk 0x%x is not a noise chunk",
                                      unsigned(header.id)));
    for (float* value : {&m_phase, &m_frequency, &m_strength, &m_fadeInTime, &m_reserved})
        *value = archive.ReadFloat();
    m_bPositive = archive.ReadByte() != 0;
    // Older chunks end before the offset, so m_offset keeps its current value.
    if (header.version > 0x101)
        m_offset = archive.ReadFloat();
}

bool CNoiseFloatControl::Serialize(CArchive& archive, int version)
{
    if (!CController::Serialize(archive, version))
        return false;
    SerializeNoise(archive);
    return true;
}

} // namespace Scene
} // namespace Engine
