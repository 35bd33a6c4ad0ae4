#!/usr/bin/env python3
"""End-to-end test: a SIGTERM during a JPEG save's conversion leaves no file behind, on a
private Xvfb server with real X input.

quillmarrow (a copy of the build's, with the converter library beside it, in a temporary folder)
opens a big JPEG made here, named on its command line, and saves its result through
ﾌｧｲﾙ > 名前を付けて保存(JPG)... The save writes a private bitmap into TMPDIR, then the converter
writes the JPEG beside the chosen file under a temporary name (.quillmarrow-XXXXXXXXXXXX.tmp).
As soon as that file appears the program gets a SIGTERM, as at a logout. It must end by that
signal, and leave neither the converter's file, nor the chosen file, nor the private bitmap.

--size WIDTHxHEIGHT sets the picture (5000x5000 by default: its conversion takes a moment).
Exit code 0 on success, 1 on a failed check.
"""

import argparse
import glob
import os
import shutil
import signal
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import CheckFailed, check, run_in_work_folder, stepper  # noqa: E402
from picture_checks import write_jpeg  # noqa: E402
from quillmarrow_ui import QuillmarrowWindow  # noqa: E402
from xsession import XSession  # noqa: E402

step = stepper("sigterm")


def run(args, work):
    bin_dir = os.path.join(work, "bin")
    private = os.path.join(work, "tmp")
    out = os.path.join(work, "out")
    for folder in (bin_dir, private, out):
        os.makedirs(folder)
    # The converter is looked for beside the program first.
    program = shutil.copy(args.program, bin_dir)
    shutil.copy(args.converter, bin_dir)
    width, height = args.size
    big = os.path.join(work, "big.jpg")
    write_jpeg(big, width, height)
    chosen = os.path.join(out, "result.jpg")
    converting = os.path.join(out, ".quillmarrow-*.tmp")

    with XSession(log_dir=work) as session:
        env = session.environment()
        env.update(HOME=work, XDG_CONFIG_HOME=os.path.join(work, "config"), XDG_RUNTIME_DIR=work, TMPDIR=private)
        os.chmod(work, 0o700)
        log = open(os.path.join(work, "quillmarrow.log"), "wb")
        process = subprocess.Popen([program, big], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT)
        try:
            window = QuillmarrowWindow(session, process)
            window.wait_until_pane_shows_picture(timeout=args.timeout)
            step(f"{width} x {height} open; saving its result as {chosen}")
            window.save_jpg(chosen)
            deadline = time.monotonic() + args.timeout
            while not glob.glob(converting):
                check(process.poll() is None, f"the program ended with code {process.returncode} during the save")
                check(not os.path.exists(chosen), "the conversion ended before its temporary file was seen")
                check(time.monotonic() < deadline, f"no converter's file appeared in {out} within {args.timeout} s")
                time.sleep(0.002)
            seen = sorted(os.listdir(out)) + sorted(os.listdir(private))
            process.send_signal(signal.SIGTERM)
            step(f"SIGTERM while the converter writes (seen: {seen})")
            try:
                code = process.wait(30)
            except subprocess.TimeoutExpired:
                raise CheckFailed("the program did not end within 30 s of its SIGTERM") from None
            check(code == -signal.SIGTERM, f"the program ended with {code}, not by its SIGTERM")
            left = [os.path.join(out, f) for f in os.listdir(out)] + [os.path.join(private, f) for f in os.listdir(private)]
            check(not left, f"files were left behind: {left}")
            step("it ended by the signal and left nothing in the chosen folder or in TMPDIR")
        except BaseException:
            session.save_failure_screenshot(work)
            raise
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
            log.close()


def size(text):
    width, _, height = text.partition("x")
    return int(width), int(height)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the quillmarrow executable to test")
    parser.add_argument("--converter", required=True, help="the converter library it loads (libquilmarrow.so)")
    parser.add_argument("--size", type=size, default=(5000, 5000), help="the picture, WIDTHxHEIGHT")
    parser.add_argument("--timeout", type=float, default=120.0)
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()
    return run_in_work_folder("quillmarrow-sigterm-", args.keep, lambda work: run(args, work), step)


if __name__ == "__main__":
    sys.exit(main())
