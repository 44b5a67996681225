/*
 * Turns the objects of a placed layer into live controls. The class name stored in an object is
 * looked up in the type registry, an instance is made through reflection, and the control then
 * sets itself up from the object in CreateFromPlace. The first object of a layer has to be built
 * first, because it is the parent of the others and the origin passed along with them. Problems
 * are reported as exceptions, and one raised after the first control exists closes that control on
 * its way out.
 */
#include "engine/controls/ControlsBuilder.h"

#include "engine/controls/BaseControl.h"
#include "engine/controls/DefaultStyleAttribute.h"
#include "engine/controls/Dialog.h"
#include "engine/controls/PlaceObjectSeam.h"
#include "engine/core/Exception.h"
#include "engine/core/LocaleManager.h"
#include "engine/reflection/CastValue.h"
#include "engine/reflection/Conversion.h"
#include "engine/reflection/TypeInfo.h"
#include "engine/reflection/TypeRegistry.h"

#include <cstring>

namespace Engine::Controls {

namespace {

// Each clone is a control the file spends no bytes on: its count is held to
// what a dialog could show.
constexpr int32_t kMaxClones = 1024;

// The clones of an object: its "clone" count (1 without one), refused past
// the limit.
int32_t CloneCount(const Graphics::PlaceFile::CPlaceObject* object)
{
    int32_t clones = 1;
    // The default of 1 stays when the property is missing. A null object also counts as one, so
    // the loop still reaches CreateControlFromPlaceObject, which throws for it. A count of zero or
    // less makes no control.
    if (object)
        Detail::FindPlaceInt(*object, "clone", clones);
    if (clones > kMaxClones)
        throw CException(FormatString("Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object "
                                      "'%s' asks for %d clones, at most %d are made",
                                      Detail::GetPlaceName(*object).c_str(), int(clones), int(kMaxClones)));
    return clones;
}

// A clone's id: the object's id (from the file) plus the clone's index,
// which must not run past the largest id.
int32_t CloneId(const Graphics::PlaceFile::CPlaceObject& object, int32_t id, int32_t index)
{
    // Added in 64 bits, since a 32-bit sum could overflow before the check. With id 2147483646,
    // index 1 still fits and index 2 is refused.
    const int64_t cloneId = int64_t(id) + index;
    if (cloneId > INT32_MAX)
        throw CException(FormatString("Controls::CControlsBuilder::CreateControlsFromLayer(...) : FAILED : object "
                                      "'%s' : clone %d of id %d would need an id past %d",
                                      Detail::GetPlaceName(object).c_str(), int(index), int(id), int(INT32_MAX)));
    return int32_t(cloneId);
}

} // namespace

ref_ptr<CBaseControl> CControlsBuilder::CreateControlFromPlaceObject(Graphics::PlaceFile::CPlaceObject* place,
                                                                     Graphics::PlaceFile::CPlaceObject* origin,
                                                                     CBaseControl* parent)
{
    if (!place)
        throw CException("Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : FAILED : no place object");
    CString name;
    Detail::FindPlaceString(*place, "class", name);
    // The stored name may carry a leading "class " of six characters, which is cut off before the
    // lookup: "class CFoo" is searched as "CFoo".
    if (name.GetLength() >= 6 && std::strncmp(name.c_str(), "class ", 6) == 0)
        name = name.Mid(6, name.GetLength() - 6);

    Reflection::CTypeRegistry& registry = Reflection::GetTypeRegistry();
    Reflection::CTypeInfo* type = registry.FindType(name.c_str());
    // The base class is checked before CreateInstance, so no object of an unrelated registered
    // type is ever constructed here.
    if (!type || !type->IsDerivedFrom(Reflection::GetType<CBaseControl>()))
        throw CException(FormatString("Class '%s' must be derived from Controls::CBaseControl", name.c_str()));

    int32_t id = 0;
    Detail::FindPlaceInt(*place, "id", id);
    CString text;
    CString textId;
    // A literal "text" replaces the looked-up one, but the lookup comes first: an object with both
    // properties still throws when no locale manager is set.
    if (Detail::FindPlaceString(*place, "text_id", textId)) {
        if (!m_locale)
            throw CException(FormatString("Controls::CControlsBuilder::CreateControlFromPlaceObject(...) : "
                                          "LocaleManager wasn't found (text_id = %s)",
                                          textId.c_str()));
        text = EncodeUTF8(m_locale->FindString(textId));
    }
    CString literal;
    if (Detail::FindPlaceString(*place, "text", literal))
        text = literal;

    const auto* attribute = type->GetCustomAttribute<CDefaultStyleAttribute>();
    const uint32_t style = attribute ? attribute->GetStyle() : 0;

    Reflection::CValue instance;
    type->CreateInstance(instance, {});
    // The value holds the concrete class, so it is converted to a CBaseControl pointer before the
    // cast.
    const Reflection::CValue asControl = Reflection::ConvertValue(Reflection::GetType<CBaseControl*>(), instance);
    ref_ptr<CBaseControl> control(Reflection::CastValue<CBaseControl*>(asControl));
    if (!control)
        throw CException(FormatString("Class '%s' must be derived from Controls::CBaseControl", name.c_str()));
    control->CreateFromPlace(m_manager, parent, place, origin, text.c_str(), style, id);
    return control;
}

ref_ptr<CBaseControl> CControlsBuilder::CreateControlsFromLayer(const Graphics::PlaceFile::CPlaceLayer& layer,
                                                                CBaseControl* parent,
                                                                Graphics::PlaceFile::CPlaceObject* origin)
{
    const int count = Detail::GetLayerObjectCount(layer);
    if (count == 0)
        return nullptr;
    Graphics::PlaceFile::CPlaceObject* first = Detail::GetLayerObject(layer, 0);
    // Stands outside the try block, because there is nothing to close when the first object itself
    // fails. A clone count on this object is not read.
    const ref_ptr<CBaseControl> dialog = CreateControlFromPlaceObject(first, origin, parent);
    try {
        for (int i = 1; i < count; ++i) {
            Graphics::PlaceFile::CPlaceObject* object = Detail::GetLayerObject(layer, i);
            const int32_t clones = CloneCount(object);
            for (int32_t k = 0; k < clones; ++k) {
                const ref_ptr<CBaseControl> control = CreateControlFromPlaceObject(object, first, dialog.get_raw());
                // Every clone is created with the object's own id and the later ones are
                // renumbered: id 100 with three clones gives 100, 101 and 102. Id 0 is left as 0
                // on all of them.
                if (k > 0 && control->GetID() != 0)
                    control->SetID(CloneId(*object, control->GetID(), k));
            }
        }
        // Called after the loop, so the children already exist, and inside the try block, so a
        // throw from it closes the dialog too.
        if (auto* asDialog = dynamic_cast<CDialog*>(dialog.get_raw()))
            asDialog->OnInitDialog();
    } catch (...) {
        // Nothing else references the half-built dialog: it must not stay
        // in the tree.
        dialog->Close();
        throw;
    }
    return dialog;
}

} // namespace Engine::Controls
