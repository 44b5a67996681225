// Creates controls from place objects: the class by the name the object
// stores, through the reflection registry, at the object's rectangle, with
// its id, text and style properties. A layer becomes a dialog (its first
// object) with every further object as a child.
#pragma once

#include "engine/core/RefPtr.h"

namespace Engine {
class CLocaleManager;
namespace Graphics::PlaceFile {
class CPlaceLayer;
class CPlaceObject;
} // namespace Graphics::PlaceFile
} // namespace Engine

namespace Engine::Controls {

class CBaseControl;
class CControlsManager;

class CControlsBuilder
{
public:
    explicit CControlsBuilder(CControlsManager* manager) : m_manager(manager) {}

    CControlsManager* GetControlsManager() const { return m_manager; }
    // Controls built afterwards resolve "text_id" through it.
    void SetLocaleManager(const CLocaleManager* locale) { m_locale = locale; }

    // Throws when the class is not a registered control class, when
    // "text_id" cannot be resolved, or when the class cannot be created.
    ref_ptr<CBaseControl> CreateControlFromPlaceObject(Graphics::PlaceFile::CPlaceObject* place,
                                                       Graphics::PlaceFile::CPlaceObject* origin, CBaseControl* parent);
    // The dialog, or null for an empty layer. An object with a "clone"
    // count makes that many children, their ids (but 0) counting up from
    // its own; more than 1024 clones, or ids past the largest, are refused.
    // A failure on a later object closes the dialog made so far before the
    // exception passes on.
    ref_ptr<CBaseControl> CreateControlsFromLayer(const Graphics::PlaceFile::CPlaceLayer& layer, CBaseControl* parent,
                                                  Graphics::PlaceFile::CPlaceObject* origin = nullptr);

    ref_ptr<CBaseControl> CreateControlsFromLayer(const Graphics::PlaceFile::CPlaceLayer* layer, CBaseControl* parent,
                                                  Graphics::PlaceFile::CPlaceObject* origin = nullptr)
    {
        return layer ? CreateControlsFromLayer(*layer, parent, origin) : nullptr;
    }

private:
    CControlsManager* m_manager;
    const CLocaleManager* m_locale = nullptr;
};

} // namespace Engine::Controls
