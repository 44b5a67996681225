// The engine's copy-on-write strings against the standard strings doing the
// same work: appending one character at a time and in chunks, copying (and
// copying then writing, where copy-on-write pays its deferred cost), and
// printf-style formatting. Each case runs for CString against std::string and
// for CWString against std::u16string, in this one binary, so the ratios are
// comparable; BM_CStringAppendChar against BM_StdStringAppendChar (and the
// 16-bit pair) is the headline pair of 4,096 single-character appends.
// Repetitions come from the command line; each case adds their minimum.
#include "engine/core/String.h"

#include "bench/Minimum.h"
#include "bench/ThreadedOption.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

using Engine::CString;
using Engine::CWString;

namespace {

void Repeat(benchmark::internal::Benchmark* bench)
{
    bench->ComputeStatistics("min", Bench::Minimum)->UseRealTime();
}

// --- one interface over both kinds of string --------------------------------

template <class S> struct SChar;
template <> struct SChar<CString>
{
    using Type = char;
};
template <> struct SChar<CWString>
{
    using Type = char16_t;
};
template <> struct SChar<std::string>
{
    using Type = char;
};
template <> struct SChar<std::u16string>
{
    using Type = char16_t;
};

template <class T> void AppendChunk(Engine::CStringBase<T>& s, const T* chunk, int count)
{
    s.Append(chunk, count);
}
template <class T> void AppendChunk(std::basic_string<T>& s, const T* chunk, int count)
{
    s.append(chunk, size_t(count));
}

template <class T> const T* Chars(const Engine::CStringBase<T>& s)
{
    return s.c_str();
}
template <class T> const T* Chars(const std::basic_string<T>& s)
{
    return s.c_str();
}

template <class T> void WriteFirst(Engine::CStringBase<T>& s, T ch)
{
    s.SetAt(0, ch);
}
template <class T> void WriteFirst(std::basic_string<T>& s, T ch)
{
    s[0] = ch;
}

template <class S> S MakeText(int length)
{
    S s;
    for (int i = 0; i < length; ++i)
        s += typename SChar<S>::Type('a' + i % 26);
    return s;
}

// The standard-string side of Format: vsnprintf sized by a first attempt,
// as a std::string user would write it.
__attribute__((format(printf, 2, 3))) void FormatStd(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char buffer[256];
    va_list attempt;
    va_copy(attempt, args);
    int needed = std::vsnprintf(buffer, sizeof(buffer), format, attempt);
    va_end(attempt);
    if (needed < int(sizeof(buffer))) {
        out.assign(buffer, size_t(std::max(needed, 0)));
    } else {
        out.resize(size_t(needed));
        std::vsnprintf(out.data(), size_t(needed) + 1, format, args);
    }
    va_end(args);
}

// UTF-8 to UTF-16 for the u16string side (the engine decodes its formatted
// UTF-8 the same way); sequences of up to four bytes, no validation needed
// for this benchmark's own text.
void Utf8ToUtf16(const std::string& in, std::u16string& out)
{
    out.clear();
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();) {
        unsigned char lead = (unsigned char)in[i];
        int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra && i + size_t(k) < in.size(); ++k)
            code = (code << 6) | ((unsigned char)in[i + size_t(k)] & 0x3F);
        i += size_t(extra) + 1;
        if (code >= 0x10000) {
            out += char16_t(0xD800 + ((code - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
}

#define FORMAT_ARGUMENTS                                                                                               \
    "%s: frame %d took %.3f ms (%08x), %s", "spr/common.spr", frame, 16.667 + frame, unsigned(frame * 2654435761u),    \
        "Spieler \xC3\xBC"

void FormatInto(CString& s, int frame)
{
    s.Format(FORMAT_ARGUMENTS);
}
void FormatInto(CWString& s, int frame)
{
    s.Format(FORMAT_ARGUMENTS);
}
void FormatInto(std::string& s, int frame)
{
    FormatStd(s, FORMAT_ARGUMENTS);
}
void FormatInto(std::u16string& s, int frame)
{
    static thread_local std::string narrow;
    FormatStd(narrow, FORMAT_ARGUMENTS);
    Utf8ToUtf16(narrow, s);
}

// --- the cases ---------------------------------------------------------------

template <class S> void AppendByChar(benchmark::State& state)
{
    const int length = int(state.range(0));
    using C = typename SChar<S>::Type;
    for (auto _ : state) {
        S s;
        for (int i = 0; i < length; ++i)
            s += C('a' + (i & 15));
        benchmark::DoNotOptimize(Chars(s));
    }
    state.SetItemsProcessed(state.iterations() * length);
}

template <class S> void AppendByChunk(benchmark::State& state)
{
    const int length = int(state.range(0));
    constexpr int kChunk = 24; // about one path component or word group
    const S chunkText = MakeText<S>(kChunk);
    for (auto _ : state) {
        S s;
        for (int done = 0; done < length; done += kChunk)
            AppendChunk(s, Chars(chunkText), kChunk);
        benchmark::DoNotOptimize(Chars(s));
    }
    state.SetItemsProcessed(state.iterations() * length);
}

template <class S> void Copy(benchmark::State& state)
{
    const S source = MakeText<S>(int(state.range(0)));
    for (auto _ : state) {
        S copy(source);
        benchmark::DoNotOptimize(Chars(copy));
    }
}

// The copy is written to at once: a shared buffer must be duplicated here.
template <class S> void CopyThenWrite(benchmark::State& state)
{
    const S source = MakeText<S>(int(state.range(0)));
    for (auto _ : state) {
        S copy(source);
        WriteFirst(copy, typename SChar<S>::Type('Z'));
        benchmark::DoNotOptimize(Chars(copy));
    }
}

template <class S> void Format(benchmark::State& state)
{
    S s;
    int frame = 0;
    for (auto _ : state) {
        FormatInto(s, frame++);
        benchmark::DoNotOptimize(Chars(s));
    }
}

constexpr int kAppendLength = 4096;

void BM_CStringAppendChar(benchmark::State& state)
{
    AppendByChar<CString>(state);
}
void BM_StdStringAppendChar(benchmark::State& state)
{
    AppendByChar<std::string>(state);
}
void BM_CWStringAppendChar(benchmark::State& state)
{
    AppendByChar<CWString>(state);
}
void BM_StdU16StringAppendChar(benchmark::State& state)
{
    AppendByChar<std::u16string>(state);
}

} // namespace

BENCHMARK(BM_CStringAppendChar)->Arg(kAppendLength)->Apply(Repeat);
BENCHMARK(BM_StdStringAppendChar)->Arg(kAppendLength)->Apply(Repeat);
BENCHMARK(BM_CWStringAppendChar)->Arg(kAppendLength)->Apply(Repeat);
BENCHMARK(BM_StdU16StringAppendChar)->Arg(kAppendLength)->Apply(Repeat);

#define STRING_BENCH(name, ...)                                                                                        \
    BENCHMARK_TEMPLATE(name, CString) __VA_ARGS__->Apply(Repeat);                                                      \
    BENCHMARK_TEMPLATE(name, std::string) __VA_ARGS__->Apply(Repeat);                                                  \
    BENCHMARK_TEMPLATE(name, CWString) __VA_ARGS__->Apply(Repeat);                                                     \
    BENCHMARK_TEMPLATE(name, std::u16string) __VA_ARGS__->Apply(Repeat)

STRING_BENCH(AppendByChar, ->Arg(16)->Arg(256));
STRING_BENCH(AppendByChunk, ->Arg(256)->Arg(4096));
STRING_BENCH(Copy, ->Arg(16)->Arg(1024));
STRING_BENCH(CopyThenWrite, ->Arg(16)->Arg(1024));
STRING_BENCH(Format, );
