#include "engine/graphics/ogl/GLPresentPolicy.h"

namespace Engine::Graphics {

CGLPresentPolicy::EAction CGLPresentPolicy::Decide(bool withoutSwap, bool changedKnown)
{
    const bool fresh = m_fresh;
    m_fresh = false;
    if (withoutSwap) {
        // The back buffer is the picture: any copy of an earlier one is stale.
        m_kept = false;
        if (fresh) {
            m_shown = true;
            return changedKnown ? Present_Changed : Present_BackBuffer;
        }
        return m_shown ? Present_BackBuffer : Present_Nothing;
    }
    m_shown = false;
    if (fresh)
        return Present_Swap;
    return m_kept ? Present_Kept : Present_Nothing;
}

} // namespace Engine::Graphics
