/*
 * Loads scene documents and gives their layers and objects engine counterparts. The document
 * library's reader makes each part through the factory, and a callback then binds the sprite
 * library and hands every drawable sprite object an instance of its own. Effect names go through
 * CLumoLibrary, which loads particle files if the place file was given a source for them. The
 * CPlaceFile destructor takes scene, layers, effect records and sprite files down in a fixed
 * order, because they refer to one another. The managers share files by path and count the loads,
 * so each load has to be released once.
 */
#include "engine/resources/PlaceFile.h"

#include "engine/core/Archive.h"
#include "engine/core/Exception.h"
#include "engine/core/File.h"
#include "engine/core/Log.h"
#include "engine/graphics/AnimSprite.h"
#include "engine/graphics/Graphics.h"
#include "engine/resources/SprFile.h"
#include "engine/scene/ReferenceTarget.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/PlaceFile.h"
#include "sdk/place/SplineShape.h"

#include <algorithm>
#include <memory>

namespace Engine::Graphics {

namespace PlaceFile {

// --- effect references ---------------------------------------------------------------------------

CLumoFile::~CLumoFile() = default;

// The cast relies on file records coming from CLumoLibrary::CreateFile. The emitter stays null
// when there is no record, when the record has no particle file, or when that file has no emitter
// of this name.
CLumoEmitter::CLumoEmitter(PlaceSDK::CLumoFile* file, const CString& name) : PlaceSDK::CLumoEmitter(file, name)
{
    auto* engineFile = static_cast<CLumoFile*>(file);
    if (engineFile && engineFile->m_particleFile)
        m_particleEmitter = engineFile->m_particleFile->CreateEffect(name);
}

CLumoEmitter::~CLumoEmitter() = default;

CLumoLibrary::~CLumoLibrary() = default;

PlaceSDK::CLumoFile* CLumoLibrary::CreateFile(const CString& name)
{
    // LoadFile below may throw, so the record stays in a unique_ptr until it is handed to the
    // caller.
    std::unique_ptr<CLumoFile> file(new CLumoFile(this, name));
    IPlaceEffectFiles* particles = m_file->GetParticleFiles();
    if (!particles) {
        // The record is still returned, with a null m_particleFile, so emitters made from it
        // simply have no running effect.
        CLog::GetInstance().WriteLine("CPlaceFile : no particle system, the effects of '%s' are skipped", name.c_str());
        return file.release();
    }
    file->m_particleFile = particles->LoadFile(name);
    return file.release();
}

// --- factory -------------------------------------------------------------------------------------

template <class TDoc, class TEngine> TDoc* CPlaceSDKFileFactory::Make(PlaceSDK::CPlaceDoc* document)
{
    // The pointer to the engine object is not kept here. Its constructor receives the document
    // object and has to make the link itself, since DestroyObject later finds the engine half
    // through CPlaceObject::Of.
    auto* object = new TDoc(document);
    try {
        new TEngine(m_file, object);
    } catch (...) {
        // When the engine half cannot be made, the document half has not been returned to anyone
        // yet, so it must be freed here.
        delete object;
        throw;
    }
    return object;
}

void CPlaceSDKFileFactory::AddMeshModifier(PlaceSDK::CPlaceMeshObject* mesh, PlaceSDK::CPlaceBaseMeshModifier* modifier)
{
    mesh->m_modifiers.push_back(modifier);
}

void CPlaceSDKFileFactory::RemoveMeshModifier(PlaceSDK::CPlaceMeshObject* mesh,
                                              PlaceSDK::CPlaceBaseMeshModifier* modifier)
{
    // A modifier that is not in the list is ignored. Only the pointer is taken out; the modifier
    // itself is not deleted.
    auto it = std::find(mesh->m_modifiers.begin(), mesh->m_modifiers.end(), modifier);
    if (it != mesh->m_modifiers.end())
        mesh->m_modifiers.erase(it);
}

PlaceSDK::CPlaceLayer* CPlaceSDKFileFactory::CreateLayer(PlaceSDK::CPlaceDoc* document)
{
    auto* layer = new PlaceSDK::CPlaceLayer(document);
    // For layers the link to the engine half is set here in userData, not by the shared Make path
    // that the objects use.
    layer->userData = new CPlaceLayer(m_file, layer);
    return layer;
}

void CPlaceSDKFileFactory::DestroyLayer(PlaceSDK::CPlaceLayer* layer)
{
    // The engine layer was built on the document layer, so it goes first, while that layer still
    // exists.
    delete CPlaceLayer::Of(layer);
    delete layer;
}

void CPlaceSDKFileFactory::DestroyObject(PlaceSDK::CPlaceObject* object)
{
    // The engine object lets go of the document object first; a group's
    // children then go with the document group, each the same way.
    delete CPlaceObject::Of(object);
    delete object;
}

void CPlaceSDKFileFactory::AddLayer(PlaceSDK::CPlaceDoc* document, PlaceSDK::CPlaceLayer* layer)
{
    document->AddLayer(layer);
}

PlaceSDK::CPlaceSpriteObject* CPlaceSDKFileFactory::CreateSpriteObject(PlaceSDK::CPlaceDoc* document)
{
    // Sprite objects are the one object kind whose document half is also an engine class; the
    // others use the library's own types.
    return Make<CPlaceSDKSpriteObject, CPlaceSpriteObject>(document);
}

PlaceSDK::CPlaceSplineObject* CPlaceSDKFileFactory::CreateSplineObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceSplineObject, CPlaceSplineObject>(document);
}

PlaceSDK::CPlaceGroupObject* CPlaceSDKFileFactory::CreateGroupObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceGroupObject, CPlaceGroupObject>(document);
}

