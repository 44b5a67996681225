#include "engine/scene/EvaluationPass.h"

#include "engine/scene/Animatable.h"

#include <cstring>

namespace Engine {
namespace Scene {

namespace {

// The pass in effect; id 0 while none is open.
uint64_t s_openId = 0;
double s_openTime = 0.0;
bool s_bOpenForced = false;
uint64_t s_lastId = 0;

} // namespace

bool CEvaluationPass::SameTime(double a, double b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

CEvaluationPass::CEvaluationPass(double time, EJoin join)
    : m_id(s_openId), m_bOpened(false), m_previousId(s_openId), m_previousTime(s_openTime),
      m_bPreviousForced(s_bOpenForced)
{
    const bool forced = CAnimatable::IsForcedEvaluation();
    if (s_openId != 0 && s_bOpenForced == forced && (join == EJoin::AnyTime || SameTime(s_openTime, time)))
        return;
    m_bOpened = true;
    m_id = ++s_lastId;
    s_openId = m_id;
    s_openTime = time;
    s_bOpenForced = forced;
}

CEvaluationPass::~CEvaluationPass()
{
    if (!m_bOpened)
        return;
    s_openId = m_previousId;
    s_openTime = m_previousTime;
    s_bOpenForced = m_bPreviousForced;
}

} // namespace Scene
} // namespace Engine
