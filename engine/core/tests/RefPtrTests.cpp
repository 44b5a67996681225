#include "engine/core/RefPtr.h"

#include <gtest/gtest.h>

using Engine::CReferenced;
using Engine::ref_ptr;
using Engine::weak_ref_ptr;

namespace {

struct CTracked : CReferenced
{
    explicit CTracked(int* destroyed) : m_destroyed(destroyed) {}
    ~CTracked() override { ++*m_destroyed; }
    int* m_destroyed;
};

struct CDerived : CTracked
{
    using CTracked::CTracked;
};

struct CMixin
{
    virtual ~CMixin() = default;
    int m_padding = 0;
};

// CReferenced is not the first base: storage must still be freed correctly.
struct CSecondBase : CMixin, CTracked
{
    using CTracked::CTracked;
};

} // namespace

TEST(RefPtr, SelfAssignmentKeepsObjectAlive)
{
    int destroyed = 0;
    ref_ptr<CTracked> p(new CTracked(&destroyed));
    ref_ptr<CTracked> q = p;
    ref_ptr<CTracked>& alias = p; // self-assignment through a reference
    p = alias;
    p = q;
    p = p.get_raw();
    EXPECT_EQ(p->GetRefCount(), 2);
    EXPECT_EQ(destroyed, 0);
    p.Reset();
    q.Reset();
    EXPECT_EQ(destroyed, 1);
    ref_ptr<CTracked> empty;
    empty.Reset(); // null: nothing happens
}

TEST(RefPtr, WeakPointerOutlivesObject)
{
    int destroyed = 0;
    ref_ptr<CTracked> strong(new CTracked(&destroyed));
    weak_ref_ptr<CTracked> weak(strong);
    EXPECT_TRUE(weak.IsValid());
    strong.Reset();
    EXPECT_EQ(destroyed, 1); // destroyed at once, storage kept for the weak pointer
    EXPECT_FALSE(weak.IsValid());
    EXPECT_EQ(weak.Get(), nullptr);
    ref_ptr<CTracked> revived(weak);
    EXPECT_FALSE(revived.IsValid());
    EXPECT_EQ(revived.get_raw(), nullptr); // a dead object is never revived
    weak.Reset(); // frees the storage (ASan would see a leak otherwise)
}

TEST(RefPtr, WeakReleaseOfObjectNotFirstBase)
{
    int destroyed = 0;
    ref_ptr<CTracked> strong(new CSecondBase(&destroyed));
    weak_ref_ptr<CTracked> weak(strong);
    strong.Reset();
    EXPECT_EQ(destroyed, 1);
    weak.Reset(); // must free the whole object, not the base's address
}

TEST(RefPtr, NeverAliveObjectIsNotValidAndNotFreedByWeakRelease)
{
    int destroyed = 0;
    CTracked onStack(&destroyed);
    {
        weak_ref_ptr<CTracked> weak(&onStack);
        EXPECT_FALSE(weak.IsValid());
    } // dropping the weak reference must not free stack storage
    EXPECT_EQ(destroyed, 0);
}

TEST(RefPtr, ConversionsAndEquality)
{
    int destroyed = 0;
    ref_ptr<CDerived> derived(new CDerived(&destroyed));
    ref_ptr<CTracked> base = derived; // implicit: derived to base
    EXPECT_EQ(derived->GetRefCount(), 2);
    ref_ptr<CDerived> back = Engine::dynamic_ref_cast<CDerived>(base);
    EXPECT_EQ(back.get_raw(), derived.get_raw());
    EXPECT_FALSE((std::is_convertible<ref_ptr<CTracked>, ref_ptr<CDerived>>::value));

    weak_ref_ptr<CTracked> w1(base), w2(derived), none;
    EXPECT_TRUE(w1 == w2);
    EXPECT_FALSE(w1 == none);
    derived.Reset();
    back.Reset();
    base.Reset();
    EXPECT_TRUE(w1 == none); // both now refer to no live object
    EXPECT_EQ(destroyed, 1);
}

TEST(RefPtr, CopiedObjectStartsWithNoReferences)
{
    int destroyed = 0;
    ref_ptr<CTracked> p(new CTracked(&destroyed));
    CTracked copy(*p);
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_FALSE(copy.IsAlive());
}
