#!/usr/bin/env python3
"""Prints scripts/test's last line, "N passed, N failed[, N skipped]", from CTest's JUnit
file and the result files the GoogleTest suites leave (tests/cmake/GTestSuites.cmake): it
counts cases, a suite by the cases its file holds.
Usage: count_results.py <ctest JUnit file> <GoogleTest results directory>"""
import os
import sys
import xml.etree.ElementTree as ET


# What CTest writes in a "notrun" test's skipped message when the test skipped itself.
SELF_SKIPS = ("SKIP_RETURN_CODE=", "SKIP_REGULAR_EXPRESSION_MATCHED")


def outcome(case):
    """passed, failed or skipped. A test CTest could not run (its program missing, say)
    failed: only a test disabled on purpose or a case skipped by its own test is skipped.
    GoogleTest marks a disabled case "notrun" too, but with the result "suppressed"."""
    if case.find("failure") is not None or case.find("error") is not None:
        return "failed"
    status = case.get("status", "")
    result = case.get("result", "")
    skipped = case.find("skipped")
    if status == "disabled" or result in ("suppressed", "skipped"):
        return "skipped"
    if status == "notrun":
        message = skipped.get("message", "") if skipped is not None else ""
        return "skipped" if message.startswith(SELF_SKIPS) else "failed"
    if status == "fail":
        return "failed"
    return "skipped" if skipped is not None else "passed"


def count(junit, results):
    counts = {"passed": 0, "failed": 0, "skipped": 0}
    try:
        root = ET.parse(junit).getroot()
        for case in root.iter("testcase"):
            result = outcome(case)
            cases = []
            path = os.path.join(results, case.get("name", "").replace("/", "_") + ".xml")
            if os.path.exists(path):
                try:
                    cases = [outcome(c) for c in ET.parse(path).getroot().iter("testcase")]
                except ET.ParseError:
                    cases = []
            for c in cases:
                counts[c] += 1
            # A suite whose process failed with no case failing (a leak found at exit, a
            # crash before its results were written) counts once more, as failed.
            if not cases or (result == "failed" and "failed" not in cases):
                counts[result] += 1
    except (OSError, ET.ParseError):
        counts["failed"] += 1
    return counts


def line(counts):
    text = f"{counts['passed']} passed, {counts['failed']} failed"
    if counts["skipped"]:
        text += f", {counts['skipped']} skipped"
    return text


if __name__ == "__main__":
    print(line(count(sys.argv[1], sys.argv[2])))
