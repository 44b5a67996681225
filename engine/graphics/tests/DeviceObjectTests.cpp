/*
 * Checks how objects that hold device resources follow the life of their renderer. They register
 * on construction and leave on destruction; in between, the renderer releases them all and
 * restores them one group at a time. Probe objects write each call to a log, so the tests can
 * compare exact order. The remaining tests cover the bounds of vertex buffer locks and the choice
 * of a texture format.
 */
#include "engine/core/Exception.h"
#include "engine/graphics/DeviceObject.h"
#include "engine/graphics/VertexBuffer.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;

namespace {

// Logs " detached" if the renderer pointer is already null at release, which shows whether
// detaching came first. The log is held by reference, so it must outlive the probe; the tests
// declare it before their probes.
class CProbeObject : public CDeviceObject
{
public:
    CProbeObject(CGraphics* graphics, std::string name, std::vector<std::string>& log)
        : CDeviceObject(graphics), m_name(std::move(name)), m_log(log)
    {}
    void ReleaseResources() override { m_log.push_back("release " + m_name + (GetGraphics() ? "" : " detached")); }
    void Restore() override { m_log.push_back("restore " + m_name); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

} // namespace

TEST(DeviceObjects, RegisterForLifeAndRestoreByGroupInListOrder)
{
    CFakeHost host;
    CRecordingGraphics graphics(&host.input);
    std::vector<std::string> log;
    ref_ptr<CProbeObject> a(new CProbeObject(&graphics, "a", log));
    ref_ptr<CProbeObject> b(new CProbeObject(&graphics, "b", log));
    ref_ptr<CProbeObject> c(new CProbeObject(&graphics, "c", log));
    b->SetRestoreGroup(1);
    ASSERT_EQ(graphics.GetDeviceObjects().size(), 3u);

    graphics.ReleaseDeviceObjects();
    // Group 1 is restored first, so b comes ahead of a although it registered later. Release
    // ignores groups and runs in list order.
    graphics.RestoreDeviceObjects(1);
    graphics.RestoreDeviceObjects(0);
    EXPECT_EQ(log,
              std::vector<std::string>({"release a", "release b", "release c", "restore b", "restore a", "restore c"}));

    // This drops the last reference, so b is destroyed and unregisters itself; c moves from index
    // 2 to 1.
    b = nullptr; // leaving shifts the later ones down
    ASSERT_EQ(graphics.GetDeviceObjects().size(), 2u);
    EXPECT_EQ(graphics.GetDeviceObjects()[1], c.get_raw());
}

TEST(DeviceObjects, ObjectsOutlivingTheirRendererAreDetachedAndReleased)
{
    CFakeHost host;
    auto graphics = std::make_unique<CRecordingGraphics>(&host.input);
    std::vector<std::string> log;
    ref_ptr<CProbeObject> survivor(new CProbeObject(graphics.get(), "s", log));
    ref_ptr<CVertexBuffer> buffer = graphics->CreateVertexBuffer(4, 28, kSpriteVertexFormat, true);

    // The renderer goes first while both objects are still referenced, so it has to clear their
    // pointers to it.
    graphics.reset();
    EXPECT_EQ(survivor->GetGraphics(), nullptr);
    EXPECT_EQ(buffer->GetGraphics(), nullptr);
    EXPECT_EQ(log, std::vector<std::string>({"release s detached"}));
    survivor = nullptr; // must not touch the destroyed renderer (ASan would see it)
    buffer = nullptr;
}

TEST(DeviceObjects, AModeChangeRunsTheResetProtocol)
{
    SRendererFixture f;
    ASSERT_TRUE(f.Create());
    std::vector<std::string> log;
    ref_ptr<CProbeObject> sprites(new CProbeObject(&f.graphics, "sprites", log));
    sprites->SetRestoreGroup(1);
    ref_ptr<CProbeObject> texture(new CProbeObject(&f.graphics, "texture", log));
    f.graphics.Enable(Switch_AlphaBlend);
    // Drawing sends the blend switch to the device, so its return in the last check can only come
    // from the reset. The host calls are cleared for the same reason.
    f.graphics.Draw();
    f.host.calls.clear();

    CVideoMode mode = f.graphics.GetVideoMode();
    // The mode is the current one, unchanged, and the full release and restore still runs.
    ASSERT_TRUE(f.graphics.ChangeVideoMode(mode));
    EXPECT_EQ(log,
              std::vector<std::string>({"release sprites", "release texture", "restore sprites", "restore texture"}));
    EXPECT_EQ(f.host.calls, std::vector<std::string>({"restored"}));
    // A reset device has lost its states, so the cached switch must be sent again with the next
    // draw.
    EXPECT_EQ(f.graphics.Draw(), std::vector<std::string>({"switch 3 on"}));
}

TEST(DeviceObjects, VertexBufferLocksStayInsideTheBuffer)
{
    CFakeHost host;
    CGraphics_Null graphics(&host.input);
    ref_ptr<CVertexBuffer> buffer = graphics.CreateVertexBuffer(4, 28, kSpriteVertexFormat, true);
    // 4 vertices of 28 bytes make 112, so this locks the whole buffer. Starting at 28 with the
    // same length would end at 140 and is refused, as is a negative offset.
    EXPECT_TRUE(buffer->Lock(0, 112, true));
    EXPECT_NE(buffer->GetData(), nullptr);
    buffer->Unlock();
    EXPECT_FALSE(buffer->Lock(28, 112, false));
    EXPECT_FALSE(buffer->Lock(-1, 4, false));
}

TEST(TextureFormats, TheChoiceUsesTheDeviceListAndTheModesBits)
{
    CFakeHost host;
    CRecordingGraphics graphics(&host.input);
    graphics.GetVideoMode().colorBits = 24;
    graphics.GetVideoMode().alphaBits = 8;
    // An empty format list throws instead of returning an index; once the list has a matching
    // entry, the same request gives 0.
    EXPECT_THROW(graphics.ChooseTextureFormat(PixelFormatR8G8B8A8, 1), CException); // no device formats yet
    graphics.GetTextureFormats().push_back(ref_ptr<CTextureFormat>(new CTextureFormat(PixelFormatR8G8B8A8)));
    EXPECT_EQ(graphics.ChooseTextureFormat(PixelFormatR8G8B8A8, 1), 0);
}
