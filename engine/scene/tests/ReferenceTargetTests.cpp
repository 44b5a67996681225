/*
 * Checks the two-way links between CReferenceTarget objects: an entry in one object's reference
 * list is matched by an entry in the other's dependent list, and messages travel from an object to
 * its dependents and on to theirs. The tests build small graphs, change or broadcast through them,
 * then check both ends of the links. Because a link holds both objects strongly, ending a scope
 * does not free a linked pair; the links have to be removed first.
 */
#include "engine/scene/ReferenceTarget.h"

#include "engine/scene/SceneTypes.h"
#include "engine/scene/tests/SceneProbes.h"

#include <gtest/gtest.h>

namespace SceneTest {
namespace {

using Engine::weak_ref_ptr;

// Copies the reference list in order, repeats included, so one comparison checks positions and
// count together. The raw pointers own nothing and are good only while the caller keeps the
// objects alive.
std::vector<CReferenceTarget*> References(const CReferenceTarget& target)
{
    std::vector<CReferenceTarget*> out;
    for (int i = 0; i < target.GetReferenceCount(); ++i)
        out.push_back(target.GetReference(i).get_raw());
    return out;
}

TEST(SceneCoreReferences, InsertIndexIsClampedBeforeTheLastEntry)
{
    CUnlinkAtEnd unlink;
    auto holder = unlink(new CReferenceTarget);
    auto a = unlink(new CReferenceTarget), b = unlink(new CReferenceTarget), c = unlink(new CReferenceTarget);
    auto t = unlink(new CReferenceTarget);

    // An empty array takes any index at position 0.
    EXPECT_TRUE(holder->AddReference(a, 7));
    // With one entry the only index left after clamping is 0, so b goes in front of a.
    EXPECT_TRUE(holder->AddReference(b, -3));
    EXPECT_EQ(References(*holder), (std::vector<CReferenceTarget*>{b.get_raw(), a.get_raw()}));
    // Two entries clamp 2 to 1, so even an index equal to the count does not append: c lands
    // between b and a.
    holder->AddReference(c, 2);
    ASSERT_EQ(References(*holder), (std::vector<CReferenceTarget*>{b.get_raw(), c.get_raw(), a.get_raw()}));

    // Index 5 on three entries becomes 2: before the last one, not behind it.
    EXPECT_TRUE(holder->AddReference(t, 5));
    EXPECT_EQ(References(*holder),
              (std::vector<CReferenceTarget*>{b.get_raw(), c.get_raw(), t.get_raw(), a.get_raw()}));
    // AddReference on the holder also entered the holder as t's dependent.
    EXPECT_EQ(t->GetDependent(0).get_raw(), holder.get_raw());
}

TEST(SceneCoreReferences, RefusesNullDeadAndItself)
{
    CUnlinkAtEnd unlink;
    auto holder = unlink(new CReferenceTarget);
    EXPECT_FALSE(holder->AddReference(nullptr, 0));
    EXPECT_FALSE(holder->AddDependent(nullptr, 0));
    // A self-link would send every broadcast round in a circle.
    EXPECT_FALSE(holder->AddReference(holder, 0));
    EXPECT_FALSE(holder->AddDependent(holder, 0));
    EXPECT_EQ(holder->GetReferenceCount(), 0);
    EXPECT_EQ(holder->GetDependentCount(), 0);
}

TEST(SceneCoreReferences, RemovalUnlinksBothSidesOncePerCall)
{
    CUnlinkAtEnd unlink;
    auto a = unlink(new CReferenceTarget), b = unlink(new CReferenceTarget);
    a->AddReference(b, 0);
    a->AddReference(b, 0); // repeats are kept; each removal takes one
    ASSERT_EQ(b->GetDependentCount(), 2);

    EXPECT_TRUE(a->RemoveReference(b));
    EXPECT_EQ(a->GetReferenceCount(), 1);
    EXPECT_EQ(b->GetDependentCount(), 1);
    // The remaining pair is taken from the other end: b drops its dependent a, and a's reference
    // to b goes with it.
    EXPECT_TRUE(b->RemoveDependent(a));
    EXPECT_EQ(a->GetReferenceCount(), 0);
    EXPECT_FALSE(a->RemoveReference(b));
    EXPECT_FALSE(b->RemoveDependent(a));
}

TEST(SceneCoreReferences, StopAnswerEndsTheWholeBroadcast)
{
    CUnlinkAtEnd unlink;
    auto source = unlink(new CReferenceTarget);
    auto first = unlink(new CListener), stopper = unlink(new CListener), later = unlink(new CListener);
    auto aboveFirst = unlink(new CListener), aboveStopper = unlink(new CListener);
    // Dependents in order: first, stopper, later.
    for (CReferenceTarget* dependent : {later.get_raw(), stopper.get_raw(), first.get_raw()})
        source->AddDependent(dependent, 0);
    // Referencing first makes aboveFirst its dependent, so a message from source reaches it
    // through first.
    aboveFirst->AddReference(first, 0);
    aboveStopper->AddReference(stopper, 0);
    stopper->m_answer = kNotifyStop;

    EXPECT_EQ(source->NotifyDependents(kMessageValueChanged, true), kNotifyStop);
    EXPECT_EQ(first->m_messages, std::vector<int>{kMessageValueChanged});
    EXPECT_EQ(aboveFirst->m_messages, std::vector<int>{kMessageValueChanged}); // passed on before the stop
    EXPECT_EQ(stopper->m_messages, std::vector<int>{kMessageValueChanged});
    EXPECT_TRUE(aboveStopper->m_messages.empty());
    EXPECT_TRUE(later->m_messages.empty());
    EXPECT_EQ(first->m_senders[0], source.get_raw());

    // A stop further up ends only its own branch.
    stopper->m_answer = kNotifyContinue;
    aboveFirst->m_answer = kNotifyStop;
    auto top = unlink(new CListener);
    top->AddReference(aboveFirst, 0);
    // The stop from aboveFirst keeps the message from top but is not handed back to source, which
    // goes on to stopper and later.
    EXPECT_EQ(source->NotifyDependents(kMessageValueChanged, true), kNotifyContinue);
    EXPECT_TRUE(top->m_messages.empty());
    // One message, not two: the first broadcast ended at stopper before its turn.
    EXPECT_EQ(later->m_messages.size(), 1u);
}

TEST(SceneCoreReferences, NoDependentsAnswersContinue)
{
    CUnlinkAtEnd unlink;
    auto lone = unlink(new CReferenceTarget);
    EXPECT_EQ(lone->NotifyDependents(kMessageDropped, true), kNotifyContinue);
}

TEST(SceneCoreReferences, LinkedPairIsFreedWhenTheLastDependentGoes)
{
    weak_ref_ptr<CReferenceTarget> watchA, watchB;
    ref_ptr<CListener> root(new CListener);
    {
        // Each entry of a link holds the other object strongly.
        ref_ptr<CReferenceTarget> a(new CReferenceTarget), b(new CReferenceTarget);
        a->AddReference(b, 0);
        root->AddReference(a, 0);
        watchA = a;
        watchB = b;
    }
    // The local handles are gone, so only the links keep a and b alive.
    ASSERT_TRUE(watchA.IsValid());
    ASSERT_TRUE(watchB.IsValid());
    // Root was a's last dependent. Losing it makes a let go of b as well; without that step the
    // two would keep each other alive through their own link. The strong reference from Lock ends
    // with this statement, so it cannot hold a during the checks below.
    EXPECT_TRUE(root->RemoveReference(watchA.Lock()));
    EXPECT_FALSE(watchA.IsValid());
    EXPECT_FALSE(watchB.IsValid());
}

TEST(SceneCoreReferences, DropAllReferencesTellsDependentsAndUnlinks)
{
    CUnlinkAtEnd unlink;
    auto middle = unlink(new CReferenceTarget);
    auto below = unlink(new CReferenceTarget);
    auto above = unlink(new CListener);
    middle->AddReference(below, 0);
    above->AddReference(middle, 0);

    EXPECT_TRUE(middle->DropAllReferences());
    // Comparing the whole list also shows that the drop is announced once and with no other
    // message.
    EXPECT_EQ(above->m_messages, std::vector<int>{kMessageDropped});
    // Both links of middle are gone at both ends: the one down to below and, despite the method's
    // name, the one from above.
    EXPECT_EQ(middle->GetReferenceCount(), 0);
    EXPECT_EQ(middle->GetDependentCount(), 0);
    EXPECT_EQ(below->GetDependentCount(), 0);
    EXPECT_EQ(above->GetReferenceCount(), 0);
}

} // namespace
} // namespace SceneTest
