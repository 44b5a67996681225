// CEvaluationPass: one evaluation of the animation model at one time under
// one forced-evaluation flag. Objects are shared: a curve may stand twice in
// a list or in the lists of several controllers, a controller may drive
// several components, a member may also be another member's curve. Within a
// pass each object is evaluated once and each controller gives its value at
// a time once, however many paths lead to it; walking every path again
// would double the work with every level of such sharing. Nothing of the
// graph changes while it is evaluated, so what was found first is what any
// later path would find.
//
// Evaluate opens a pass for itself when none is open at its time; a caller
// that evaluates several objects at one time (a scene its members) holds one
// open around them all. An evaluation at another time or under another flag
// (a notification handler re-evaluating at the scene's time) runs in a pass
// of its own while the outer one waits. Passes are numbered from 1 and
// never reused, so a mark left by a closed pass is simply stale.
//
// The work a pass may do is bounded by the size of the document it
// evaluates, its controllers, known when the document is read: a
// controller is looked up once for each time it is asked at. A curve that
// many objects share after delays of their own is asked at as many times
// as there are objects, and each object brings controllers of its own, so
// the lookups stay within a few per controller. Ease lists that hold the
// same curves several times, level after level, double the times with
// every level, and their values really need every one of them: past
// kLookupsPerController lookups for each controller of the document, and
// kLookupsFloor more, the pass is refused. The bound is known at the first
// lookup, so a document is refused or loaded whatever the order of its
// members. A controller made in code belongs to no document: for such
// controllers, those the pass has asked so far stand in for the size.
//
// Process-wide state (the open pass); main thread only.
#pragma once

#include <cstdint>

namespace Engine {
namespace Scene {

class CEvaluationPass
{
public:
    // What an open pass must share with the new one to be joined: the time
    // too (evaluating objects), or only the forced flag (looking a value up
    // at whatever time an ease curve maps to).
    enum class EJoin
    {
        SameTime,
        AnyTime
    };

    // Joins the open pass when it matches, else opens a pass of its own.
    explicit CEvaluationPass(double time, EJoin join = EJoin::SameTime);
    // Closes the pass this one opened, putting back the one it interrupted.
    ~CEvaluationPass();
    CEvaluationPass(const CEvaluationPass&) = delete;
    CEvaluationPass& operator=(const CEvaluationPass&) = delete;

    // The number of the pass in effect (never 0).
    uint64_t GetId() const { return m_id; }
    // Whether two times are the same time: bit for bit, so that a NaN time
    // matches itself.
    static bool SameTime(double a, double b);
    // A time's bits: two times are the same time exactly when their keys
    // are equal, so that what is indexed by the key is found as SameTime
    // finds it.
    static uint64_t TimeKey(double time);

    static constexpr uint64_t kLookupsPerController = 64;
    // A lookup costs a few microseconds and some hundred bytes while the
    // pass is open: the floor lets ease lists that double the times load
    // up to 18 levels in well under a second, and refuses deeper ones
    // after as much work.
    static constexpr uint64_t kLookupsFloor = uint64_t(1) << 18;
    // A bound on the lookups: kLookupsPerController and kLookupsFloor are
    // in effect unless a CBoundOverride is alive.
    struct SBound
    {
        uint64_t perController;
        uint64_t floor;
    };
    // The lookups a pass may do for a document of that many controllers.
    static uint64_t LookupsAllowed(uint64_t controllers);
    // Puts another bound in effect while it lives. For tests only: they
    // show the bound's edge with a floor small enough to reach cheaply
    // under the sanitizers; the real bound is the same rule at the
    // constants above.
    class CBoundOverride
    {
    public:
        explicit CBoundOverride(SBound bound);
        ~CBoundOverride();
        CBoundOverride(const CBoundOverride&) = delete;
        CBoundOverride& operator=(const CBoundOverride&) = delete;

    private:
        SBound m_previous;
    };
    // What the pass in effect has done so far.
    struct SWork
    {
        uint64_t lookups = 0;
        // The controllers asked, each counted once.
        uint64_t asked = 0;
        // The controllers of the largest document among theirs.
        uint64_t document = 0;
        // The values looked for among those found: the lookups' own
        // bookkeeping, a few for each lookup.
        uint64_t searches = 0;

        // The controllers the bound is reckoned from.
        uint64_t Controllers() const { return document > asked ? document : asked; }
    };
    // Counts a lookup begun in the pass in effect, of a controller met for
    // the first time in it or not, read from a document of that many
    // controllers (0: made in code); false (nothing counted) when it would
    // take the pass past its bound.
    static bool NoteLookup(bool newController, uint64_t documentControllers);
    // Counts a value looked for in the pass in effect.
    static void NoteSearch();
    static SWork GetWork();

private:
    uint64_t m_id;
    bool m_bOpened;
    uint64_t m_previousId;
    double m_previousTime;
    bool m_bPreviousForced;
    SWork m_previousWork;
};

} // namespace Scene
} // namespace Engine
