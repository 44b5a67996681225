/*
 * Holds the factory methods that do more than forward one call: they edit a mesh's modifier list,
 * write to the log and detach objects from their group or layer.
 */
#include "sdk/place/PlainFactory.h"

#include "engine/core/Log.h"
#include "sdk/place/SplineShape.h"

#include <algorithm>

namespace PlaceSDK {

void CPlainPlaceFileFactory::AddMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier)
{
    mesh->m_modifiers.push_back(modifier);
}

void CPlainPlaceFileFactory::RemoveMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier)
{
    // Erases the first match and leaves the modifier itself alive; one that is not listed changes
    // nothing.
    auto it = std::find(mesh->m_modifiers.begin(), mesh->m_modifiers.end(), modifier);
    if (it != mesh->m_modifiers.end())
        mesh->m_modifiers.erase(it);
}

void CPlainPlaceFileFactory::Log(const char* text)
{
    // The text goes in as an argument, so percent signs in it are not taken for formats.
    Engine::CLog::GetInstance().WriteLine("%s", text ? text : "");
}

void CPlainPlaceFileFactory::RemoveFromGroup(CPlaceObject* object)
{
    if (object->m_pParent)
        object->m_pParent->RemoveChild(object);
}

void CPlainPlaceFileFactory::RemoveFromLayer(CPlaceObject* object)
{
    if (CPlaceLayer* layer = object->GetTopLayer())
        layer->RemoveObject(object);
}

CPlaceSplineShape* CPlainPlaceFileFactory::CreateSplineShape()
{
    return new CPlaceSplineShape;
}

} // namespace PlaceSDK
