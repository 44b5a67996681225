// The texture registry on the recording renderer, with a device texture
// that records its upload and discards the pixels as a real device would.
#include "engine/graphics/TextureManager.h"

#include "engine/core/Exception.h"
#include "testsupport/LogCapture.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/BitmapResampler.h"
#include "engine/graphics/HardwareTexture.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureSet.h"
#include "testsupport/RecordingRenderer.h"

#include <gtest/gtest.h>

namespace {

using namespace Engine;
using namespace Engine::Graphics;

// Clears the very bitmap object the test passed in, when the parameters ask for it, so a test can
// see from its own reference that the pixels are gone. SetParameters has to store the parameters
// before it calls Restore, which reads them.
class CFakeHardwareTexture : public CHardwareTexture
{
public:
    using CHardwareTexture::CHardwareTexture;
    bool SetParameters(const SHardwareTextureParams& params) override
    {
        m_params = params;
        Restore();
        return true;
    }
    void Update() override {}
    void ReleaseResources() override {}
    void Restore() override
    {
        if (m_params.discardPixelsAfterUpload && m_params.bitmap)
            m_params.bitmap->Clear();
    }
};

// Uploads at the next powers of two of each side, as the OpenGL renderer
// does, keeping the pixels so that every restore uploads again.
class CResamplingTexture : public CHardwareTexture
{
public:
    using CHardwareTexture::CHardwareTexture;
    bool SetParameters(const SHardwareTextureParams& params) override
    {
        m_params = params;
        Restore();
        return true;
    }
    void Update() override { Restore(); }
    void ReleaseResources() override {}
    void Restore() override
    {
        // The bitmap is used without a null check, so SetParameters must have been given one
        // before any Restore or Update.
        const CBitmap& bitmap = *m_params.bitmap;
        // A new resampler is made for each upload, so it can't be what remembers that a resize was
        // already logged.
        CBitmapResampler resampled;
        const SUploadPixels pixels =
            FitBitmap(bitmap, NextPowerOfTwo(bitmap.GetWidth()), NextPowerOfTwo(bitmap.GetHeight()), resampled);
        uploadedBytes = pixels.size;
    }
    size_t uploadedBytes = 0;
};

class CTexturingGraphics : public Testing::CRecordingGraphics
{
public:
    using CRecordingGraphics::CRecordingGraphics;
    ref_ptr<CHardwareTexture> CreateHardwareTexture(const SHardwareTextureParams& params) override
    {
        // Counted before the failure check, so refused requests count too.
        ++created;
        if (failCreation)
            return nullptr;
        ref_ptr<CHardwareTexture> texture(new CFakeHardwareTexture(this));
        texture->SetParameters(params);
        return texture;
    }
    int created = 0;
    bool failCreation = false;
};

class TextureManagerTest : public ::testing::Test
{
protected:
    ref_ptr<CBitmap> MakeBitmap(int width = 4, int height = 4)
    {
        ref_ptr<CBitmap> bitmap(new CBitmap);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns one.
        EXPECT_TRUE(bitmap->Create(width, height));
        return bitmap;
    }

