// The scene document: ordered layers of place objects, the editor's view,
// snap and rulers, custom property declarations and values, the sprite and
// effect libraries and a list of strings. The document never makes a layer,
// an object or any of their parts itself: it asks the host's factory, which
// answers with its own subclasses and sets each item's user data.
//
// File IDs: reading maps the IDs a file gives to layers and objects until
// ResolveReferences. Writing numbers layers, objects and emitters 1, 2, 3...
// per kind, in document order, from one write context that lives from the
// start of a document write to the next (the scene part written after the
// document asks it for its objects' IDs).
#pragma once

#include "engine/core/String.h"
#include "engine/reflection/Vector3.h"
#include "engine/scene/SceneFile.h"
#include "sdk/place/CustomProperty.h"
#include "sdk/place/PlaceObject.h"
#include "sdk/spr/SpriteLibDoc.h"

#include <cstdint>
#include <map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Engine {
class CArchive;
namespace Reflection {
class CTypeRegistry;
}
} // namespace Engine

namespace SprSDK {
class CSprSpriteLib;
}

namespace PlaceSDK {

class CLumoEmitter;
class CLumoFile;
class CLumoLibrary;
class CPlaceDoc;
class CPlaceLayer;

// The host's side of a document: every item is made, attached, detached and
// destroyed here.
class CPlaceFileFactory
{
public:
    virtual void AddMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier) = 0;
    virtual void RemoveMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier) = 0;
    virtual CPlaceLayer* CreateLayer(CPlaceDoc* document) = 0;
    virtual void DestroyLayer(CPlaceLayer* layer) = 0;
    virtual void DestroyObject(CPlaceObject* object) = 0;
    virtual void AddLayer(CPlaceDoc* document, CPlaceLayer* layer) = 0;
    virtual CPlaceSpriteObject* CreateSpriteObject(CPlaceDoc* document) = 0;
    virtual CPlaceSplineObject* CreateSplineObject(CPlaceDoc* document) = 0;
    virtual CPlaceGroupObject* CreateGroupObject(CPlaceDoc* document) = 0;
    virtual CPlacePointObject* CreatePointObject(CPlaceDoc* document) = 0;
    virtual CPlaceCameraObject* CreateCameraObject(CPlaceDoc* document) = 0;
    virtual CPlaceLumoObject* CreateLumoObject(CPlaceDoc* document) = 0;
    virtual CPlaceMeshObject* CreateMeshObject(CPlaceDoc* document) = 0;
    virtual void Log(const char* text) = 0;
    virtual void AddToGroup(CPlaceGroupObject* group, CPlaceObject* object) = 0;
    virtual void AddToLayer(CPlaceLayer* layer, CPlaceObject* object) = 0;
    virtual void RemoveFromGroup(CPlaceObject* object) = 0;
    virtual void RemoveFromLayer(CPlaceObject* object) = 0;
    virtual CPlaceRect* CreateRect() = 0;
    virtual CLumoEmitter* CreateEmitter(CLumoFile* file, const Engine::CString& name) = 0;
    virtual CPlaceSplineShape* CreateSplineShape() = 0;
    virtual ~CPlaceFileFactory() = default;
};

class CPlaceView
{
public:
    static constexpr uint32_t kChunkId = 0xAAAA;
    static constexpr uint32_t kChunkVersion = 259;

    explicit CPlaceView(CPlaceDoc* document) : m_pDoc(document) {}
    virtual ~CPlaceView() = default;
    virtual void Serialize(Engine::CArchive& archive);

    int32_t m_integers[3] = {-1, 2, 0};
    // Flags by their bit, 4 to 13 (index bit - 4).
    bool m_flags[10] = {true, true, true, false, false, true, true, true, true, true};
    int32_t m_moreIntegers[4] = {0, 0, 0, 0};
    Engine::Geometry::CVector3 m_cameraPosition{0.0f, 0.0f, -100.0f};
    float m_fieldOfView = 0.7853982f;
    float m_cameraDistance = 100.0f;
    float m_rotationAngle = 0.0f;
    Engine::Geometry::CVector3 m_rotationAxis{0.0f, 0.0f, 1.0f};
    CPlaceObject* m_pCamera = nullptr; // a camera object or null
    uint32_t m_cameraId = 0; // while the document is read
    CPlaceDoc* m_pDoc;
};

class CPlaceRuler
{
public:
    static constexpr uint32_t kChunkId = 0x1515;
    static constexpr uint32_t kChunkVersion = 257;
    virtual ~CPlaceRuler() = default;

    int32_t m_orientation = 0;
    float m_position = 0.0f;
};

class CPlaceSnap
{
public:
    static constexpr uint32_t kChunkId = 0xA1A1;
    static constexpr uint32_t kChunkVersion = 258;

