#include "engine/core/PakFormat.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ENGINE_PAK_TABLE_IN_REGISTERS 1
#include <immintrin.h>
#endif

namespace Engine {
namespace PakFormat {
namespace {

void UnsubstituteBytewise(uint8_t* bytes, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        bytes[i] = kStoredToPlain[bytes[i]];
}

#if ENGINE_PAK_TABLE_IN_REGISTERS
// The table sits in four 64-byte registers: two two-register permutes look up
// the low and the high half of the table for 64 bytes at once, and the top
// bit of each byte picks the half.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void UnsubstituteInRegisters(uint8_t* bytes, size_t count)
{
    const __m512i table0 = _mm512_loadu_si512(kStoredToPlain.data());
    const __m512i table1 = _mm512_loadu_si512(kStoredToPlain.data() + 64);
    const __m512i table2 = _mm512_loadu_si512(kStoredToPlain.data() + 128);
    const __m512i table3 = _mm512_loadu_si512(kStoredToPlain.data() + 192);
    size_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const __m512i in = _mm512_loadu_si512(bytes + i);
        const __m512i low = _mm512_permutex2var_epi8(table0, in, table1);
        const __m512i high = _mm512_permutex2var_epi8(table2, in, table3);
        _mm512_storeu_si512(bytes + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), low, high));
    }
    if (i < count) {
        // Masked: nothing outside the buffer is read or written.
        const __mmask64 mask = (__mmask64(1) << (count - i)) - 1;
        const __m512i in = _mm512_maskz_loadu_epi8(mask, bytes + i);
        const __m512i low = _mm512_permutex2var_epi8(table0, in, table1);
        const __m512i high = _mm512_permutex2var_epi8(table2, in, table3);
        _mm512_mask_storeu_epi8(bytes + i, mask, _mm512_mask_blend_epi8(_mm512_movepi8_mask(in), low, high));
    }
}

bool CanUseRegisterTable()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi");
}
#endif

} // namespace

void UnsubstituteBytes(uint8_t* bytes, size_t count)
{
#if ENGINE_PAK_TABLE_IN_REGISTERS
    static const bool s_inRegisters = CanUseRegisterTable();
    if (s_inRegisters) {
        UnsubstituteInRegisters(bytes, count);
        return;
    }
#endif
    UnsubstituteBytewise(bytes, count);
}

} // namespace PakFormat
} // namespace Engine
