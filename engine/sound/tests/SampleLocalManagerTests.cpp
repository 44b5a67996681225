/*
 * Checks how a set of samples loads through the sound manager's shared sample table and gives its
 * loads back, when asked or when the set is destroyed. The fixture joins the manager to the silent
 * driver, so loads need no device. The tests compare a set's own lists, which count repeated
 * loads, with the shared table, which keeps one entry for a sound that two sets use.
 */
#include "engine/sound/SampleLocalManager.h"

#include "engine/sound/SampleDelayedLoader.h"
#include "engine/sound/SoundDriver_NoSound.h"
#include "engine/sound/SoundManager.h"

#include <gtest/gtest.h>

using namespace Engine;
using namespace Engine::Sound;
using Engine::Sound::SoundDriver_NoSound::CSoundDriver_NoSound;

namespace {

class SampleSetTest : public ::testing::Test
{
protected:
    SampleSetTest() : m_driver(&m_manager)
    {
        m_manager.SetDriver(&m_driver);
        m_manager.Init();
    }
    int TableSize() const { return m_manager.GetSampleManager()->GetSampleCount(); }

    CSoundManager m_manager;
    CSoundDriver_NoSound m_driver;
};

} // namespace

TEST_F(SampleSetTest, EffectsAndMusicGoToTheirGroups)
{
    ref_ptr<CSampleLocalManager> set = new CSampleLocalManager(&m_manager);
    ref_ptr<CSample> effect = set->GetSample("ogg/fx/wheel.ogg", 1);
    ref_ptr<CSample> music = set->GetMusic("ogg/music/menu.ogg");
    ASSERT_TRUE(effect && music);
    EXPECT_EQ(effect->GetImpl()->GetGroup(), 0);
    EXPECT_EQ(music->GetImpl()->GetGroup(), 1);
    EXPECT_EQ(music->GetImpl()->GetBufferCount(), 1);
    music->PlayLooped();
}

TEST_F(SampleSetTest, EveryLoadIsMatchedByOneRelease)
{
    ref_ptr<CSampleLocalManager> menu = new CSampleLocalManager(&m_manager);
    ref_ptr<CSampleLocalManager> level = new CSampleLocalManager(&m_manager);
    ref_ptr<CSample> first = menu->GetSample("ogg/fx/click.ogg", 1);
    // Both slash styles name one sample: the second load returns the same object and adds an entry
    // to the list of loads, but none to the list of unique ones.
    ref_ptr<CSample> again = menu->GetSample("ogg\\fx\\click.ogg", 1);
    EXPECT_EQ(first.get_raw(), again.get_raw());
    EXPECT_EQ(menu->GetObjects().size(), 2u);
    EXPECT_EQ(menu->GetUniqueObjects().size(), 1u);

    menu->ReleaseSample(first);
    EXPECT_EQ(menu->GetObjects().size(), 1u);
    EXPECT_EQ(menu->GetUniqueObjects().size(), 1u);
    level->ReleaseSample(first); // not held by this set: ignored
    level->ReleaseSample(nullptr);
    EXPECT_EQ(TableSize(), 1);

    level->GetSample("ogg/fx/click.ogg", 1);
    menu = nullptr;
    EXPECT_EQ(TableSize(), 1) << "the level still holds it";
    // The references in first and again still point at the sample here, so the table empties
    // because the sets released their loads, not because the last reference went.
    level = nullptr;
    EXPECT_EQ(TableSize(), 0);
}

TEST_F(SampleSetTest, WithoutSoundLoadsAreNullAndReleaseQuietly)
{
    m_manager.SetDriver(nullptr);
    ref_ptr<CSampleLocalManager> set = new CSampleLocalManager(&m_manager);
    EXPECT_FALSE(set->GetMusic("ogg/music/menu.ogg"));
    // A load that gave null is still recorded, so the set has a null entry to release later.
    EXPECT_EQ(set->GetObjects().size(), 1u);
    m_manager.ReleaseSampleManager();
    set = nullptr; // the table is gone too: nothing to give back
}

TEST_F(SampleSetTest, SoundAddsNoDelayedLoadingSteps)
{
    ref_ptr<IDelayedLoader> loader = m_manager.GetSampleManager()->CreateDelayedLoader();
    ASSERT_TRUE(loader);
    loader->Prepare();
    EXPECT_EQ(loader->GetStepCount(), 0);
    loader->Finish();
}