    explicit CPlaceSnap(CPlaceDoc* document) : m_pDoc(document) {}
    virtual ~CPlaceSnap();
    CPlaceSnap(const CPlaceSnap&) = delete;
    CPlaceSnap& operator=(const CPlaceSnap&) = delete;
    void Serialize(Engine::CArchive& archive);

    std::vector<CPlaceRuler*> m_rulers; // owned
    bool m_flags[7] = {true, true, true, false, true, false, false};
    int32_t m_step = 10;
    int32_t m_gridWidth = 50, m_gridHeight = 50;
    int32_t m_gridOriginX = 0, m_gridOriginY = 0;
    CPlaceDoc* m_pDoc;
};

class CPlaceLayer : public CUserDataProvider
{
public:
    static constexpr uint32_t kChunkId = 0x2222;
    static constexpr uint32_t kChunkVersion = 258;

    explicit CPlaceLayer(CPlaceDoc* document);
    // Destroys its objects, first first, then leaves the document's list.
    virtual ~CPlaceLayer();
    CPlaceLayer(const CPlaceLayer&) = delete;
    CPlaceLayer& operator=(const CPlaceLayer&) = delete;

    // Detaches the object from its group or layer and appends it; nothing
    // when it is in this layer already.
    void AddObject(CPlaceObject* object);
    // Removes the first occurrence; the object's layer field stays.
    void RemoveObject(CPlaceObject* object);
    // How many list entries AddObject and RemoveObject have looked at, in
    // every layer of the process: what a load of many objects costs in
    // searching.
    static uint64_t GetObjectsSearched();
    const std::vector<CPlaceObject*>& GetObjects() const { return m_objects; }
    // The top-level object of that name, null when none.
    CPlaceObject* FindObject(const Engine::CString& name) const;
    void Serialize(Engine::CArchive& archive, uint32_t documentVersion);

    // Owned. Changed only by AddObject, RemoveObject and the destructor,
    // which keep m_held beside it: a layer of many objects is read without
    // searching its list for each.
    std::vector<CPlaceObject*> m_objects;
    bool m_storedFlag1 = false;
    bool m_storedFlag2 = false;
    bool m_storedFlag3 = false;
    Engine::CString m_name;
    bool m_sort = false; // the host sorts the layer's sprites by texture
    CCustomPropertyValues m_values;
    CCustomDocProperty* m_pDescriptions;
    CPlaceDoc* m_pDoc;
    bool m_storedFlag4 = true;
    uint32_t m_readId = 0; // the file ID while the document is read

private:
    std::unordered_set<const CPlaceObject*> m_held; // the objects of m_objects
};

// Visits every object depth first: layers in order, each group before its
// children. A copy continues independently.
class CPlaceObjectIterator
{
public:
    explicit CPlaceObjectIterator(const CPlaceDoc* document) : m_pDoc(document) {}
    bool Next();
    CPlaceObject* Current() const { return m_pCurrent; }

    bool m_descend = true; // groups' children are visited

private:
    const CPlaceDoc* m_pDoc;
    int m_layer = -1;
    int m_index = -1;
    std::vector<std::pair<CPlaceGroupObject*, int>> m_stack;
    CPlaceObject* m_pCurrent = nullptr;
};

class CPlaceDoc : public SprSDK::CSpriteLibDoc, public IPlaceCustomPropertyValuesContainer, public CUserDataProvider
{
public:
    static constexpr uint32_t kChunkId = 0x61636C70;
    static constexpr uint32_t kFormatVersion = 4135;
    static constexpr uint32_t kDisplayChunkId = 0xEBACB;
    static constexpr uint32_t kDisplayChunkVersion = 272;
    static constexpr uint32_t kSpriteLibraryVersion = 4099;
    // Groups nested deeper than this are refused while reading: the one
    // nesting limit of the scene records, so that a .place file has one.
    static constexpr int kMaxGroupDepth = Engine::Scene::kMaxRecordDepth;

    // The libraries are not owned. A sprite library made for another
    // document (or none) may be given as null and made afterwards with
    // this document; the effect library is bound to this document.
    CPlaceDoc(CPlaceFileFactory* factory, SprSDK::CSprSpriteLib* spriteLibrary, CLumoLibrary* effectLibrary);
    // Removes every layer, then empties its own data.
    ~CPlaceDoc() override;

    void ReportError(const char* text) override { Log(text); }
    void VisitSprites(SprSDK::CSprSpriteVisitor& visitor) override;
    // "(Layer: '%s', Object: '%s')" per user, one space between.
    Engine::CString DescribeSpriteUse(SprSDK::CSprSprite* sprite) override;
    void VisitCustomValues(CCustomValuesVisitor& visitor) override;
    void Log(const char* text);

    // The document part of a .place file.
    void Serialize(Engine::CArchive& archive);

