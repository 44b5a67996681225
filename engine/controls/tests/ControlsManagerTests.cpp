/*
 * Checks that a manager without a desktop queues key events in order of arrival and that
 * processing input leaves them there.
 */
#include "engine/controls/ControlsManager.h"

#include <gtest/gtest.h>

using namespace Engine::Controls;

TEST(ControlsManager, KeyQueueKeepsEveryKeyWhileNothingCanReceiveIt)
{
    CControlsManager manager(nullptr);
    for (int key = 1; key <= 20; ++key)
        manager.QueueKeyEvent({CControlKeyEvent::KeyDown, key, 0});
    const auto& queue = manager.GetKeyQueue();
    ASSERT_EQ(queue.size(), 20u);
    EXPECT_EQ(queue.front().key, 1);
    EXPECT_EQ(queue.back().key, 20);
    // Without a desktop nothing can receive them: they wait.
    manager.ProcessInput();
    // The second pass shows that the keys survive repeated processing, not just the first attempt.
    manager.ProcessInput();
    EXPECT_EQ(manager.GetKeyQueue().size(), 20u);
}