PlaceSDK::CPlacePointObject* CPlaceSDKFileFactory::CreatePointObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlacePointObject, CPlacePointObject>(document);
}

PlaceSDK::CPlaceCameraObject* CPlaceSDKFileFactory::CreateCameraObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceCameraObject, CPlaceCameraObject>(document);
}

PlaceSDK::CPlaceLumoObject* CPlaceSDKFileFactory::CreateLumoObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceLumoObject, CPlaceLumoObject>(document);
}

PlaceSDK::CPlaceMeshObject* CPlaceSDKFileFactory::CreateMeshObject(PlaceSDK::CPlaceDoc* document)
{
    return Make<PlaceSDK::CPlaceMeshObject, CPlaceMeshObject>(document);
}

void CPlaceSDKFileFactory::Log(const char* text)
{
    // The text is passed as an argument and not as the format, so a percent sign in it is printed
    // as it stands. A null text gives an empty line.
    CLog::GetInstance().WriteLine("%s", text ? text : "");
}

void CPlaceSDKFileFactory::AddToGroup(PlaceSDK::CPlaceGroupObject* group, PlaceSDK::CPlaceObject* object)
{
    group->AddChild(object);
}

void CPlaceSDKFileFactory::AddToLayer(PlaceSDK::CPlaceLayer* layer, PlaceSDK::CPlaceObject* object)
{
    layer->AddObject(object);
}

void CPlaceSDKFileFactory::RemoveFromGroup(PlaceSDK::CPlaceObject* object)
{
    // An object outside any group has no parent and is left alone.
    if (object->m_pParent)
        object->m_pParent->RemoveChild(object);
}

void CPlaceSDKFileFactory::RemoveFromLayer(PlaceSDK::CPlaceObject* object)
{
    if (PlaceSDK::CPlaceLayer* layer = object->GetTopLayer())
        layer->RemoveObject(object);
}

PlaceSDK::CPlaceRect* CPlaceSDKFileFactory::CreateRect()
{
    return new PlaceSDK::CPlaceRect;
}

PlaceSDK::CLumoEmitter* CPlaceSDKFileFactory::CreateEmitter(PlaceSDK::CLumoFile* file, const CString& name)
{
    return new CLumoEmitter(file, name);
}

PlaceSDK::CPlaceSplineShape* CPlaceSDKFileFactory::CreateSplineShape()
{
    return new PlaceSDK::CPlaceSplineShape;
}

// --- file ----------------------------------------------------------------------------------------

