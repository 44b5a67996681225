#!/usr/bin/env python3
"""Checks that every CTest test of a build tree has a time limit (TIMEOUT).

A test without one that hangs holds the whole run until CI's own limit, and
the report does not say which test it was; with one, CTest ends it and its
line says "***Timeout". The list is CTest's own (--show-only=json-v1), with
the GoogleTest programs' tests as CTest discovers them.

    test_time_limits.py CTEST BUILD_DIR [--list]

Prints each test without a limit and ends with status 1 when there is one;
--list also prints every test with its limit. The last line counts the tests
and gives the shortest and longest limit.
"""
import json
import subprocess
import sys


def limits(ctest, build):
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
    for test in json.loads(listing)["tests"]:
        timeout = None
        for prop in test.get("properties", []):
            if prop["name"] == "TIMEOUT":
                timeout = float(prop["value"])
        yield test["name"], timeout


def main(argv):
    if len(argv) not in (3, 4) or (len(argv) == 4 and argv[3] != "--list"):
        print(__doc__.strip().splitlines()[0], file=sys.stderr)
        print("usage: test_time_limits.py CTEST BUILD_DIR [--list]", file=sys.stderr)
        return 2
    found = list(limits(argv[1], argv[2]))
    missing = [name for name, timeout in found if not timeout]
    for name, timeout in found:
        if not timeout:
            print(f"no time limit (TIMEOUT): {name}")
        elif len(argv) == 4:
            print(f"{timeout:g} s  {name}")
    given = [timeout for _, timeout in found if timeout]
    if not found:
        print("no tests listed")
        return 1
    span = f", from {min(given):g} to {max(given):g} s" if given else ""
    print(f"{len(found)} tests, {len(given)} with a time limit{span}, {len(missing)} without")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
