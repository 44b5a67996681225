// Scene documents (.place) as the engine uses them: the document read
// through the document library's whole-file reader with an engine
// counterpart for every layer and object, its sprite library bound to
// drawable instances, its effect references bound to running particle
// emitters, and the renderer's name-keyed manager that loads each file once
// and shares it.
#pragma once

#include "engine/core/RefPtr.h"
#include "engine/core/String.h"
#include "engine/resources/LocalObjectManager.h"
#include "engine/resources/ObjectManager.h"
#include "engine/resources/PlaceEffects.h"
#include "engine/resources/PlaceObject.h"
#include "engine/resources/SprSDKSpriteLib.h"
#include "sdk/place/LumoLibrary.h"
#include "sdk/place/PlaceDoc.h"

namespace Engine {
class CArchive;
namespace Scene {
class CReferenceTarget;
class CScene;
} // namespace Scene
} // namespace Engine

namespace Engine::Graphics {

class CGraphics;
class CPlaceFileManager;

namespace PlaceFile {

class CPlaceFile;

// An effect file the document names, with the particle file loaded for it
// (none when there is no particle system).
class CLumoFile : public PlaceSDK::CLumoFile
{
public:
    using PlaceSDK::CLumoFile::CLumoFile;
    ~CLumoFile() override;
    ref_ptr<IPlaceEffectFile> m_particleFile;
};

// An emitter reference with the particle emitter made for it.
class CLumoEmitter : public PlaceSDK::CLumoEmitter
{
public:
    CLumoEmitter(PlaceSDK::CLumoFile* file, const CString& name);
    ~CLumoEmitter() override;
    ref_ptr<IPlaceEffect> m_particleEmitter;
    float m_engineValue = -1.0f;
    int32_t m_engineCount = 0;
};

class CLumoLibrary : public PlaceSDK::CLumoLibrary
{
public:
    explicit CLumoLibrary(CPlaceFile* file) : m_file(file) {}
    ~CLumoLibrary() override;
    // The file record; its particle file is loaded when the place file has
    // particle files, and skipped with a log line when it has none.
    PlaceSDK::CLumoFile* CreateFile(const CString& name) override;

private:
    CPlaceFile* m_file;
};

// Makes the engine counterpart of every document layer and object.
class CPlaceSDKFileFactory : public PlaceSDK::CPlaceFileFactory
{
public:
    explicit CPlaceSDKFileFactory(CPlaceFile* file) : m_file(file) {}

    void AddMeshModifier(PlaceSDK::CPlaceMeshObject* mesh, PlaceSDK::CPlaceBaseMeshModifier* modifier) override;
    void RemoveMeshModifier(PlaceSDK::CPlaceMeshObject* mesh, PlaceSDK::CPlaceBaseMeshModifier* modifier) override;
    PlaceSDK::CPlaceLayer* CreateLayer(PlaceSDK::CPlaceDoc* document) override;
    void DestroyLayer(PlaceSDK::CPlaceLayer* layer) override;
    void DestroyObject(PlaceSDK::CPlaceObject* object) override;
    void AddLayer(PlaceSDK::CPlaceDoc* document, PlaceSDK::CPlaceLayer* layer) override;
    PlaceSDK::CPlaceSpriteObject* CreateSpriteObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceSplineObject* CreateSplineObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceGroupObject* CreateGroupObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlacePointObject* CreatePointObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceCameraObject* CreateCameraObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceLumoObject* CreateLumoObject(PlaceSDK::CPlaceDoc* document) override;
    PlaceSDK::CPlaceMeshObject* CreateMeshObject(PlaceSDK::CPlaceDoc* document) override;
    void Log(const char* text) override;
    void AddToGroup(PlaceSDK::CPlaceGroupObject* group, PlaceSDK::CPlaceObject* object) override;
    void AddToLayer(PlaceSDK::CPlaceLayer* layer, PlaceSDK::CPlaceObject* object) override;
    void RemoveFromGroup(PlaceSDK::CPlaceObject* object) override;
    void RemoveFromLayer(PlaceSDK::CPlaceObject* object) override;
    PlaceSDK::CPlaceRect* CreateRect() override;
    PlaceSDK::CLumoEmitter* CreateEmitter(PlaceSDK::CLumoFile* file, const CString& name) override;
    PlaceSDK::CPlaceSplineShape* CreateSplineShape() override;

private:
    template <class TDoc, class TEngine> TDoc* Make(PlaceSDK::CPlaceDoc* document);

    CPlaceFile* m_file;
};

class CPlaceFile : public CReferenced
{
public:
    // The name is the path through NormalizeFileName: the manager's key.
    // Effect files load through the effect files when they are given.
    CPlaceFile(CGraphics* graphics, const CString& path, ref_ptr<IPlaceEffectFiles> effects = nullptr);
    ~CPlaceFile() override;