CPlaceFile::CPlaceFile(CGraphics* graphics, const CString& path, ref_ptr<IPlaceEffectFiles> effects)
    : m_name(NormalizeFileName(path)), m_effects(this), m_factory(this), m_document(&m_factory, nullptr, &m_effects),
      m_spriteLib(&m_document, graphics), m_path(path), m_root(new Scene::CReferenceTarget), m_scene(new Scene::CScene),
      m_particleFiles(std::move(effects)), m_graphics(graphics)
{
    m_document.m_user = this;
    m_document.userData = this;
    m_root->AddReference(Scene::CReferenceTarget::Ptr(m_scene.get_raw()), 0);
}

CPlaceFile::~CPlaceFile()
{
    if (m_scene) {
        // The graph is unlinked whole while every part of it is still in
        // reach: curve lists and the curves in them (a controller easing
        // another) are linked both ways, and would keep one another alive.
        // Dropping the root's link first would release the members, which
        // let go of their property controllers, before the walk reaches the
        // curves those hold.
        Scene::ReleaseSceneGraph(m_scene.get_raw());
        m_root->DropAllReferences();
    }
    m_scene = nullptr;
    m_root = nullptr;
    DeleteLayers();
    // The effect records reach the document's objects: they go while it is
    // still whole.
    while (!m_effects.m_files.empty())
        m_effects.RemoveFirstFile();
    // Cleared after the layers, whose sprite objects were given instances made from these files.
    m_spriteLib.m_files.clear();
}

void CPlaceFile::DeleteLayers()
{
    // Layers go from the back, so the indexes of the rest do not shift: with three layers the
    // calls remove 2, 1 and 0. The loop ends only because RemoveLayer lowers the count.
    while (m_document.GetLayerCount() > 0)
        m_document.RemoveLayer(m_document.GetLayerCount() - 1);
}

Scene::CScene* CPlaceFile::GetScene() const
{
    return m_scene.get_raw();
}

void CPlaceFile::Load(CArchive& ar, bool delayed)
{
    DeleteLayers();
    // Binding is handed over as a callback because it has to happen inside the read, before the
    // reader sets the scene to its start time. The lambda holds a bare this, which is enough for a
    // call made during Load.
    PlaceSDK::ReadPlaceFile(ar, m_document, *m_scene, m_path.c_str(), [this, delayed] { BindSprites(delayed); });
}

void CPlaceFile::BindSprites(bool delayed)
{
    if (m_bound)
        return;
    // This must come before the walk, which needs the m_animSprite of each library sprite and the
    // m_sprFile of its file.
    m_spriteLib.BindSpriteFiles(delayed);
    PlaceSDK::CPlaceObjectIterator it(&m_document);
    // Without descending, sprites nested in groups would get no instance of their own.
    it.m_descend = true;
    while (it.Next()) {
        PlaceSDK::CPlaceObject* object = it.Current();
        if (object->GetKind() != PlaceSDK::kKindSprite)
            continue;
        auto* doc = static_cast<PlaceSDK::CPlaceSpriteObject*>(object);
        auto* engine = static_cast<CPlaceSpriteObject*>(CPlaceObject::Of(object));
        auto* sprite = static_cast<SprFile::CSprSDKSprite*>(doc->GetSprite());
        // Objects without an engine half, a library sprite or a bound instance are passed over,
        // and the walk goes on with the next one.
        if (!engine || !sprite || !sprite->m_animSprite)
            continue;
        auto* file = static_cast<SprFile::CSprSDKSpriteFile*>(sprite->m_file);
        CSprFile::CSpriteEntry* entry = file && file->m_sprFile ? file->m_sprFile->FindSprite(sprite->m_name) : nullptr;
        if (!entry)
            continue;
        // Read before the new instance is attached, so the value is the document's own even if
        // attaching changes it.
        const int32_t frame = doc->m_frame;
        // The library sprite's m_animSprite is shared, so it is not used here. With separate
        // instances, two objects that name the same sprite can stand on different frames, say 0
        // and 5.
        CAnimSprite* instance = file->m_sprFile->CreateAnimSprite(entry);
        engine->SetAnimSprite(instance);
        instance->SetFrameClamped(frame);
    }
    // Set last: if binding or the walk throws, the file still counts as unbound and a later call
    // starts over.
    m_bound = true;
}

CPlaceLayer* CPlaceFile::FindLayer(const char* name) const
{
    // The lowest index wins: with layers "Main" and "main" in that order, the text "MAIN" finds
    // the first.
    for (int i = 0; i < m_document.GetLayerCount(); ++i) {
        PlaceSDK::CPlaceLayer* layer = m_document.GetLayer(i);
        if (layer->m_name.CompareNoCase(name) == 0)
            return CPlaceLayer::Of(layer);
    }
    return nullptr;
}

