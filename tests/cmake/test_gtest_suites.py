"""A GoogleTest program's suites become CTest tests when ctest starts
(tests/cmake/GTestSuites.cmake), and scripts/test counts the results
(tests/cmake/count_results.py). A program whose suites cannot be listed, that lists
none or that is not built fails the run, never passes for its cases; a failed listing is
not kept, so the next ctest lists the suites again; and a test CTest could not run
counts as failed. The programs are shell scripts that answer as GoogleTest programs do.
Usage: test_gtest_suites.py <cmake> <ctest> <source root>"""
import os
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
import xml.etree.ElementTree as ET

CMAKE, CTEST, ROOT = sys.argv[1:4]
del sys.argv[1:]
sys.path.insert(0, os.path.join(ROOT, "tests", "cmake"))

import count_results  # noqa: E402

# Answers as a GoogleTest program does, after the word in "mode" next to it: "ok" lists
# two suites, "empty" none, "once" fails to list once (as under a memory limit) and then
# lists as "ok". Each listing is noted in listings.log.
PROGRAM = """#!/bin/sh
here=$(dirname "$0")
mode=$(cat "$here/mode")
if [ "$1" = --gtest_list_tests ]; then
  echo listed >>"$here/listings.log"
  echo "Running main() from gtest_main.cc"
  case "$mode" in
    once) echo ok >"$here/mode"; echo "listing refused: out of memory" >&2; exit 3 ;;
    empty) exit 0 ;;
  esac
  printf 'Alpha.\\n  One\\n  Two\\nBeta.\\n  One\\n'
fi
exit 0
"""


class GTestSuitesTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.program = os.path.join(self.folder, "fake.sh")
        with open(self.program, "w") as f:
            f.write(PROGRAM)
        os.chmod(self.program, 0o755)
        self.set_mode("ok")
        with open(os.path.join(self.folder, "CMakeLists.txt"), "w") as f:
            f.write(textwrap.dedent(f"""\
                cmake_minimum_required(VERSION 3.25)
                project(fixture NONE)
                enable_testing()
                include([=[{ROOT}/tests/cmake/GTestSuites.cmake]=])
                add_executable(fake IMPORTED)
                set_target_properties(fake PROPERTIES IMPORTED_LOCATION [=[{self.program}]=])
                gtest_add_suites(fake LABELS unit)
                add_executable(ghost IMPORTED)
                set_target_properties(ghost PROPERTIES IMPORTED_LOCATION [=[{self.folder}/ghost]=])
                gtest_add_suites(ghost LABELS unit)
                add_test(NAME missing COMMAND [=[{self.folder}/missing]=])
                """))
        self.build = os.path.join(self.folder, "build")
        subprocess.run([CMAKE, "-S", self.folder, "-B", self.build], check=True, capture_output=True)

    def set_mode(self, mode):
        with open(os.path.join(self.folder, "mode"), "w") as f:
            f.write(mode)

    def listings(self):
        path = os.path.join(self.folder, "listings.log")
        if not os.path.exists(path):
            return 0
        with open(path) as f:
            return len(f.readlines())

    def ctest(self, pattern):
        """(status, output with its lines joined by single spaces, {test: "passed"/"failed"/
        "skipped"}, counted line) of a ctest run."""
        junit = os.path.join(self.build, "junit.xml")
        run = subprocess.run([CTEST, "--test-dir", self.build, "-R", pattern, "--output-on-failure",
                              "--output-junit", junit], capture_output=True, text=True)
        cases = {c.get("name"): count_results.outcome(c) for c in ET.parse(junit).getroot().iter("testcase")}
        line = count_results.line(count_results.count(junit, os.path.join(self.build, "gtest-results")))
        return run.returncode, " ".join((run.stdout + run.stderr).split()), cases, line

    def test_a_listing_that_fails_fails_the_run_and_is_done_again(self):
        status, _, cases, line = self.ctest(r"^fake\.")
        self.assertEqual((status, cases), (0, {"fake.Alpha": "passed", "fake.Beta": "passed"}))
        self.assertEqual(self.listings(), 1)

        # The program is rebuilt, and its listing fails as ctest starts, but not later:
        # the test standing for its suites fails all the same.
        self.set_mode("once")
        listed = os.path.join(self.build, "fake_suites.cmake")
        earlier = os.path.getmtime(listed) - 10
        os.utime(listed, (earlier, earlier))
        status, output, cases, line = self.ctest(r"^fake\.")
        self.assertNotEqual(status, 0)
        self.assertEqual(cases, {"fake.LIST_TESTS": "failed"})
        self.assertEqual(line, "0 passed, 1 failed")
        self.assertIn("fake: its suites were not run: --gtest_list_tests failed when ctest started (3); "
                      "they are listed again when ctest next starts", output)
        self.assertIn("listing refused: out of memory", output)

        # The program unchanged, the next ctest lists its suites.
        before = self.listings()
        status, _, cases, line = self.ctest(r"^fake\.")
        self.assertEqual((status, cases), (0, {"fake.Alpha": "passed", "fake.Beta": "passed"}))
        self.assertEqual(self.listings(), before + 1)
        # And a list that named suites is kept while the program is unchanged.
        self.ctest(r"^fake\.")
        self.assertEqual(self.listings(), before + 1)

    def test_a_program_without_suites_to_run_fails(self):
        self.set_mode("empty")
        cases = [
            (r"^fake\.", "fake.NO_SUITES", "fake: its suites were not run: --gtest_list_tests named no test suite"),
            (r"^ghost\.", "ghost.NOT_BUILT", f"ghost: its suites were not run: {self.folder}/ghost is not built"),
        ]
        for pattern, name, reason in cases:
            with self.subTest(name=name):
                status, output, found, line = self.ctest(pattern)
                self.assertNotEqual(status, 0)
                self.assertEqual(found, {name: "failed"})
                self.assertEqual(line, "0 passed, 1 failed")
                self.assertIn(reason, output)

    def test_a_test_that_could_not_run_counts_as_failed(self):
        status, _, cases, line = self.ctest(r"^missing$")
        self.assertNotEqual(status, 0)
        self.assertEqual(cases, {"missing": "failed"})
        self.assertEqual(line, "0 passed, 1 failed")


if __name__ == "__main__":
    unittest.main()
