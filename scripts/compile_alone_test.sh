#!/usr/bin/env bash
# The compile-alone check (compile_alone.sh) on a scratch tree of its own:
# a source that lacks an #include fails alone, a file-local function that
# another source of its target calls in one batch (a header declares the
# name for it) fails the name check though the batch compiles, --target
# checks only the targets named. Then the name check's reading of clang's
# syntax tree (file_local_names.awk) over a table of small batches: what
# it must find, and alike names it must leave alone.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# --- The script on a scratch tree -------------------------------------------------------
tree=$work/tree
mkdir -p "$tree/scripts"
cp "$here/compile_alone.sh" "$here/file_local_names.awk" "$tree/scripts/"
# The options the script configures with, as the project's build reads them.
cat > "$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(scratch CXX)
option(ENGINE_UNITY "" OFF)
set(ENGINE_UNITY_BATCH_SIZE 16 CACHE STRING "")
option(ENGINE_TESTS "" ON)
option(ENGINE_BENCH "" ON)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_UNITY_BUILD ${ENGINE_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ENGINE_UNITY_BATCH_SIZE})
add_library(signals STATIC crash.cpp quit.cpp)
add_library(words STATIC first.cpp second.cpp)
CMAKE
cat > "$tree/quit.h" <<'CPP'
#pragma once
namespace Engine {
const char* GetSignalName(int signal);
}
CPP
cat > "$tree/crash.cpp" <<'CPP'
namespace Engine {
namespace {
const char* GetSignalName(int) { return "signal"; }
} // namespace
const char* CrashLine(int signal) { return GetSignalName(signal); }
} // namespace Engine
CPP
cat > "$tree/quit.cpp" <<'CPP'
#include "quit.h"
namespace Engine {
namespace {
// In one batch after crash.cpp this finds the crash handler's name first.
const char* Describe(int signal) { return GetSignalName(signal); }
} // namespace
const char* GetSignalName(int signal) { return signal == 2 ? "SIGINT" : "signal N"; }
const char* Why(int signal) { return Describe(signal); }
} // namespace Engine
CPP
cat > "$tree/first.cpp" <<'CPP'
#include <string>
std::string First() { return "a"; }
CPP
cat > "$tree/second.cpp" <<'CPP'
std::string Second() { return "b"; }
CPP

check() { # check NAME WANTED-STATUS ARGS... : the script's status, its output in $work/out.txt
  local name=$1 want=$2 status=0
  shift 2
  "$tree/scripts/compile_alone.sh" "$@" > "$work/out.txt" 2>&1 || status=$?
  [ "$status" = "$want" ] || { cat "$work/out.txt"; fail "$name: status $status, not $want"; }
}
has() { # has NAME TEXT: the last output holds the line
  grep -qxF -- "$2" "$work/out.txt" || { cat "$work/out.txt"; fail "$1: no line '$2'"; }
}
check "the signal names" 1 --target signals build/alone 2
has "the signal names" "  Engine::GetSignalName: file-local in crash.cpp, also declared in quit.h quit.cpp"
grep -q "does not compile" "$work/out.txt" && fail "the signal names: the batch compiles, and alone too"
grep -q "^compile-alone check: 2 sources alone, 1 targets in one batch each and their file-local names, 1 failed" \
  "$work/out.txt" || { cat "$work/out.txt"; fail "the signal names: counts"; }
check "a lacking include" 1 --target words build/alone 2
has "a lacking include" "$tree/second.cpp: does not compile alone"
grep -q "^target words" "$work/out.txt" && fail "a lacking include: the batch of words compiles"
check "both targets" 1 build/alone 2
grep -q "^compile-alone check: 4 sources alone, 2 targets in one batch each and their file-local names, 2 failed" \
  "$work/out.txt" || { cat "$work/out.txt"; fail "both targets: counts"; }
check "an unknown target" 2 --target nothing build/alone 2
has "an unknown target" "compile-alone check: no compile command builds a target 'nothing'"
check "a target without its name" 2 --target

