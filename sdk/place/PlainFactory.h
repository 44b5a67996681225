// The document's own classes as a factory, for hosts that need nothing of
// their own (tools, tests, content generators), and a document bundled with
// its factory and libraries in an order that destroys them safely.
#pragma once

#include "sdk/place/LumoLibrary.h"
#include "sdk/place/PlaceDoc.h"
#include "sdk/spr/SprSpriteLib.h"

namespace PlaceSDK {

class CPlainPlaceFileFactory : public CPlaceFileFactory
{
public:
    void AddMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier) override;
    void RemoveMeshModifier(CPlaceMeshObject* mesh, CPlaceBaseMeshModifier* modifier) override;
    CPlaceLayer* CreateLayer(CPlaceDoc* document) override { return new CPlaceLayer(document); }
    void DestroyLayer(CPlaceLayer* layer) override { delete layer; }
    void DestroyObject(CPlaceObject* object) override { delete object; }
    void AddLayer(CPlaceDoc* document, CPlaceLayer* layer) override { document->AddLayer(layer); }
    CPlaceSpriteObject* CreateSpriteObject(CPlaceDoc* document) override { return new CPlaceSpriteObject(document); }
    CPlaceSplineObject* CreateSplineObject(CPlaceDoc* document) override { return new CPlaceSplineObject(document); }
    CPlaceGroupObject* CreateGroupObject(CPlaceDoc* document) override { return new CPlaceGroupObject(document); }
    CPlacePointObject* CreatePointObject(CPlaceDoc* document) override { return new CPlacePointObject(document); }
    CPlaceCameraObject* CreateCameraObject(CPlaceDoc* document) override { return new CPlaceCameraObject(document); }
    CPlaceLumoObject* CreateLumoObject(CPlaceDoc* document) override { return new CPlaceLumoObject(document); }
    CPlaceMeshObject* CreateMeshObject(CPlaceDoc* document) override { return new CPlaceMeshObject(document); }
    // One line of the application log.
    void Log(const char* text) override;
    void AddToGroup(CPlaceGroupObject* group, CPlaceObject* object) override { group->AddChild(object); }
    void AddToLayer(CPlaceLayer* layer, CPlaceObject* object) override { layer->AddObject(object); }
    void RemoveFromGroup(CPlaceObject* object) override;
    void RemoveFromLayer(CPlaceObject* object) override;
    CPlaceRect* CreateRect() override { return new CPlaceRect; }
    CLumoEmitter* CreateEmitter(CLumoFile* file, const Engine::CString& name) override
    {
        return new CLumoEmitter(file, name);
    }
    CPlaceSplineShape* CreateSplineShape() override;
};

// Makes a file record for every effect file name, loading nothing.
class CPlainLumoLibrary : public CLumoLibrary
{
public:
    CLumoFile* CreateFile(const Engine::CString& name) override { return new CLumoFile(this, name); }
};

// A document with a plain factory, a plain effect library and a sprite
// library that loads no images. Members go in reverse order: the sprite
// library first (its sprites clear the document's references), then the
// document, then the effect library.
class CPlainPlaceDocument
{
public:
    CPlainPlaceDocument() = default;
    CPlainPlaceDocument(const CPlainPlaceDocument&) = delete;
    CPlainPlaceDocument& operator=(const CPlainPlaceDocument&) = delete;

    CPlainPlaceFileFactory factory;
    CPlainLumoLibrary effects;
    CPlaceDoc doc{&factory, nullptr, &effects};
    SprSDK::CSprSpriteLib sprites{&doc};
};

} // namespace PlaceSDK
