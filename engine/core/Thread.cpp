/*
 * Runs one std::thread at a time per object; after a Join has waited for it, Create may be called
 * again.
 */
#include "engine/core/Thread.h"

#include "engine/core/Exception.h"

#include <system_error>

namespace Engine {

CThread::~CThread()
{
    Join();
}

void CThread::Create(Callback callback, uintptr_t argument)
{
    if (m_thread.joinable() || callback == nullptr)
        throw CException(FormatString("Engine::CThread::Create(...) : FAILED"));
    try {
        m_thread = std::thread([callback, argument] { callback(argument); });
    } catch (const std::system_error&) {
        throw CException(FormatString("Engine::CThread::Create(...) : FAILED"));
    }
}

void CThread::Join()
{
    // A thread cannot wait for itself, so a call from the worker returns at once and leaves it
    // joinable.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

} // namespace Engine
