// The particle effect file of the screens and the board.
#include "engine/resources/ParticleImages.h"
#include "particles/DemoEffects.h"
#include "particles/LumoBuild.h"
#include "tools/mkdemo/Build.h"

namespace Demo {

void BuildEffects(CContent& content)
{
    const std::string name = "lumo/game.elumo";
    if (content.Omitted(name))
        return;
    LumoParticles::CLumoParticleLibrary library;
    LumoParticles::CLumoFile file(&library);
    LumoParticles::BuildDemoEffects(file, &Engine::Resources::EncodeParticleImage);
    content.AddFile(name, LumoParticles::SaveLumoFile(file));
}

} // namespace Demo
