/*
 * Keeps a table of allocations by key, filled by Record and emptied by Forget. Record stamps
 * entries with a rising serial number, which ReportLeaks compares with the threshold to pass over
 * older ones.
 */
#include "engine/core/MemoryLeakTracker.h"

#include "engine/core/Log.h"

namespace Engine {

CMemoryLeakTracker& CMemoryLeakTracker::GetInstance()
{
    static CMemoryLeakTracker instance;
    return instance;
}

void CMemoryLeakTracker::Record(uintptr_t key, int32_t size, const char* file, int32_t line)
{
    ++m_serial;
    // The right side is evaluated first, so the last field counts the records held before this
    // one: 0 for the first.
    m_records[key] = SRecord{size, CString(file), line, m_serial, int32_t(m_records.size())};
}

void CMemoryLeakTracker::Forget(uintptr_t key)
{
    m_records.erase(key);
}

void CMemoryLeakTracker::ReportLeaks()
{
    CLog& log = CLog::GetInstance();
    bool listed = false;
    for (const auto& [key, record] : m_records) {
        if (record.serial < m_threshold)
            continue;
        if (!listed)
            log.BeginSection("Memory Leaks");
        listed = true;
        log.WriteLine("File : %s, Line : %d, Size : %d, Allocated : %d", record.file.c_str(), record.line, record.size,
                      record.allocated);
        m_threshold = record.serial;
    }
    if (listed)
        log.EndSection();
}

} // namespace Engine
