// Writes the seeds of the lumo target (run by hand: make_lumo_seeds
// fuzz/corpus/lumo): small files that reach each part of the format, the
// demo effects, and damaged copies.
#include "engine/resources/ParticleImages.h"
#include "particles/DemoEffects.h"
#include "particles/LumoBuild.h"

#include <fstream>
#include <string>

using namespace LumoParticles;

namespace {

// The folder must exist already, since opening the stream creates the file but not its directory.
void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Builds a file with one emitter of one layer in memory and returns its saved bytes. Each switch
// adds one part of the format, which keeps the seeds small and lets each reach a different part of
// the reader.
std::vector<uint8_t> Small(CLumoParticleLibrary& library, bool mesh, bool sub, bool is3D)
{
    CLumoFile file(&library);
    if (mesh) {
        SMeshSection& ase = file.GetMeshSection();
        auto object = std::make_unique<SGeomObject>();
        object->id = 1;
        // One triangle: three corners of x, y, z. The texture channel below has three u, v pairs
        // and a face list of its own.
        object->vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        object->faces = {0, 1, 2};
        object->channels.resize(1);
        object->channels[0].uv = {0, 0, 1, 0, 0, 1};
        object->channels[0].faces = {0, 1, 2};
        ase.objects.push_back(std::move(object));
        auto material = std::make_unique<SMaterial>();
        material->hasMap1 = 1;
        ase.materials.push_back(std::move(material));
        auto m = std::make_unique<SMesh>();
        m->id = 2;
        // Must equal the id of the object above; this is how the mesh names its geometry.
        m->objectId = 1;
        ase.meshes.push_back(std::move(m));
    }
    auto desc = MakeEmitterDesc("e");
    desc->is3D = is3D;
    SLayerDesc layer = MakeLayerDesc();
    layer.curves[LC_Rate] = SCurve::Constant(30);
    layer.curves[LC_Speed] = SCurve::Constant(50);
    layer.curves[LC_Noise] = SCurve::Constant(20);
    layer.curves[LC_OrbitSpin] = SCurve::Constant(2);
    layer.angles[1] = is3D ? 0.5f : 0;
    if (mesh)
        layer.meshChoices.push_back({2, 1, 1, 1, nullptr});
    // The layer has to be in desc before the sub-emitter is added, because AddSubEmitter works on
    // desc->layers[0]; the local layer is moved from after this.
    desc->layers.push_back(std::move(layer));
    if (sub) {
        auto child = MakeEmitterDesc(nullptr);
        child->subStart = 1;
        SLayerDesc burst = MakeLayerDesc();
        // Assigned rather than or-ed in, so the burst flag replaces whatever flags MakeLayerDesc
        // set.
        burst.flags = LF_Burst;
        burst.burstCount = 3;
        child->layers.push_back(std::move(burst));
        AddSubEmitter(file, desc->layers[0], std::move(child));
    }
    // Comes last because it gives desc away, and the steps above still need it.
    AddEmitter(file, std::move(desc));
    return SaveLumoFile(file);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : ".";
    CLumoParticleLibrary library;
    Write(dir + "/plain.lumo", Small(library, false, false, false));
    Write(dir + "/mesh_3d.lumo", Small(library, true, false, true));
    // Kept in a variable because the two damaged copies below are made from the same bytes.
    const std::vector<uint8_t> sub = Small(library, false, true, false);
    Write(dir + "/sub_emitter.lumo", sub);
    // The first half only, rounded down for an odd size, so the data ends before the file is
    // complete.
    std::vector<uint8_t> cut(sub.begin(), sub.begin() + long(sub.size() / 2));
    Write(dir + "/cut.lumo", cut);
    std::vector<uint8_t> longer = sub;
    // A complete file followed by one spare byte, for input that goes on after the last record.
    longer.push_back(0);
    Write(dir + "/trailing.lumo", longer);
    CLumoFile demo(&library);
    BuildDemoEffects(demo, &Engine::Resources::EncodeParticleImage);
    Write(dir + "/demo.lumo", SaveLumoFile(demo));
    return 0;
}