    void AddLayer(CPlaceLayer* layer) { m_layers.push_back(layer); }
    // Throws CPlaceException for an index outside the list.
    void RemoveLayer(int index);
    int GetLayerIndex(const CPlaceLayer* layer) const;
    int GetLayerCount() const { return int(m_layers.size()); }
    CPlaceLayer* GetLayer(int index) const { return m_layers[size_t(index)]; }
    CPlaceLayer* FindLayer(const Engine::CString& name) const;
    // Null for 0; throws CPlaceException "Can't find layer by ID : '%d'".
    CPlaceLayer* FindLayerById(uint32_t id) const;
    // Null for 0; throws CPlaceException "Can't find object by ID : '%d'".
    CPlaceObject* FindObjectById(uint32_t id) const;
    // Every object's post-load step, then the ID maps are emptied.
    void ResolveReferences();

    // Numbers layers, objects and emitters in document order, as a write
    // does first; a link value made before writing takes its IDs from here.
    void ResetWriteIds();
    // The ID an item gets in the file being written (1, 2, 3... per kind).
    uint32_t GetWriteId(const CPlaceLayer* layer) { return WriteId(0, layer); }
    uint32_t GetWriteId(const CPlaceObject* object) { return WriteId(1, object); }
    uint32_t GetWriteId(const CLumoEmitter* emitter) { return WriteId(2, emitter); }
    // The ID maps while reading (0 enters nothing); an item that goes
    // before ResolveReferences leaves its map.
    void NoteReadId(uint32_t id, CPlaceObject* object);
    void NoteReadId(uint32_t id, CPlaceLayer* layer);
    void ForgetReadId(const CPlaceObject* object);
    void ForgetReadId(const CPlaceLayer* layer);
    // Group nesting while reading; throws CPlaceException beyond the limit.
    void EnterGroup();
    void LeaveGroup() { --m_groupDepth; }
    // True while the destructor removes the layers.
    bool IsClosing() const { return m_closing; }

    CPlaceFileFactory* GetFactory() const { return m_pFactory; }
    CLumoLibrary* GetEffectLibrary() const { return m_pEffectLibrary; }
    SprSDK::CSprSpriteLib* GetSpriteLibrary() const { return m_library; }
    CCustomDocProperty& GetDescriptions() { return m_descriptions; }
    CCustomPropertyValues& GetValues() { return m_values; }
    CPlaceView& GetView() { return m_view; }
    CPlaceSnap& GetSnap() { return m_snap; }
    std::vector<Engine::CString>& GetStrings() { return m_strings; }
    uint32_t GetFormatVersion() const { return m_formatVersion; }
    uint32_t GetDocumentVersion() const { return m_documentVersion; }

    std::vector<CPlaceLayer*> m_layers; // owned, destroyed through the factory
    CCustomDocProperty m_descriptions;
    CCustomPropertyValues m_values;
    CCustomDocProperty* m_pDescriptions;
    CPlaceFileFactory* m_pFactory;
    CPlaceView m_view;
    uint32_t m_displayColor1 = 0x808080;
    uint32_t m_displayColor2 = 0xFFFFFF;
    float m_displayFactor = 0.75f;
    CLumoLibrary* m_pEffectLibrary;
    CPlaceSnap m_snap;
    std::map<uint32_t, CPlaceObject*> m_objectIds;
    std::map<uint32_t, CPlaceLayer*> m_layerIds;
    std::vector<Engine::CString> m_strings;

private:
    uint32_t WriteId(int kind, const void* item);
    void Read(Engine::CArchive& archive);
    void Write(Engine::CArchive& archive);

    std::map<const void*, uint32_t> m_writeIds[3];
    uint32_t m_formatVersion = kFormatVersion;
    uint32_t m_documentVersion = kFormatVersion;
    int m_groupDepth = 0;
    bool m_closing = false;
};

// The document whose scene part is being read, so that animated objects
// find their place objects by file ID; null at any other time.
extern CPlaceDoc* g_LoadingPlaceDoc;

// Sets g_LoadingPlaceDoc for a scope, also when reading throws.
class CLoadingPlaceDocScope
{
public:
    explicit CLoadingPlaceDocScope(CPlaceDoc* document) : m_pPrevious(g_LoadingPlaceDoc)
    {
        g_LoadingPlaceDoc = document;
    }
    ~CLoadingPlaceDocScope() { g_LoadingPlaceDoc = m_pPrevious; }
    CLoadingPlaceDocScope(const CLoadingPlaceDocScope&) = delete;
    CLoadingPlaceDocScope& operator=(const CLoadingPlaceDocScope&) = delete;

private:
    CPlaceDoc* m_pPrevious;
};

// How a module that loads the library reaches the host's registry.
class CPlaceApplicationReference
{
public:
    static CPlaceApplicationReference* GetApplicationReference();
    Engine::Reflection::CTypeRegistry* m_pRegistry = nullptr;
};

} // namespace PlaceSDK