# --- The syntax tree's reading, a batch per case -------------------------------------
# Each case: the lines the check prints, with "@" for the case's folder,
# then its files, an argument "NAME<<<TEXT" each: its .cpp files are the
# batch's sources, in the order given; any other file is a header they
# include.
run_case() { # run_case NAME WANTED FILES...
  local name=$1 want=$2 dir=$work/case-$((++cases)) file
  shift 2
  mkdir -p "$dir"
  : > "$dir/sources.txt"
  for file in "$@"; do
    printf '%s\n' "${file#*<<<}" > "$dir/${file%%<<<*}"
    [[ ${file%%<<<*} != *.cpp ]] || printf '%s\n' "$dir/${file%%<<<*}" >> "$dir/sources.txt"
  done
  sed 's/.*/#include "&"/' "$dir/sources.txt" > "$dir/unity.cxx"
  local got
  # A batch that does not compile still has its tree read.
  got=$({ clang++ -std=c++17 -fsyntax-only -Wno-everything -Xclang -ast-dump "$dir/unity.cxx" 2> /dev/null || true; } |
    awk -v sources="$dir/sources.txt" -f "$here/file_local_names.awk" | sort)
  got=${got//"$dir/"/@}
  [ "$got" = "$(sort <<< "$want")" ] || fail "$name: printed"$'\n'"$got"$'\n'"wanted"$'\n'"$want"
}
cases=0
tab=$'\t'
run_case "static functions of other parameters" "Twice$tab@a.cpp @b.cpp$tab" \
  'a.cpp<<<static int Twice(int x) { return 2 * x; }' \
  'b.cpp<<<static double Twice(double x) { return 2 * x; }'
run_case "function templates in anonymous namespaces" "Game::As$tab@a.cpp @b.cpp$tab" \
  'a.cpp<<<namespace Game { namespace { template <class T> T* As(void* p) { return static_cast<T*>(p); } } }' \
  'b.cpp<<<namespace Game { namespace { template <class T> T* As(void* p, int) { return static_cast<T*>(p); } } }'
# Variables cannot be overloaded: the batch does not compile, and the
# name is still found.
run_case "const variables of a named namespace" "Engine::kSize$tab@a.cpp @b.cpp$tab" \
  'a.cpp<<<namespace Engine { const int kSize = 1; }' \
  'b.cpp<<<namespace Engine { constexpr int kSize = 2; }'
run_case "a file-local name beside a header's" "Engine::Clamp$tab@a.cpp$tab@m.h" \
  'm.h<<<namespace Engine { int Clamp(int v, int lo, int hi); }' \
  'a.cpp<<<namespace Engine { namespace { int Clamp(int v) { return v < 0 ? 0 : v; } } int Use(int v) { return Clamp(v); } }' \
  'b.cpp<<<#include "m.h"'
# A file-local name hides one of a namespace around its own from the calls
# within it: in one batch, the third source's call binds to the first's
# helper, and compiles.
run_case "a file-local function beside an enclosing namespace's" \
  "Engine::Platform::Describe$tab@a.cpp$tab@m.h (as Engine::Describe) @b.cpp (as Engine::Describe)" \
  'm.h<<<#pragma once
namespace Engine { const char* Describe(int signal); }' \
  'a.cpp<<<namespace Engine { namespace Platform { namespace { const char* Describe(int) { return "signal"; } }
const char* CrashLine(int signal) { return Describe(signal); } } }' \
  'b.cpp<<<#include "m.h"
namespace Engine { const char* Describe(int signal) { return signal == 2 ? "SIGINT" : "signal N"; } }' \
  'c.cpp<<<#include "m.h"
namespace Engine { namespace Platform { const char* Why(int signal) { return Describe(signal); } } }'
# A using namespace brings names into the namespace around both it and
# theirs (at namespace scope for the rest of the batch, in a function for
# the function): another namespace's name hidden by the file-local one, or
# beside it when both are brought in.
run_case "a using namespace of each name's" \
  "Engine::Platform::Name$tab@a.cpp$tab@m.h (as Other::Name, through using namespace Engine::Platform in @a.cpp and using namespace Other in @b.cpp)" \
  'm.h<<<#pragma once
namespace Other { int Name(double); }' \
  'a.cpp<<<namespace Engine { namespace Platform { namespace { int Name(int v) { return v; } } } }
using namespace Engine::Platform;' \
  'b.cpp<<<#include "m.h"
namespace Game { using namespace Other; int Use() { return Name(1); } }'
run_case "a using namespace of the other name's, in a function" \
  "Engine::Platform::Name$tab@a.cpp$tab@m.h (as Other::Name, through using namespace Other in @b.cpp)" \
  'm.h<<<#pragma once
namespace Other { int Name(double); }' \
  'a.cpp<<<namespace Engine { namespace Platform { namespace { int Name(int v) { return v; } } } }' \
  'b.cpp<<<#include "m.h"
namespace Engine { namespace Platform { int Use() { using namespace Other; return Name(1.5); } } }'
# Namespaces whose names cannot meet: a sibling's, one within the
# file-local name's, another brought in only where the file-local one is
# not seen (a namespace beside it, a function outside it).
run_case "namespaces that cannot meet" "" \
  'm.h<<<#pragma once
namespace Engine { namespace Audio { int Name(int); } namespace Platform { namespace Deep { int Name(int); } } }
namespace Other { int Name(int); }' \
  'a.cpp<<<namespace Engine { namespace Platform { namespace { int Name(int v) { return v; } } } }
namespace Game { using namespace Other; }' \
  'b.cpp<<<#include "m.h"
namespace Engine { namespace Audio { int Use() { using namespace Engine::Platform::Deep; return Name(1); } } }
int Global() { using namespace Other; return Name(1); }'
# Alike names that cannot meet: overloads in one source, other namespaces,
# operators, a const defined after its extern declaration, members,
# function-local statics, a header's own file-local helper, a lambda whose
# type names a path.
run_case "names that cannot meet" "" \
  'h.h<<<#pragma once
namespace { inline int Helper() { return 1; } }
namespace Engine { extern const int kTable[2]; struct S { static int Count(); }; }' \
  'a.cpp<<<#include "h.h"
namespace Engine { namespace { int Pick(int) { return 1; } int Pick(double) { return 2; }
struct P {}; bool operator==(P, P) { return true; } } const int kTable[2] = {1, 2};
int S::Count() { static int n = 0; return n; } }
namespace One { namespace { int Local() { return Helper(); } } }
static const char* kWords[] = {"a"};
auto kMake = [] { return 1; };' \
  'b.cpp<<<#include "h.h"
namespace Two { namespace { int Local() { return 2; } } }
namespace Engine { namespace { struct Q {}; bool operator==(Q, Q) { return true; } } int Count() { static int n = 0; return n; } }
static const char* const* Words() { static const char* kWords = "b"; return &kWords; }'

[ "$failures" = 0 ] && echo "compile-alone checks passed"
exit $((failures > 0))
