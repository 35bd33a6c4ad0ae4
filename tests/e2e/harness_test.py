#!/usr/bin/env python3
"""Checks of the end-to-end harness itself that need no X server: what the program, run as
an unprivileged user, is given to read, and that the scripts leave no bytecode beside them."""

import os
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from end_to_end import nobody, readable_sanitizer_files  # noqa: E402


class SanitizerFiles(unittest.TestCase):
    def test_a_suppression_list_in_a_private_folder_is_copied_where_everyone_can_read_it(self):
        with tempfile.TemporaryDirectory() as private, tempfile.TemporaryDirectory() as work:
            os.chmod(private, 0o700)  # as a `mktemp -d` checkout is
            os.chmod(work, 0o755)
            original = os.path.join(private, "lsan.supp")
            with open(original, "w") as f:
                f.write("leak:libdbus-1.so\n")
            env = {
                "LSAN_OPTIONS": f"report_objects=1:suppressions={original}:verbosity=0",
                "ASAN_OPTIONS": "detect_leaks=1",
                "HOME": private,
            }
            readable_sanitizer_files(env, os.path.join(work, "sanitizer"))

            options = env["LSAN_OPTIONS"].split(":")
            self.assertEqual(options[0], "report_objects=1")
            self.assertEqual(options[2], "verbosity=0")
            copy = options[1].split("=", 1)[1]
            self.assertTrue(copy.startswith(os.path.join(work, "sanitizer") + os.sep), copy)
            with open(copy) as f:
                self.assertEqual(f.read(), "leak:libdbus-1.so\n")
            self.assertEqual(env["ASAN_OPTIONS"], "detect_leaks=1")
            self.assertEqual(env["HOME"], private)
            if os.geteuid() == 0:
                uid, gid = nobody()
                reader = subprocess.run(["cat", copy], user=uid, group=gid, extra_groups=[], capture_output=True)
                self.assertEqual(reader.returncode, 0, reader.stderr)


class NoBytecode(unittest.TestCase):
    def test_the_scripts_and_their_helpers_write_no_bytecode_into_the_source_tree(self):
        here = os.path.dirname(os.path.abspath(__file__))
        cache = os.path.join(here, "__pycache__")

        def cached():
            return set(os.listdir(cache)) if os.path.isdir(cache) else set()

        before = cached()
        # As a developer runs them by hand: without the test environment's setting.
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONDONTWRITEBYTECODE", "PYTHONPYCACHEPREFIX")}
        for script in ("end_to_end.py", "busy_pointer.py", "desktop_e2e.py"):
            result = subprocess.run([sys.executable, os.path.join(here, script), "--help"], env=env,
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 0, f"{script}: {result.stderr}")
        self.assertEqual(cached() - before, set())


if __name__ == "__main__":
    unittest.main()