    // The order of these three matters: the graphics object takes the address of the host's input
    // and the manager takes the address of the graphics object. Members are destroyed in reverse,
    // so the manager goes while the renderer it points to still exists.
    Testing::CFakeHost host;
    CTexturingGraphics graphics{&host.input};
    ref_ptr<CTextureManager> manager{new CTextureManager(&graphics)};
};

TEST_F(TextureManagerTest, OneNameSharesOneDeviceTextureUntilTheLastRelease)
{
    ref_ptr<CTexture> first = manager->Create(MakeBitmap(), "spr/a.png");
    ref_ptr<CTexture> second = manager->Create(MakeBitmap(), "spr/a.png");
    EXPECT_EQ(1, graphics.created);
    ASSERT_EQ(1u, manager->GetEntries().size());
    EXPECT_EQ(2u, manager->GetEntries()[0].refCount);
    // The two handles are separate objects over one device texture, which is why each has to be
    // given back by itself.
    EXPECT_EQ(first->GetHardwareTexture(), second->GetHardwareTexture());

    manager->ReleaseTexture(first.get_raw());
    EXPECT_EQ(nullptr, first->GetHardwareTexture());
    ASSERT_EQ(1u, manager->GetEntries().size());
    EXPECT_EQ(1u, manager->GetEntries()[0].refCount);
    // If this counted again, the entry would drop to 0 while the second handle still uses the
    // texture.
    manager->ReleaseTexture(first.get_raw()); // already given back: ignored
    EXPECT_EQ(1u, manager->GetEntries()[0].refCount);

    manager->ReleaseTexture(second.get_raw());
    EXPECT_TRUE(manager->GetEntries().empty());
}

TEST_F(TextureManagerTest, UnnamedTexturesAreNeverShared)
{
    ref_ptr<CTexture> a = manager->Create(MakeBitmap(), nullptr);
    // An empty name counts as no name, just like null; otherwise it could become a name that
    // textures share.
    ref_ptr<CTexture> b = manager->Create(MakeBitmap(), "");
    ref_ptr<CTexture> c = manager->Create(MakeBitmap(), nullptr);
    EXPECT_EQ(3, graphics.created);
    EXPECT_EQ(3u, manager->GetEntries().size());
    EXPECT_NE(a->GetHardwareTexture(), c->GetHardwareTexture());
}

TEST_F(TextureManagerTest, TheHandleReportsTheSourceSizeAfterThePixelsAreDiscarded)
{
    ref_ptr<CBitmap> bitmap = MakeBitmap(100, 60);
    ref_ptr<CTexture> texture = manager->Create(bitmap, "odd");
    EXPECT_TRUE(bitmap->IsEmpty()); // the fake device discarded them
    EXPECT_EQ(100, texture->GetWidth());
    EXPECT_EQ(60, texture->GetHeight());
    // The name is already known, so the new 8 by 8 bitmap is not uploaded and the handle takes the
    // size of the first one.
    ref_ptr<CTexture> shared = manager->Create(MakeBitmap(8, 8), "odd");
    EXPECT_EQ(100, shared->GetWidth());
}

TEST_F(TextureManagerTest, AResampledBitmapIsLoggedOnceHoweverOftenItIsUploaded)
{
    EngineTest::CLogCapture log;
    ref_ptr<CBitmap> odd = MakeBitmap(100, 60), other = MakeBitmap(3, 3), even = MakeBitmap(64, 16);
    SHardwareTextureParams params;
    params.bitmap = odd;
    ref_ptr<CResamplingTexture> texture(new CResamplingTexture(&graphics));
    texture->SetParameters(params);
    // 100 goes up to 128 and 60 to 64, at 4 bytes a pixel: 32768 bytes.
    EXPECT_EQ(texture->uploadedBytes, size_t(128 * 64 * 4));
    texture->Restore(); // a mode change or a device reset
    texture->Update();
    EXPECT_EQ(log.Count("Resizing bitmap from (100, 60) to (128, 64)"), 1);

    params.bitmap = other;
    texture->SetParameters(params);
    texture->Restore();
    EXPECT_EQ(log.Count("Resizing bitmap from (3, 3) to (4, 4)"), 1) << "another bitmap logs its own";

    params.bitmap = even;
    ref_ptr<CResamplingTexture> fitting(new CResamplingTexture(&graphics));
    fitting->SetParameters(params);
    EXPECT_EQ(fitting->uploadedBytes, size_t(64 * 16 * 4));
    int resizes = 0;
    // rfind with position 0 matches only at the start of a line. The total of 2 is one line for
    // the 100 by 60 bitmap and one for the 3 by 3, with none for the 64 by 16.
    for (const std::string& line : log.Lines())
        resizes += line.rfind("Resizing bitmap", 0) == 0 ? 1 : 0;
    EXPECT_EQ(resizes, 2) << "a power-of-two bitmap is uploaded as it is";
}

TEST_F(TextureManagerTest, ATextureTheRendererCannotMakeThrows)
{
    graphics.failCreation = true;
    EXPECT_THROW(manager->Create(MakeBitmap(), "x"), CException);
    // A failed creation must not leave an entry behind, or the next request for the name would
    // find one without a device texture.
    EXPECT_TRUE(manager->GetEntries().empty());
}

TEST_F(TextureManagerTest, TexturesLeftAtDestructionAreLoggedInOrder)
{
    EngineTest::CLogCapture log;
    ref_ptr<CTexture> unnamed = manager->Create(MakeBitmap(), nullptr);
    ref_ptr<CTexture> named = manager->Create(MakeBitmap(), "font.png");
    // The returned handle is dropped at once, yet the count stays at 2: destroying a handle
    // doesn't give its texture back, only ReleaseTexture does.
    manager->Create(MakeBitmap(), "font.png");
    // This is the last reference, so the destructor runs here, while the capture is still
    // listening.
    manager = nullptr;
    const std::vector<std::string> lines = log.Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = '<null>', RefCount = 1", lines[0]);
    EXPECT_EQ("CTextureManager::~CTextureManager() : NOT DELETED TEXTURE: Name = 'font.png', RefCount = 2", lines[1]);
}

TEST_F(TextureManagerTest, ASetGivesBackOnlyItsOwnHandles)
{
    CTextureSet set(manager.get_raw());
    ref_ptr<CTexture> a = set.CreateTexture(MakeBitmap(), "a");
    ref_ptr<CTexture> b = set.CreateTexture(MakeBitmap(), "a");
    ref_ptr<CTexture> stranger = manager->Create(MakeBitmap(), "a");
    // Two handles came through the set and one straight from the manager, all on the same entry.
    EXPECT_EQ(3u, manager->GetEntries()[0].refCount);

    set.ReleaseTexture(stranger.get_raw()); // not in the set
    EXPECT_EQ(3u, manager->GetEntries()[0].refCount);
    set.ReleaseTexture(a.get_raw());
    EXPECT_EQ(2u, manager->GetEntries()[0].refCount);
    EXPECT_EQ(1u, set.GetTextures().size());

    // Only the second handle is left in the set, so the count falls from 2 to 1 and the stranger's
    // share remains.
    set.ReleaseAll();
    EXPECT_TRUE(set.GetTextures().empty());
    EXPECT_EQ(1u, manager->GetEntries()[0].refCount);
    // Given back by hand, so that the manager has nothing left to report when the fixture is
    // destroyed.
    manager->ReleaseTexture(stranger.get_raw());
}

TEST_F(TextureManagerTest, ASetWithoutAManagerRefusesToCreate)
{
    // A set may be built without a manager; it is the creation that throws.
    CTextureSet set(static_cast<CTextureManager*>(nullptr));
    EXPECT_THROW(set.CreateTexture(MakeBitmap(), "a"), CException);
}

} // namespace
