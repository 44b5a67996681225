/*
 * Turns a result code into a printable name by binary search in a constant table. The table is
 * built at compile time and nothing writes to it, so lookups share no changing state and need no
 * setup. A code without an entry falls back to one fixed text.
 */
#include "engine/core/ResultNames.h"

#include <algorithm>
#include <iterator>

namespace Engine {

namespace {

struct SResultName
{
    // Unsigned, so that failure codes, which have the top bit set, sort after the success codes;
    // as signed values they would be negative and come first.
    uint32_t code;
    const char* name;
};

// Sorted by code. Six generic COM failures carry names of our own
// (DXERR_...); every other name is the code's published one.
constexpr SResultName kResultNames[] = {
    {0x00000000u, "S_OK"},
    {0x00000001u, "S_FALSE"},
    {0x00000002u, "DI_POLLEDDEVICE"},
    {0x00000003u, "DI_DOWNLOADSKIPPED"},
    {0x00000004u, "DI_EFFECTRESTARTED"},
    {0x00000008u, "DI_TRUNCATED"},
    {0x0000000Bu, "DI_SETTINGSNOTSAVED"},
    {0x0000000Cu, "DI_TRUNCATEDANDRESTARTED"},
    {0x00000013u, "DI_WRITEPROTECT"},
    {0x8000000Au, "E_PENDING"},
    {0x80004001u, "DXERR_UNSUPPORTED"},
    {0x80004002u, "DXERR_NOINTERFACE"},
    {0x80004003u, "E_POINTER"},
    {0x80004005u, "DXERR_GENERIC"},
    {0x80040110u, "DXERR_NOAGGREGATION"},
    {0x80040154u, "DIERR_DEVICENOTREG"},
    {0x80040201u, "DIERR_DEVICEFULL"},
    {0x80040202u, "DIERR_MOREDATA"},
    {0x80040203u, "DIERR_NOTDOWNLOADED"},
    {0x80040204u, "DIERR_HASEFFECTS"},
    {0x80040205u, "DIERR_NOTEXCLUSIVEACQUIRED"},
    {0x80040206u, "DIERR_INCOMPLETEEFFECT"},
    {0x80040207u, "DIERR_NOTBUFFERED"},
    {0x80040208u, "DIERR_EFFECTPLAYING"},
    {0x80040209u, "DIERR_UNPLUGGED"},
    {0x8004020Au, "DIERR_REPORTFULL"},
    {0x8004020Bu, "DIERR_MAPFILEFAIL"},
    {0x80070002u, "DIERR_NOTFOUND"},
    {0x80070005u, "E_ACCESSDENIED"},
    {0x80070006u, "E_HANDLE"},
    {0x8007000Cu, "DIERR_NOTACQUIRED"},
    {0x8007000Eu, "DXERR_OUTOFMEMORY"},
    {0x80070015u, "DIERR_NOTINITIALIZED"},
    {0x8007001Eu, "DIERR_INPUTLOST"},
    {0x80070057u, "DXERR_INVALIDPARAM"},
    {0x80070077u, "DIERR_BADDRIVERVER"},
    {0x800700AAu, "DIERR_ACQUIRED"},
    {0x8007047Eu, "DIERR_OLDDIRECTINPUTVERSION"},
    {0x80070481u, "DIERR_BETADIRECTINPUTVERSION"},
    {0x800704DFu, "DIERR_ALREADYINITIALIZED"},
    {0x8878000Au, "DSERR_ALLOCATED"},
    {0x8878001Eu, "DSERR_CONTROLUNAVAIL"},
    {0x88780032u, "DSERR_INVALIDCALL"},
    {0x88780046u, "DSERR_PRIOLEVELNEEDED"},
    {0x88780064u, "DSERR_BADFORMAT"},
    {0x88780078u, "DSERR_NODRIVER"},
    {0x88780082u, "DSERR_ALREADYINITIALIZED"},
    {0x88780096u, "DSERR_BUFFERLOST"},
    {0x887800A0u, "DSERR_OTHERAPPHASPRIO"},
    {0x887800AAu, "DSERR_UNINITIALIZED"},
    {0x887800B4u, "DSERR_BUFFERTOOSMALL"},
    {0x887800BEu, "DSERR_DS8_REQUIRED"},
    {0x887800C8u, "DSERR_SENDLOOP"},
    {0x887800D2u, "DSERR_BADSENDBUFFERGUID"},
    {0x88781161u, "DSERR_OBJECTNOTFOUND"},
};
// This catches an entry added or dropped by accident, but not one in the wrong place: the order
// has to be kept by hand, or the search can miss codes that are present.
static_assert(std::size(kResultNames) == 55, "one entry per named code");

} // namespace

const char* GetHResultName(uint32_t code)
{
    const auto* end = std::end(kResultNames);
    // Finds the first entry whose code is not below the one asked for, in about six comparisons
    // for 55 entries.
    const auto* it = std::lower_bound(std::begin(kResultNames), end, code,
                                      [](const SResultName& entry, uint32_t c) { return entry.code < c; });
    // The entry found may be a larger neighbour: 0x80004004 lands on 0x80004005 and so counts as
    // unknown. A code above the last entry gives end, which must be tested before it is read. The
    // names are string literals, so callers need not free or copy them.
    return it != end && it->code == code ? it->name : "Unknown HRESULT";
}

} // namespace Engine
