"""The skip summary of scripts/test.sh: a GoogleTest program under Wine with a passing and a skipped
case (SkipProbe.cpp) writes its results the way the test programs do, and the summary names the skipped
case with its reason and place, and nothing else.

Environment: SKIP_PROBE_EXE (the program), WINE (the loader); the Wine prefix comes from the test
environment.
"""

import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
EXE = os.environ.get("SKIP_PROBE_EXE", "")
WINE = os.environ.get("WINE", "")


class SkipSummary(unittest.TestCase):
    def summary(self, folder):
        proc = subprocess.run([sys.executable, os.path.join(HERE, "skip_summary.py"), folder],
                              capture_output=True, text=True, timeout=60)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        return proc.stdout.splitlines()

    def test_names_the_skipped_case_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            env = dict(os.environ, GTEST_OUTPUT="xml:Z:%s/" % folder)
            run = subprocess.run([WINE, EXE], env=env, capture_output=True, text=True, timeout=120)
            self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
            lines = self.summary(folder)
        self.assertEqual(lines[0], "Skipped GoogleTest cases (CTest counts them as passed): 1, from 1 result files")
        self.assertEqual(len(lines), 2, lines)
        self.assertRegex(lines[1], r"^  skip_probe: SkipProbe\.SkipsWithAReason: the probe's own reason "
                                   r"\(.*SkipProbe\.cpp:12\)$")

    def test_a_run_without_results_says_so(self):
        with tempfile.TemporaryDirectory() as folder:
            lines = self.summary(os.path.join(folder, "none"))
        self.assertEqual(lines, ["Skipped GoogleTest cases (CTest counts them as passed): 0, from 0 result files"])


if __name__ == "__main__":
    if not (EXE and WINE):
        sys.exit("SKIP_PROBE_EXE and WINE are not set")
    unittest.main()
