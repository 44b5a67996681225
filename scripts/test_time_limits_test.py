#!/usr/bin/env python3
"""The time-limit check (test_time_limits.py) on scratch build trees.

Each case configures a tree of its own whose tests are plain commands, some
with a time limit (TIMEOUT) and some without, and runs the check on it as
CI does: a tree with one test lacking its limit fails, naming that test
and no other; a tree whose tests all have one passes.

    test_time_limits_test.py CMAKE CTEST
"""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# (what, {test: its TIMEOUT, None for none}, wanted status, the tests it must name)
CASES = [
    ("one test without a limit among limited ones", {"limited": "60", "unlimited": None, "long": "1800"}, 1,
     ["unlimited"]),
    # CTest reads a limit of 0 as none: the test would run for ever.
    ("a limit of 0", {"zero": "0", "limited": "60"}, 1, ["zero"]),
    ("every test limited", {"short": "60", "long": "1800"}, 0, []),
    ("no tests", {}, 1, []),
]


def make_tree(root, tests):
    source = os.path.join(root, "source")
    os.makedirs(source)
    lines = ["cmake_minimum_required(VERSION 3.16)", "project(scratch NONE)", "enable_testing()"]
    for name, timeout in tests.items():
        lines.append(f"add_test(NAME {name} COMMAND true)")
        if timeout is not None:
            lines.append(f"set_tests_properties({name} PROPERTIES TIMEOUT {timeout})")
    with open(os.path.join(source, "CMakeLists.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")
    return source


def main(argv):
    if len(argv) != 3:
        print("usage: test_time_limits_test.py CMAKE CTEST", file=sys.stderr)
        return 2
    cmake, ctest = argv[1], argv[2]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for number, (what, tests, want_status, want_named) in enumerate(CASES):
            root = os.path.join(work, f"case-{number}")
            source = make_tree(root, tests)
            build = os.path.join(root, "build")
            subprocess.run([cmake, "-S", source, "-B", build], check=True, stdout=subprocess.DEVNULL)
            run = subprocess.run([sys.executable, os.path.join(HERE, "test_time_limits.py"), ctest, build],
                                 capture_output=True, text=True)
            named = sorted(line[len("no time limit (TIMEOUT): "):] for line in run.stdout.splitlines()
                           if line.startswith("no time limit (TIMEOUT): "))
            problems = []
            if run.returncode != want_status:
                problems.append(f"status {run.returncode}, not {want_status}")
            if named != sorted(want_named):
                problems.append(f"named {named}, not {sorted(want_named)}")
            if problems:
                failures += 1
                print(f"FAIL: {what}: {'; '.join(problems)}; its output:\n{run.stdout}{run.stderr}")
    if failures:
        return 1
    print(f"time-limit checks passed ({len(CASES)} trees)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
