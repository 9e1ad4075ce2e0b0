"""scripts/test's last line (tests/cmake/count_results.py) counts each case as what it
was: a disabled or self-skipped one as skipped, a failure or a test that could not run as
failed. The elements are those CTest's JUnit file and GoogleTest's result files hold.
Usage: test_count_results.py <source root> [<bundle>]"""
import os
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = sys.argv[1]
del sys.argv[1:]
sys.path.insert(0, os.path.join(ROOT, "tests", "cmake"))

import count_results  # noqa: E402

# As GoogleTest writes them.
GTEST_PASSED = '<testcase name="Ok" status="run" result="completed" classname="A" />'
GTEST_DISABLED = '<testcase name="DISABLED_Off" status="notrun" result="suppressed" classname="A" />'
GTEST_SKIPPED = ('<testcase name="Skip" status="run" result="skipped" classname="A">'
                 '<skipped message="t.cpp:4 why" /></testcase>')
GTEST_FAILED = ('<testcase name="Bad" status="run" result="completed" classname="A">'
                '<failure message="t.cpp:5 Expected equality" type="" /></testcase>')
# As CTest writes them.
CTEST_PASSED = '<testcase name="ok" classname="ok" status="run"><system-out/></testcase>'
CTEST_FAILED = ('<testcase name="bad" classname="bad" status="fail">'
                '<failure message="Failed"/></testcase>')
CTEST_MISSING = ('<testcase name="missing" classname="missing" status="notrun">'
                 '<skipped message="Unable to find executable"/></testcase>')
CTEST_DISABLED = '<testcase name="dis" classname="dis" status="disabled"><system-out>Disabled</system-out></testcase>'
CTEST_SKIP_CODE = ('<testcase name="sk" classname="sk" status="notrun">'
                   '<skipped message="SKIP_RETURN_CODE=4"/></testcase>')
CTEST_SKIP_TEXT = ('<testcase name="skr" classname="skr" status="notrun">'
                   '<skipped message="SKIP_REGULAR_EXPRESSION_MATCHED"/></testcase>')


class CountResultsTest(unittest.TestCase):
    def test_each_case_counts_as_what_it_was(self):
        cases = [
            ("GoogleTest: passed", GTEST_PASSED, "passed"),
            ("GoogleTest: disabled", GTEST_DISABLED, "skipped"),
            ("GoogleTest: skipped by the case", GTEST_SKIPPED, "skipped"),
            ("GoogleTest: failed", GTEST_FAILED, "failed"),
            ("CTest: passed", CTEST_PASSED, "passed"),
            ("CTest: failed", CTEST_FAILED, "failed"),
            ("CTest: its program missing", CTEST_MISSING, "failed"),
            ("CTest: disabled", CTEST_DISABLED, "skipped"),
            ("CTest: skipped by its exit status", CTEST_SKIP_CODE, "skipped"),
            ("CTest: skipped by its output", CTEST_SKIP_TEXT, "skipped"),
        ]
        for name, xml, expected in cases:
            with self.subTest(name):
                self.assertEqual(count_results.outcome(ET.fromstring(xml)), expected)

    def test_the_line_counts_the_cases_of_every_suite(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        results = os.path.join(folder, "gtest-results")
        os.mkdir(results)

        def write(path, cases):
            with open(path, "w") as f:
                f.write(f'<testsuites><testsuite name="A">{"".join(cases)}</testsuite></testsuites>')

        junit = os.path.join(folder, "junit.xml")
        write(junit, [
            '<testcase name="prog.Quiet" status="run"/>',
            '<testcase name="prog.Broken" status="fail"><failure message="Failed"/></testcase>',
            CTEST_MISSING, CTEST_DISABLED, CTEST_PASSED])
        write(os.path.join(results, "prog.Quiet.xml"), [GTEST_PASSED, GTEST_DISABLED, GTEST_SKIPPED])
        write(os.path.join(results, "prog.Broken.xml"), [GTEST_PASSED, GTEST_FAILED, GTEST_DISABLED])

        counts = count_results.count(junit, results)
        self.assertEqual(counts, {"passed": 3, "failed": 2, "skipped": 4})
        self.assertEqual(count_results.line(counts), "3 passed, 2 failed, 4 skipped")


if __name__ == "__main__":
    unittest.main()
