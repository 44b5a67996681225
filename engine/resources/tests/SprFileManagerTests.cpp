/*
 * Drives the sprite file manager, a per-owner local manager, the step-by-step delayed loader and a
 * sprite library against small .spr files that the fixture writes to disk. A load adds to a count
 * kept under the file's name, and a release takes one off. A delayed load reads the document but
 * leaves images and textures to the loader, which must run Prepare, its LoadStep calls and then
 * Finish. The fixture's graphics object records the textures made, so the tests read upload counts
 * and first pixels there, and failures show as thrown messages or captured log lines. Later tests
 * run device restores and bind library sprites to loaded files.
 */
#include "engine/resources/SprFileManager.h"

#include "engine/core/FileManager.h"
#include "engine/core/PakWriter.h"
#include "engine/graphics/AnimSprite.h"

#include "engine/resources/SprFileLocalManager.h"
#include "engine/resources/SprSDKSpriteLib.h"
#include "engine/resources/tests/SprFileFixtures.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ThrownMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace Engine;
using namespace Engine::Graphics;
using namespace Engine::Graphics::Testing;
using EngineTest::ThrownMessage;

namespace {

class SprFileManagerTest : public CSprFileTest
{};

TEST(SprFileNames, NormalizeTurnsOnlyBackslashes)
{
    // Slashes turn one for one: the double backslash before C becomes two slashes and is not
    // collapsed into one. Letter case and the outer spaces come through untouched, so two names
    // differing in those stay different keys.
    EXPECT_EQ(NormalizeFileName("a\\b\\\\C.spr"), "a/b//C.spr");
    EXPECT_EQ(NormalizeFileName(" X/y "), " X/y ");
}

TEST_F(SprFileManagerTest, NamesAreKeysAfterSlashesOnlyAndCaseCounts)
{
    WriteWalk("spr/walk.spr");
    // The first load reads at once and the second asks for a delayed one. A hit under the same
    // name returns the object already held, whatever the flag says, and still adds to the count.
    ref_ptr<CSprFile> a = manager().LoadSprFile("spr\\walk.spr", false);
    ref_ptr<CSprFile> b = manager().LoadSprFile("spr/walk.spr", true);
    EXPECT_EQ(a.get_raw(), b.get_raw());
    EXPECT_EQ(a->GetName(), "spr/walk.spr");
    EXPECT_EQ(manager().GetLoadCount("spr/walk.spr"), 2);
    EXPECT_EQ(graphics.textures.size(), 4u) << "a hit reads nothing and makes no texture";

    // The loose lookup finds the file in other letter case; the key differs.
    ref_ptr<CSprFile> c = manager().LoadSprFile("SPR/walk.spr", false);
    EXPECT_NE(c.get_raw(), a.get_raw());
    EXPECT_EQ(manager().GetObjectCount(), 2);
    // Capital S is 0x53 and small s is 0x73, so the file loaded last comes first in the list.
    EXPECT_EQ(manager().GetObjectAt(0)->GetName(), "SPR/walk.spr") << "byte order: capitals first";

    // Both a and b point to one object with two loads counted. This release takes the count from 2
    // to 1, the null release leaves it alone, and releasing b brings it to 0, which drops the name
    // from the manager.
    manager().ReleaseObject(a);
    EXPECT_EQ(manager().GetLoadCount("spr/walk.spr"), 1);
    manager().ReleaseObject(nullptr);
    manager().ReleaseObject(b);
    // Gone from the manager does not mean destroyed: the references a and b still keep the object
    // alive, so it can be handed to ReleaseObject once more below.
    EXPECT_EQ(manager().FindObject("spr/walk.spr").get_raw(), nullptr);
    manager().ReleaseObject(b); // a name no longer held
    // The entry left is the one under 'SPR/walk.spr', which none of the releases touched.
    EXPECT_EQ(manager().GetObjectCount(), 1);
}

TEST_F(SprFileManagerTest, FailedLoadsAddNothing)
{
    EngineTest::CLogCapture log;
    EXPECT_EQ(ThrownMessage([&] { manager().LoadSprFile("spr/none.spr", false); }),
              "Unable to open .spr file 'spr/none.spr'");
    {
        // The text must be written and the handle closed before the load, or the manager could
        // read an empty file and fail with another message than the one expected.
        FILE* f = std::fopen(Path("spr/bad.spr").c_str(), "wb");
        std::fputs("nope, not a sprite file", f);
        std::fclose(f);
    }
    EXPECT_EQ(ThrownMessage([&] { manager().LoadSprFile("spr/bad.spr", false); }),
              ".spr File ID is Wrong : 'spr/bad.spr'");
    // Neither the file that could not be opened nor the one with the wrong ID may leave a name
    // behind. A leftover entry would turn the next load of that name into a hit on a broken
    // object.
    EXPECT_EQ(manager().GetObjectCount(), 0);

    // The local manager has its own list of loads, so it must add to it after the shared load has
    // succeeded. Otherwise it would later give back a load it does not have.
    CSprFileLocalManager local(&graphics);
    EXPECT_THROW(local.LoadSprFile("spr/none.spr"), CException);
    EXPECT_EQ(local.GetObjectCount(), 0);
}

// A damaged bitmap pack is no help to whoever reads the message unless it
// names the file, and the game's pack the file came from.
TEST_F(SprFileManagerTest, DamagedBitmapsNameTheFileAndItsPack)
{
    CSprFileWriter writer;
    writer.AddSprite("s", {SolidImage(4, 4, 0xFF0000FF)});
    // Store runs before the pack offset is looked up, because the offset is used as an index into
    // exactly these bytes.
    std::vector<uint8_t> bytes = writer.Store();
    // An XOR with 0xFF flips eight bits, so the byte is certain to change whatever it held. The
    // document around the pack stays readable, and the failure therefore comes from decoding the
    // bitmap.
    bytes[size_t(writer.GetDocument().GetBitmap(0)->m_imagePackOffset) + 1] ^= 0xFF; // the PNG signature
    const std::string pack = Path("game.pak");
    CPakWriter pak;
    ASSERT_TRUE(pak.AddFile("spr/packed.spr", bytes.data(), bytes.size()));
    ASSERT_TRUE(pak.Save(pack.c_str()));
    {
        FILE* f = std::fopen(Path("spr/loose.spr").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // The file manager is one object for the whole process, so a pack left mounted would be seen
    // by later tests. A destructor unmounts it also when an ASSERT returns early. It is declared
    // before Mount and before the loaded files, so it covers a failed mount and runs after those
    // files are let go.
    struct SUnmount
    {
        ~SUnmount() { CFileManager::GetInstance().UnmountAll(); }
    } unmount;
    ASSERT_TRUE(CFileManager::GetInstance().Mount(pack.c_str()));
    const std::string inPack = "Unable to load .anim bitmap : 'spr/packed.spr' in pack '" + pack + "'";
    const std::string loose = "Unable to load .anim bitmap : 'spr/loose.spr'";
    // Loads that are not delayed decode the bitmaps inside LoadSprFile, so the damage surfaces
    // there and no file is added.
    EXPECT_EQ(ThrownMessage([&] { manager().LoadSprFile("spr/packed.spr", false); }), inPack);
    EXPECT_EQ(ThrownMessage([&] { manager().LoadSprFile("spr/loose.spr", false); }), loose);
    // Read later, a bitmap at a time.
    ref_ptr<CSprFile> packed = manager().LoadSprFile("spr/packed.spr", true);
    // The same damaged files now load without complaint, because a delayed load does not decode
    // the bitmaps yet.
    ref_ptr<CSprFile> looseFile = manager().LoadSprFile("spr/loose.spr", true);
    ref_ptr<CSprFileDelayedLoader> loader(new CSprFileDelayedLoader(&manager()));
    loader->Prepare();
    // Two files with one bitmap take an image step and a texture step per bitmap, which makes 4.
    // Steps 0 and 1 belong to 'spr/loose.spr' and steps 2 and 3 to 'spr/packed.spr', although the
    // packed one was loaded first.
    ASSERT_EQ(loader->GetStepCount(), 4);
    EXPECT_EQ(ThrownMessage([&] { loader->LoadStep(0); }), loose) << "files in name order";
    EXPECT_EQ(ThrownMessage([&] { loader->LoadStep(2); }), inPack);
    loader->Finish();
}

TEST_F(SprFileManagerTest, LocalManagerCountsEveryLoadAndGivesAllBack)
{
    WriteWalk("spr/walk.spr");
    WriteWalk("spr/other.spr");
    // This load is taken from the shared manager directly, so it must outlast the local manager
    // that loads the same file below.
    ref_ptr<CSprFile> other = manager().LoadSprFile("spr/other.spr", false); // a second owner
    {
        CSprFileLocalManager local(&graphics);
        ref_ptr<CSprFile> walk = local.LoadSprFile("spr/walk.spr");
        // The backslash name ends up under the same key, so this counts as a further load of walk
        // and not as another file.
        local.LoadSprFileDelayed("spr\\walk.spr");
        local.LoadSprFile("spr/walk.spr");
        local.LoadSprFile("spr/other.spr");
        // Three loads of walk and one of other are held as 4 entries, while GetDistinct folds them
        // into 2 files. The shared manager sees the same three loads of walk.
        EXPECT_EQ(local.GetObjectCount(), 4);
        EXPECT_EQ(local.GetDistinct().size(), 2u);
        EXPECT_EQ(manager().GetLoadCount("spr/walk.spr"), 3);

        // One of walk's three loads goes back, both in the local list and in the shared count. Two
        // are left, so walk is still among the distinct files and still at index 0.
        local.Release(walk);
        EXPECT_EQ(local.GetObjectCount(), 3);
        EXPECT_EQ(local.GetDistinct().size(), 2u);
        EXPECT_EQ(local.GetAt(0).get_raw(), walk.get_raw());
        EXPECT_EQ(manager().GetLoadCount("spr/walk.spr"), 2);

        local.Remove(nullptr); // not held: nothing changes
        EXPECT_EQ(local.GetObjectCount(), 3);
        // The flag goes to the files held here, seen through the reference taken at the first
        // load.
        local.SetBufferedFlags(true);
        EXPECT_TRUE(walk->IsBuffered());
    }
    // The end of the scope gave back what was still held: walk goes from 2 loads to 0 and leaves
    // the manager, while other goes from 2 to 1.
    EXPECT_EQ(manager().GetLoadCount("spr/walk.spr"), 0);
    EXPECT_EQ(manager().GetLoadCount("spr/other.spr"), 1) << "the other owner's load survives";
    EXPECT_EQ(manager().GetObjectCount(), 1);
}

TEST_F(SprFileManagerTest, LoadSprFilesTakesEveryMatch)
{
    WriteWalk("spr/a.spr");
    WriteWalk("spr/b.spr");
    CSprFileLocalManager local(&graphics);
    // The pattern goes through the local manager, so both matches are recorded as its loads and
    // will be given back with it.
    const auto files = local.LoadSprFiles("spr/*.spr");
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(local.GetObjectCount(), 2);
    EXPECT_TRUE(graphics.textures.empty()) << "pattern loads are delayed";
}

TEST_F(SprFileManagerTest, DelayedLoaderStepsImagesThenTexturesFileByFile)
{
    WriteWalk("spr/a.spr");
    WriteWalk("spr/b.spr");
    // This file is loaded in full at once, so a loader prepared now finds no work. Prepare and
    // Finish must cope with that empty case.
    ref_ptr<CSprFile> now = manager().LoadSprFile("spr/a.spr", false);
    {
        ref_ptr<IDelayedLoader> idle = manager().CreateDelayedLoader();
        idle->Prepare();
        EXPECT_EQ(idle->GetStepCount(), 0) << "nothing is pending";
        idle->Finish();
    }
    // The loaded file has to leave the manager first. While its name is held, the delayed load
    // below would be a hit on the complete object and leave nothing pending for it.
    manager().ReleaseObject(now);
    now = nullptr;
    ref_ptr<CSprFile> a = manager().LoadSprFile("spr/a.spr", true);
    ref_ptr<CSprFile> b = manager().LoadSprFile("spr/b.spr", true);
    // After a delayed load the bitmap entries are there, but their images are empty and their
    // textures null until the steps run.
    EXPECT_TRUE(a->GetBitmapEntries()[0]->image->IsEmpty());
    EXPECT_EQ(a->GetSpriteTexture(0), nullptr);

    // The steps' own reading (decoding ahead reads through files of its own).
    ref_ptr<CSprFileDelayedLoader> loader(new CSprFileDelayedLoader(&manager(), 0));
    loader->Prepare();
    // Two files of four bitmaps, with an image step and a texture step for each bitmap, give 2 * 4
    // * 2 = 16.
    ASSERT_EQ(loader->GetStepCount(), 16);
    for (int i = 0; i < 16; ++i)
        loader->LoadStep(i);
    EXPECT_EQ(loader->GetOpenCount(), 2) << "the first file closes before the second opens, once each";
    loader->Finish();
    // Finish clears the list of steps, which lets the same loader be prepared again further down.
    EXPECT_EQ(loader->GetStepCount(), 0);
    for (const auto* file : {a.get_raw(), b.get_raw()})
        for (int i = 0; i < 4; ++i)
            EXPECT_NE(file->GetSpriteTexture(i), nullptr);
    SSpritePiece piece;
    ASSERT_TRUE(b->FindSprite("walk")->GetPiece(3, 0, piece));
    // The value du is the width of one texel, so 1/32 tells that the texture under the walk's
    // fourth frame is 32 texels wide. It can be right only after the texture exists.
    EXPECT_FLOAT_EQ(piece.du, 1.0f / 32);

    // A file gone before its steps ran: the step throws, finish still closes.
    WriteWalk("spr/c.spr");
    // The delayed load needs the file on disk to read its document. It is removed after that, so
    // the missing file is first noticed by the step that wants a bitmap.
    ref_ptr<CSprFile> c = manager().LoadSprFile("spr/c.spr", true);
    std::filesystem::remove(Path("spr/c.spr"));
    // The files a and b are complete by now, so step 0 belongs to c.
    loader->Prepare();
    EXPECT_EQ(ThrownMessage([&] { loader->LoadStep(0); }), "Unable to open .spr file 'spr/c.spr'");
    loader->Finish();
}

// Decoding ahead on workers changes nothing the steps show: the same
// pixels reach the same textures, a damaged pack fails the same step with
// the same message and log lines, and a file gone fails its first step.
TEST_F(SprFileManagerTest, DecodingAheadLoadsAndFailsAsTheStepsDo)
{
    // The four files cover the outcomes to compare: a decodes fully, b has a separate JPEG alpha
    // pack, c has one good and one damaged bitmap, and d is intact but gone when its steps run.
    WriteWalk("spr/a.spr");
    {
        CSprFileWriter writer(AnimSDK::CSprProfile::PackPngAlpha, AnimSDK::CSprProfile::AlphaJpeg);
        writer.AddSprite("half", {SolidImage(8, 8, 0x80204080)});
        Write("spr/b.spr", writer);
    }
    {
        CSprFileWriter writer;
        writer.AddSprite("s", {SolidImage(4, 4, 0xFF0000FF), SolidImage(4, 4, 0x00FF00FF)});
        std::vector<uint8_t> bytes = writer.Store();
        // Bitmap 1 is damaged and bitmap 0 is left whole, so the run shows that a failure stops
        // neither the bitmap before it nor the file after it.
        bytes[size_t(writer.GetDocument().GetBitmap(1)->m_imagePackOffset) + 1] ^= 0xFF; // the PNG signature
        FILE* f = std::fopen(Path("spr/c.spr").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    WriteWalk("spr/d.spr");

    // What one pass over the files shows from outside, kept by value so that passes with different
    // worker counts can be compared after their files are released.
    struct SRun
    {
        std::vector<std::string> steps; // "" or the message thrown
        std::vector<uint32_t> firstPixels;
        std::vector<std::string> log;
        int decodedAhead = 0;
    };
    // Runs one complete pass with the given number of workers and puts the disk and the manager
    // back as they were, so that the next pass starts from the same state.
    auto run = [&](int workers) {
        SRun result;
        // The graphics object keeps textures from earlier passes. Without this the first pixels of
        // this pass would be mixed with the old ones.
        graphics.textures.clear();
        std::vector<ref_ptr<CSprFile>> files;
        for (const char* name : {"spr/a.spr", "spr/b.spr", "spr/c.spr", "spr/d.spr"})
            files.push_back(manager().LoadSprFile(name, true));
        // The file is moved away after the delayed loads have read the documents and before the
        // loader starts, so d has steps to run but nothing to read them from.
        std::filesystem::rename(Path("spr/d.spr"), Path("spr/d.gone"));
        {
            EngineTest::CLogCapture log;
            ref_ptr<CSprFileDelayedLoader> loader(new CSprFileDelayedLoader(&manager(), workers));
            loader->Prepare();
            // A step that throws does not end the loop. Its message is stored at its own index,
            // which keeps later steps comparable by number.
            for (int i = 0; i < loader->GetStepCount(); ++i)
                result.steps.push_back(ThrownMessage([&] { loader->LoadStep(i); }));
            result.decodedAhead = loader->GetDecodedAheadCount();
            loader->Finish();
            // The log is closed after Finish, so lines written while the loader shuts down take
            // part in the comparison too.
            result.log = log.CloseAndReadLines();
        }
        std::filesystem::rename(Path("spr/d.gone"), Path("spr/d.spr"));
        for (const auto& texture : graphics.textures)
            result.firstPixels.push_back(texture->firstPixel);
        for (const ref_ptr<CSprFile>& file : files)
            manager().ReleaseObject(file);
        // An EXPECT is used because the lambda returns a value, and the ASSERT macros need a
        // function returning void. A name still held here would make the next pass hit finished
        // files.
        EXPECT_EQ(manager().GetObjectCount(), 0);
        return result;
    };
    const SRun inSteps = run(0);
    EXPECT_EQ(inSteps.decodedAhead, 0);
    // With two steps per bitmap the 22 steps fall as follows: a has 0 to 7, b has 8 and 9, c has
    // 10 to 13 and d has 14 to 21.
    ASSERT_EQ(inSteps.steps.size(), 2u * (4 + 1 + 2 + 4));
    // Step 12 is the image step of c's second bitmap, the damaged one.
    EXPECT_EQ(inSteps.steps[12], "Unable to load .anim bitmap : 'spr/c.spr'");
    // These are the image steps of d's four bitmaps. A failed open is not remembered as done: the
    // later bitmaps try again and report the same message.
    for (int step : {14, 16, 18, 20})
        EXPECT_EQ(inSteps.steps[size_t(step)], "Unable to open .spr file 'spr/d.spr'") << step;
    // Four textures come from a, one from b and one from the good bitmap of c. A bitmap whose
    // image step failed makes none.
    EXPECT_EQ(inSteps.firstPixels.size(), 4u + 1 + 1);
    // One worker decodes in sequence and three can finish out of order. The results must still
    // reach the steps in step order, so both are held against the run without workers.
    for (int workers : {1, 3}) {
        const SRun ahead = run(workers);
        EXPECT_EQ(ahead.steps, inSteps.steps) << workers;
        EXPECT_EQ(ahead.firstPixels, inSteps.firstPixels) << workers;
        EXPECT_EQ(ahead.log, inSteps.log) << workers;
        EXPECT_EQ(ahead.decodedAhead, 4 + 1 + 1) << workers << ": all that decode, till the window reaches d.spr";
    }
}

TEST_F(SprFileManagerTest, DeviceRestoreReloadsBufferedFilesFirst)
{
    // With this flag the image is freed once it is uploaded, so a reload has to read the file
    // again and cannot reuse pixels from memory.
    WriteWalk("spr/b.spr", AnimSDK::CSprAnimation::kDiscardImage);
    WriteWalk("walk.spr", AnimSDK::CSprAnimation::kDiscardImage);
    ref_ptr<CSprFile> buffered = manager().LoadSprFile("spr/b.spr", false);
    ref_ptr<CSprFile> walk = manager().LoadSprFile("walk.spr", false);
    buffered->SetBuffered(true);
    ASSERT_TRUE(walk->GetBitmapEntries()[3]->image->IsEmpty()) << "discarded at upload";
    // Each file has four bitmaps, but those of the buffered one are left out of the count. It
    // therefore matches the number of progress calls made by the reload below.
    EXPECT_EQ(manager().GetReloadBitmapCount(), 4);

    std::vector<int> progress;
    {
        EngineTest::CLogCapture log;
        // Passing false reloads the files that are not buffered. The callback gets a running
        // bitmap index that starts at 0.
        manager().ReloadBitmaps(false, [&](int index) { progress.push_back(index); });
        const auto lines = log.CloseAndReadLines();
        // An ASSERT guards the indexing that follows, since a shorter log would be read past its
        // end.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0], "[CSprFileManager::ReloadBitmaps() begin]");
        EXPECT_EQ(lines[1], "    Reloading 'walk.spr'");
    }
    EXPECT_EQ(progress, (std::vector<int>{0, 1, 2, 3})) << "skipped buffered files do not count";
    auto* texture = static_cast<CFakeHardwareTexture*>(walk->GetSpriteTexture(3)->GetHardwareTexture());
    // One upload came from the load and one from the reload. The image is empty again afterwards,
    // because discarding applies to the reloaded pixels as well.
    EXPECT_EQ(texture->uploads, 2);
    EXPECT_EQ(texture->firstPixel, 0xFF00FFFFu) << "yellow, red in the low byte";
    EXPECT_TRUE(walk->GetBitmapEntries()[3]->image->IsEmpty());

    // Through the renderer's hook: buffered files, then the others.
    EngineTest::CLogCapture log;
    graphics.AfterDeviceRestore();
    // The value -1 means that a file's line was not seen. As b must be at least 0 and w must be
    // greater than b, the two checks also prove that walk was reloaded at all.
    int b = -1, w = -1, i = 0;
    for (const std::string& line : log.CloseAndReadLines()) {
        if (line.find("Reloading 'spr/b.spr'") != std::string::npos)
            b = i;
        if (line.find("Reloading 'walk.spr'") != std::string::npos)
            w = i;
        ++i;
    }
    EXPECT_GE(b, 0);
    EXPECT_GT(w, b);
}

TEST_F(SprFileManagerTest, DeviceRestoreReloadsEveryFileItCanAndNamesTheOthers)
{
    // A buffered file and one of the others gone from the disk since
    // their load: every other file still reloads, in both passes.
    for (const char* name : {"a.spr", "b.spr", "c.spr", "spr/gone.spr"})
        WriteWalk(name, AnimSDK::CSprAnimation::kDiscardImage);
    // By name order a comes before b and c in the pass over files that are not buffered, so its
    // failure happens while those two are still waiting.
    ref_ptr<CSprFile> a = manager().LoadSprFile("a.spr", false);
    ref_ptr<CSprFile> b = manager().LoadSprFile("b.spr", false);
    ref_ptr<CSprFile> c = manager().LoadSprFile("c.spr", false);
    ref_ptr<CSprFile> gone = manager().LoadSprFile("spr/gone.spr", false);
    // This is the one buffered file, so its pass consists of a failure alone and the pass after it
    // must still run.
    gone->SetBuffered(true);
    std::filesystem::remove(Path("a.spr"));
    std::filesystem::remove(Path("spr/gone.spr"));

    EngineTest::CLogCapture log;
    // The hook must catch the load errors itself, since an exception leaving it would end the test
    // here. Each missing file is logged exactly once because it belongs to one of the two passes.
    graphics.AfterDeviceRestore();
    for (const char* name : {"a.spr", "spr/gone.spr"})
        EXPECT_EQ(
            log.Count(FormatString("    CSprFileManager::ReloadBitmaps() : FAILED : '%s' : Unable to open .spr file "
                                   "'%s'",
                                   name, name)
                          .c_str()),
            1)
            << name;
    for (const ref_ptr<CSprFile>& file : {b, c}) {
        auto* texture = static_cast<CFakeHardwareTexture*>(file->GetSpriteTexture(3)->GetHardwareTexture());
        EXPECT_EQ(texture->uploads, 2) << file->GetName().c_str();
    }
    auto* texture = static_cast<CFakeHardwareTexture*>(a->GetSpriteTexture(3)->GetHardwareTexture());
    EXPECT_EQ(texture->uploads, 1) << "nothing to reload it from";
}

// A reset that loses the textures (a device that keeps none over it): the
// reload makes each texture again from the image it reads, before the
// image is freed, for bitmaps that discard and bitmaps that keep theirs.
TEST_F(SprFileManagerTest, TexturesLostInAResetAreMadeAgainFromTheReloadedImages)
{
    WriteWalk("spr/discards.spr", AnimSDK::CSprAnimation::kDiscardImage);
    WriteWalk("spr/keeps.spr");
    ref_ptr<CSprFile> discards = manager().LoadSprFile("spr/discards.spr", false);
    ref_ptr<CSprFile> keeps = manager().LoadSprFile("spr/keeps.spr", false);
    ASSERT_TRUE(discards->GetBitmapEntries()[3]->image->IsEmpty());

    // Setting the mode that is already active is enough to run the whole reset, with the loss of
    // textures and the reload that follows.
    ASSERT_TRUE(graphics.ChangeVideoMode(graphics.GetVideoMode()));
    for (const ref_ptr<CSprFile>& file : {discards, keeps})
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(std::string(file->GetName().c_str()) + " bitmap " + std::to_string(i));
            auto* texture = static_cast<CFakeHardwareTexture*>(file->GetSpriteTexture(i)->GetHardwareTexture());
            EXPECT_FALSE(texture->lost);
            EXPECT_EQ(texture->emptyRestores, 0);
            // The first upload belongs to the load and the second to the reset. More would mean
            // that a texture was made twice from the same image.
            EXPECT_EQ(texture->uploads, 2);
            uint32_t first = 0;
            // The first four bytes of the source frame are taken as one pixel. Copying them avoids
            // reading a byte buffer through a pointer of another type.
            std::memcpy(&first, WalkFrames()[size_t(i)].m_data.data(), 4);
            EXPECT_EQ(texture->firstPixel, first);
            // The expectation depends on the file: images are empty again for the one that
            // discards and still filled for the one that keeps them.
            EXPECT_EQ(file->GetBitmapEntries()[size_t(i)]->image->IsEmpty(), file == discards);
        }
}

} // namespace

namespace {

class SprSDKBindingTest : public CSprFileTest
{};

TEST_F(SprSDKBindingTest, LibrarySpritesBindToInstancesOfLoadedFiles)
{
    WriteWalk("spr/walk.spr");
    {
        CSprFileWriter writer;
        writer.AddSprite("walk", WalkFrames());
        writer.AddSprite("idle", {SolidImage(8, 8, 0x00FF00FF)});
        Write("spr/both.spr", writer);
    }
    // The document is declared outside the block because two libraries are built over it one after
    // the other, and it has to outlive both.
    SprSDK::CSpriteLibDoc doc;
    {
        SprFile::CSprSDKSpriteLib lib(&doc, &graphics);
        SprSDK::CSprSpriteFile* both = lib.AddFile("spr/both.spr");
        // The library lists a name the .spr lacks and omits one it has, so binding has to deal
        // with a mismatch in both directions.
        both->AddSprite("ghost");
        both->AddSprite("walk");
        lib.AddFile("spr/walk.spr")->AddSprite("walk");
        // Passing true binds with delayed loads, so sprite instances are available before any
        // texture has been made.
        lib.BindSpriteFiles(true);

        std::vector<std::string> names;
        for (const auto& s : both->m_sprites)
            names.push_back(s->m_name.c_str());
        EXPECT_EQ(names, (std::vector<std::string>{"ghost", "walk", "idle"})) << "the .spr's idle is appended";
        auto sprite = [&](int i) { return static_cast<SprFile::CSprSDKSprite*>(both->m_sprites[size_t(i)].get()); };
        // A library sprite without a match in the file keeps its place and has no instance. It
        // does not make the binding fail.
        EXPECT_EQ(sprite(0)->m_animSprite, nullptr);
        ASSERT_NE(sprite(1)->m_animSprite, nullptr);
        EXPECT_STREQ(sprite(1)->m_animSprite->GetName(), "walk");
        EXPECT_NE(sprite(2)->m_animSprite, nullptr);
        // Matching goes by name and not by position: walk is at index 1 in the library and at
        // index 0 in the .spr document.
        EXPECT_EQ(sprite(1)->m_animation,
                  static_cast<SprFile::CSprSDKSpriteFile*>(both)->m_sprFile->GetDocument().m_sprites[0].get());
        EXPECT_EQ(manager().GetObjectCount(), 2);
        EXPECT_TRUE(graphics.textures.empty()) << "loaded delayed";
    }
    EXPECT_EQ(manager().GetObjectCount(), 0) << "the library's end gives its loads back";

    SprFile::CSprSDKSpriteLib lib(&doc, &graphics);
    lib.AddFile("spr/missing.spr");
    // The load's own message comes out of BindSpriteFiles unchanged, so the caller learns which
    // file is missing.
    EXPECT_EQ(ThrownMessage([&] { lib.BindSpriteFiles(false); }), "Unable to open .spr file 'spr/missing.spr'");
}

} // namespace
