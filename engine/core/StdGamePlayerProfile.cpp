/*
 * Passes the name through the archive, with one call for both directions.
 */
#include "engine/core/StdGamePlayerProfile.h"

#include "engine/core/Archive.h"

namespace Engine {

void CStdGamePlayerProfile::Serialize(CArchive& archive, uint32_t /*version*/)
{
    archive.Serialize(m_name);
}

} // namespace Engine
