/*
 * Tracks the open evaluation pass in file-level state and counts the work done in it. A
 * constructor either joins that pass or saves its state and starts a new one, which the destructor
 * undoes, so passes must close in the reverse order of opening. The counters belong to the pass in
 * effect, and an interrupted pass resumes with its own.
 */
#include "engine/scene/EvaluationPass.h"

#include "engine/scene/Animatable.h"

#include <algorithm>
#include <cstring>

namespace Engine {
namespace Scene {

namespace {

// The pass in effect; id 0 while none is open.
uint64_t s_openId = 0;
double s_openTime = 0.0;
bool s_bOpenForced = false;
uint64_t s_lastId = 0;
CEvaluationPass::SWork s_openWork;
CEvaluationPass::SBound s_bound{CEvaluationPass::kLookupsPerController, CEvaluationPass::kLookupsFloor};

} // namespace

bool CEvaluationPass::SameTime(double a, double b)
{
    return TimeKey(a) == TimeKey(b);
}

// Comparing bits also means that 0.0 and -0.0 count as different times.
uint64_t CEvaluationPass::TimeKey(double time)
{
    static_assert(sizeof(uint64_t) == sizeof(double), "a time's key holds all of its bits");
    uint64_t key = 0;
    std::memcpy(&key, &time, sizeof(key));
    return key;
}

CEvaluationPass::CEvaluationPass(double time, EJoin join)
    : m_id(s_openId), m_bOpened(false), m_previousId(s_openId), m_previousTime(s_openTime),
      m_bPreviousForced(s_bOpenForced), m_previousWork(s_openWork)
{
    const bool forced = CAnimatable::IsForcedEvaluation();
    if (s_openId != 0 && s_bOpenForced == forced && (join == EJoin::AnyTime || SameTime(s_openTime, time)))
        return;
    m_bOpened = true;
    // The last id is not rolled back on closing, so marks from a closed pass cannot match a later
    // one.
    m_id = ++s_lastId;
    s_openId = m_id;
    s_openTime = time;
    s_bOpenForced = forced;
    s_openWork = SWork();
}

CEvaluationPass::~CEvaluationPass()
{
    if (!m_bOpened)
        return;
    s_openId = m_previousId;
    s_openTime = m_previousTime;
    s_bOpenForced = m_bPreviousForced;
    s_openWork = m_previousWork;
}

uint64_t CEvaluationPass::LookupsAllowed(uint64_t controllers)
{
    return s_bound.perController * controllers + s_bound.floor;
}

CEvaluationPass::CBoundOverride::CBoundOverride(SBound bound) : m_previous(s_bound)
{
    s_bound = bound;
}

CEvaluationPass::CBoundOverride::~CBoundOverride()
{
    s_bound = m_previous;
}

bool CEvaluationPass::NoteLookup(bool newController, uint64_t documentControllers)
{
    // Works on a copy so that a refused lookup leaves the counters untouched. With one controller
    // the default bound is 64 * 1 + 262144 = 262208 lookups; the next is refused unless the
    // controller count has grown.
    SWork work = s_openWork;
    work.asked += newController ? 1 : 0;
    work.document = std::max(work.document, documentControllers);
    if (work.lookups + 1 > LookupsAllowed(work.Controllers()))
        return false;
    ++work.lookups;
    s_openWork = work;
    return true;
}

void CEvaluationPass::NoteSearch()
{
    ++s_openWork.searches;
}

CEvaluationPass::SWork CEvaluationPass::GetWork()
{
    return s_openWork;
}

} // namespace Scene
} // namespace Engine