    // Reads the whole file through the document library's reader (document,
    // 20 skipped bytes, scene part under g_LoadingPlaceDoc, references, end
    // check), binds the sprites with the delayed flag and resets the scene
    // to its start time. Throws the readers' and the sprite files'
    // CExceptions; "Invalid or corrupted .place file '%s' (Position = %d,
    // Expected = %d)" when bytes are left or missing.
    void Load(CArchive& ar, bool delayed);
    // Binds the sprite library, then gives every drawn sprite object a
    // private instance at its document frame. Once.
    void BindSprites(bool delayed);
    bool IsBound() const { return m_bound; }

    // The first layer whose name equals the text ignoring case (a layer
    // without a name matches only a null text).
    CPlaceLayer* FindLayer(const char* name) const;
    // Throws CException "Can't find layer '%s' in place file '%s'".
    CPlaceLayer* GetLayer(const char* name) const;
    int GetLayerCount() const { return m_document.GetLayerCount(); }
    CPlaceLayer* GetLayerAt(int index) const { return CPlaceLayer::Of(m_document.GetLayer(index)); }

    const CString& GetName() const { return m_name; }
    const CString& GetPath() const { return m_path; }
    PlaceSDK::CPlaceDoc& GetDocument() { return m_document; }
    SprFile::CSprSDKSpriteLib& GetSpriteLib() { return m_spriteLib; }
    Scene::CScene* GetScene() const;
    IPlaceEffectFiles* GetParticleFiles() const { return m_particleFiles.get_raw(); }
    CGraphics* GetGraphics() const { return m_graphics; }

private:
    void DeleteLayers();

    // Members go in reverse: the particle files, the path, the sprite
    // library, the document, the factory and the effect library last (the
    // destructor first tears the scene and the layers down).
    CString m_name;
    CLumoLibrary m_effects;
    CPlaceSDKFileFactory m_factory;
    PlaceSDK::CPlaceDoc m_document;
    SprFile::CSprSDKSpriteLib m_spriteLib;
    CString m_path;
    ref_ptr<Scene::CReferenceTarget> m_root;
    ref_ptr<Scene::CScene> m_scene;
    ref_ptr<IPlaceEffectFiles> m_particleFiles;
    CGraphics* m_graphics;
    bool m_bound = false;
};

} // namespace PlaceFile

class CPlaceFileManager : public CReferenced, public CDelayedLoadingObjectManager<PlaceFile::CPlaceFile>
{
public:
    explicit CPlaceFileManager(CGraphics* graphics) : m_graphics(graphics) {}

    // The shared file of the path. A miss reads, binds and resets the file
    // before it enters the manager, so that a failure leaves the manager
    // unchanged. Throws CException "Unable to open .place file '%s'" or the
    // load's own error.
    ref_ptr<PlaceFile::CPlaceFile> LoadPlaceFile(const CString& path, bool delayed);

    ref_ptr<IDelayedLoader> CreateDelayedLoader() override;
    CGraphics* GetGraphics() const { return m_graphics; }
    // How a new place file gets its effect files (the application's
    // particle system); without one, tools and tests skip the effects.
    void SetEffectsMaker(PlaceFile::PlaceEffectsMaker maker) { m_effects = std::move(maker); }

private:
    CGraphics* m_graphics;
    PlaceFile::PlaceEffectsMaker m_effects;
};

// Place files load at once: nothing is left for the loading frames.
class CPlaceFileDelayedLoader : public CEmptyDelayedLoader
{};

// The place files one owner (a screen, a dialog) loaded; its end gives
// every load back.
class CPlaceFileLocalManager : public CReferenced, public CLocalObjectManager<PlaceFile::CPlaceFile>
{
public:
    explicit CPlaceFileLocalManager(CGraphics* graphics) : m_graphics(graphics) {}
    ~CPlaceFileLocalManager() override { ReleaseAll(); }

    // With the sprites' textures made later by the delayed loader.
    ref_ptr<PlaceFile::CPlaceFile> LoadPlaceFile(const CString& path);
    // With the textures made at once.
    ref_ptr<PlaceFile::CPlaceFile> GetPlaceFile(const CString& path);
    // The buffered flag of every sprite file the loaded documents use.
    void SetSpritesBuffered(bool buffered);
    void ReleaseAll();

private:
    ref_ptr<PlaceFile::CPlaceFile> Load(const CString& path, bool delayed);

    CGraphics* m_graphics;
};

// Makes the renderer's place-file manager and hands it to the renderer.
// Called once by whoever creates the renderer, after the sprite-file
// manager.
void InstallPlaceFileManager(CGraphics& graphics);

} // namespace Engine::Graphics