CPlaceLayer* CPlaceFile::GetLayer(const char* name) const
{
    CPlaceLayer* layer = FindLayer(name);
    // A null name is put into the message as empty text, since a null pointer must not reach %s.
    if (!layer)
        throw CException(FormatString("Can't find layer '%s' in place file '%s'", name ? name : "", m_name.c_str()));
    return layer;
}

} // namespace PlaceFile

// --- managers ------------------------------------------------------------------------------------

ref_ptr<PlaceFile::CPlaceFile> CPlaceFileManager::LoadPlaceFile(const CString& path, bool delayed)
{
    // On a hit the delayed flag is ignored: a file first loaded with false serves a later request
    // with true as it is. Adding it again counts this load, which needs its own release.
    if (ref_ptr<PlaceFile::CPlaceFile> found = FindObject(path)) {
        AddObject(found);
        return found;
    }
    CFile file;
    if (!file.Open(path))
        throw CException(FormatString("Unable to open .place file '%s'", path.c_str()));
    // The maker is called once per new place file. It is tested first because calling an empty
    // std::function throws; the null passed instead makes CLumoLibrary skip the effects.
    ref_ptr<PlaceFile::CPlaceFile> place(
        new PlaceFile::CPlaceFile(m_graphics, path, m_effects ? m_effects() : ref_ptr<PlaceFile::IPlaceEffectFiles>()));
    {
        CArchive ar(file, false);
        place->Load(ar, delayed);
    }
    AddObject(place);
    return place;
}

ref_ptr<IDelayedLoader> CPlaceFileManager::CreateDelayedLoader()
{
    return ref_ptr<IDelayedLoader>(new CPlaceFileDelayedLoader);
}

ref_ptr<PlaceFile::CPlaceFile> CPlaceFileLocalManager::Load(const CString& path, bool delayed)
{
    // A null renderer and a renderer without a manager end in the same exception.
    CPlaceFileManager* manager = m_graphics ? m_graphics->GetPlaceFileManager() : nullptr;
    if (!manager)
        throw CException("CPlaceFileLocalManager : FAILED : the renderer has no place-file manager");
    ref_ptr<PlaceFile::CPlaceFile> place = manager->LoadPlaceFile(path, delayed);
    // A failed load throws before this line, so the list holds only loads that the manager has
    // counted.
    Add(place.get_raw());
    return place;
}

ref_ptr<PlaceFile::CPlaceFile> CPlaceFileLocalManager::LoadPlaceFile(const CString& path)
{
    return Load(path, true);
}

ref_ptr<PlaceFile::CPlaceFile> CPlaceFileLocalManager::GetPlaceFile(const CString& path)
{
    return Load(path, false);
}

void CPlaceFileLocalManager::SetSpritesBuffered(bool buffered)
{
    // This reaches the files loaded so far; later loads are not touched. The files are shared, so
    // other owners of the same place file see the change too.
    for (const auto& place : m_loads)
        place->GetSpriteLib().GetLocalManager().SetBufferedFlags(buffered);
}

void CPlaceFileLocalManager::ReleaseAll()
{
    CPlaceFileManager* manager = m_graphics ? m_graphics->GetPlaceFileManager() : nullptr;
    std::vector<ref_ptr<PlaceFile::CPlaceFile>> loads;
    // The list is moved out first, so the members are already empty while files are being
    // released, and a nested or repeated call finds nothing to give back twice. The moved
    // references keep each file alive until its ReleaseObject has returned. Without a manager they
    // are simply dropped.
    loads.swap(m_loads);
    m_distinct.clear();
    if (manager)
        for (const auto& place : loads)
            manager->ReleaseObject(place.get_raw());
}

void InstallPlaceFileManager(CGraphics& graphics)
{
    // One object fills both parameters, and the renderer must hold a reference of its own, because
    // this one ends on return.
    ref_ptr<CPlaceFileManager> manager(new CPlaceFileManager(&graphics));
    graphics.SetPlaceFileManager(manager.get_raw(), manager.get_raw());
}

} // namespace Engine::Graphics
