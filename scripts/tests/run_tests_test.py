#!/usr/bin/env python3
"""scripts/run-tests on fixture CTest projects: one try per test, daemons ended."""
import os
import subprocess
import tempfile
import time
import unittest

RUN_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "run-tests")


def configured(scratch, tests):
    """A configured build folder of a project whose tests are `tests`: (name, shell command) pairs."""
    source, build = os.path.join(scratch, "source"), os.path.join(scratch, "build")
    os.makedirs(source)
    with open(os.path.join(source, "CMakeLists.txt"), "w", encoding="utf-8") as lists:
        lists.write("cmake_minimum_required(VERSION 3.25)\nproject(fixture NONE)\nenable_testing()\n")
        for name, command in tests:
            lists.write(f"add_test(NAME {name} COMMAND sh -c [=[{command}]=])\n")
            lists.write(f"set_tests_properties({name} PROPERTIES WORKING_DIRECTORY {scratch})\n")
    subprocess.run(["cmake", "-S", source, "-B", build], check=True, capture_output=True)
    return build


def run(build):
    return subprocess.run([RUN_TESTS, build], capture_output=True, text=True)


class RunTests(unittest.TestCase):
    def test_a_test_that_fails_its_first_try_fails_the_run(self):
        with tempfile.TemporaryDirectory() as scratch:
            # Fails once, then passes: a retry would hide it.
            build = configured(scratch, [("steady", "true"),
                                         ("flaky", "echo try >> tries; [ $(wc -l < tries) -gt 1 ]")])
            done = run(build)
            self.assertNotEqual(done.returncode, 0, done.stdout)
            self.assertIn("flaky", done.stdout)
            with open(os.path.join(scratch, "tries"), encoding="utf-8") as tries:
                self.assertEqual(tries.read().count("try"), 1)

    def test_a_passing_suite_passes_and_its_daemons_are_ended(self):
        with tempfile.TemporaryDirectory() as scratch:
            build = configured(scratch, [("leaves_a_daemon", "sleep 600 > /dev/null 2>&1 & echo $! > daemon")])
            done = run(build)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            with open(os.path.join(scratch, "daemon"), encoding="utf-8") as daemon:
                pid = int(daemon.read())
            # The signal is sent before the script returns; the process may take a moment to go.
            deadline = time.monotonic() + 60
            while os.path.exists(f"/proc/{pid}") and time.monotonic() < deadline:
                time.sleep(0.05)
            self.assertFalse(os.path.exists(f"/proc/{pid}"), "the daemon a test left is still running")


if __name__ == "__main__":
    unittest.main()
