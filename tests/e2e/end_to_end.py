#!/usr/bin/env python3
"""End-to-end test: install the build into a temporary prefix, start the installed program
on a private Xvfb server and use it with real X input, then check what it wrote.

  1. cmake --install BUILD --prefix TMP/prefix, and the installed tree's files.
  2. quillmarrow from TMP/prefix/bin, made read-only as an installed program's folder is
     (as root, the program runs as "nobody"), HOME and XDG_CONFIG_HOME in TMP: open the picture
     through ﾌｧｲﾙ > 開く... (path typed into the dialog), ﾊﾟﾀｰﾝ②, hsDif's right arrow three
     times (10 -> 13), ｽﾀｰﾄ tapped on the window while it is inactive, wait for the end (ｽﾀｰﾄ
     has the focus again), save as BMP and as JPEG through the save dialogs, stray Return and
     Space (the program goes on), close the window with WM_DELETE_WINDOW (what its close box
     sends). Then a second start, in a home of its own: 終了 tapped while the window is
     inactive ends the program at once.
  3. The BMP equals quillmarrow-sketch's output for the same settings byte for byte; the JPEG
     decodes to the picture's size and shows the same sketch; the settings file in the user's
     configuration folder holds IMG_PATH, Dif and PUT_PATH; no temporary file is left; the
     JPEG converter was loaded from the installed tree.

With --screenshots DIR it also writes DIR/open.png and DIR/finished.png (the window with the
photograph open, and with its sketch finished). Exit code 0 on success, 1 on a failed check.
"""

import argparse
import os
import pwd
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The helper modules sit beside this script; no bytecode is left in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from checks import CheckFailed, check, stepper  # noqa: E402
from picture_checks import decode_jpeg, mean_difference, read_bmp24  # noqa: E402
from quillmarrow_ui import CMD_START, QuillmarrowWindow, centre  # noqa: E402
from xsession import XSession  # noqa: E402

PATTERN = 2
EFFECT_AT_START = 10  # no settings file yet
ARROW_CLICKS = 3
EFFECT = EFFECT_AT_START + ARROW_CLICKS

INSTALLED_FILES = [
    "bin/quillmarrow",
    "bin/quillmarrow-sketch",
    "lib/quillmarrow/libquilmarrow.so",
    "share/applications/quillmarrow.desktop",
    "share/icons/hicolor/32x32/apps/quillmarrow.png",
    "share/doc/quillmarrow/COPYING",
]

step = stepper("e2e")


def install(build_dir, prefix):
    step(f"cmake --install {build_dir} --prefix {prefix}")
    result = subprocess.run(
        ["cmake", "--install", build_dir, "--prefix", prefix], capture_output=True, text=True, timeout=300
    )
    check(result.returncode == 0, f"cmake --install failed:\n{result.stdout}\n{result.stderr}")
    for relative in INSTALLED_FILES:
        check(os.path.isfile(os.path.join(prefix, relative)), f"the install has no {relative}")
    for program in ("bin/quillmarrow", "bin/quillmarrow-sketch"):
        check(os.access(os.path.join(prefix, program), os.X_OK), f"{program} is not executable")
    entry = read_desktop_entry(os.path.join(prefix, "share/applications/quillmarrow.desktop"))
    check(entry.get("Type") == "Application", "the desktop entry is not of Type=Application")
    program = os.path.join(prefix, "bin", "quillmarrow")
    check(entry.get("Exec") == f"{program} %f", f"the desktop entry runs {entry.get('Exec')!r}, not {program}")
    check(entry.get("Icon") == "quillmarrow", f"the desktop entry names the icon {entry.get('Icon')!r}")


def read_desktop_entry(path):
    entry = {}
    group = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line and not line.startswith("#"):
                key, value = line.split("=", 1)
                entry[key.strip()] = value.strip()
    return entry


def read_settings(path):
    """The keys of [Section] in file order, as (key, value) pairs."""
    pairs = []
    section = None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if line.startswith("["):
                section = line.strip()
            elif section == "[Section]" and "=" in line:
                key, value = line.split("=", 1)
                pairs.append((key, value))
    return pairs


# A save's temporary file is removed when one of these ends the program.
CLEANUP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)


def check_signal_cleanup_from_the_start(pid):
    """Every save registers its temporary file with handlers for CLEANUP_SIGNALS; they must be
    in place before the first save of any kind. A signal this script itself was started
    ignoring (as under nohup) is inherited ignored, and the program rightly leaves it so."""
    with open(f"/proc/{pid}/status") as f:
        fields = dict(line.split(":", 1) for line in f if ":" in line)
    caught = int(fields["SigCgt"], 16)
    missing = [s.name for s in CLEANUP_SIGNALS
               if not caught >> (s - 1) & 1 and signal.getsignal(s) != signal.SIG_IGN]
    check(not missing, f"before any save the program does not catch {missing}: a save ended by one "
          "would leave its temporary file behind")
    step("SIGINT, SIGTERM and SIGHUP are caught from the start")


def wait_for_file(path, timeout=30.0):
    deadline = time.monotonic() + timeout
    while not os.path.isfile(path):
        check(time.monotonic() < deadline, f"{path} was not written within {timeout} s")
        time.sleep(0.1)


# A sanitizer option that names a file: "suppressions=PATH", PATH bare or quoted.
_SANITIZER_FILE_OPTION = re.compile(r"(?P<lead>^|[:,\s])suppressions=(?P<path>\"[^\"]*\"|'[^']*'|[^:,\s]+)")


def readable_sanitizer_files(env, folder):
    """Copies the files that the sanitizers' options in env name (suppression lists) into
    folder, readable by everyone, and points the options at the copies. The program may run
    as another user, who cannot read the originals inside a private checkout (mode 0700, as
    a `mktemp -d` folder or root's home is); a sanitizer that cannot read its suppressions
    ends the program."""
    for name in [n for n in env if n.endswith("SAN_OPTIONS")]:
        def copy(match, name=name):
            source = match.group("path").strip("\"'")
            check(os.path.isfile(source), f"{name} names {source}, which is not a file")
            os.makedirs(folder, exist_ok=True)
            os.chmod(folder, 0o755)
            target = os.path.join(folder, f"{name}-{os.path.basename(source)}")
            shutil.copyfile(source, target)
            os.chmod(target, 0o644)
            return f"{match.group('lead')}suppressions={target}"

        env[name] = _SANITIZER_FILE_OPTION.sub(copy, env[name])


def end_with_a_tap_on_the_inactive_window(session, work, program, env, user):
    """Starts the program again, in a home of its own, and taps 終了 while the window is
    inactive: the press activates the window, and the program ends at once, having written
    its settings."""
    home = os.path.join(work, "home-tap")
    os.makedirs(home)
    if user:
        os.chown(home, user["user"], user["group"])
    env = dict(env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               LD_DEBUG_OUTPUT=os.path.join(work, "ld", "quillmarrow-tap"))
    with open(os.path.join(work, "quillmarrow-tap.log"), "wb") as log:
        process = subprocess.Popen([program], cwd=work, env=env, stdout=log, stderr=subprocess.STDOUT, **user)
        try:
            window = QuillmarrowWindow(session, process)
            window.deactivate()
            step("a second start: 終了 tapped while the window is inactive")
            x, y = window.to_screen(*centre(window.cmd_end()))
            session.move(x, y)
            window.idle()
            session.tap(x, y)  # no ping afterwards: the window is to be gone
            try:
                code = process.wait(10)
            except subprocess.TimeoutExpired:
                raise CheckFailed("a tap on 終了 of the inactive window did not end the program") from None
            check(code == 0, f"the program ended with code {code}")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    settings = os.path.join(home, ".config", "quillmarrow", "Quilmarrow.ini")
    check(os.path.isfile(settings), f"ending with 終了 wrote no settings file at {settings}")


def run_program(args, session, work, picture, screenshots):
    prefix = os.path.join(work, "prefix")
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    pictures = os.path.join(work, "pictures")
    out = os.path.join(work, "out")
    temporary = os.path.join(work, "tmp")
    writable = (home, runtime, out, temporary, os.path.join(work, "ld"))
    for folder in (pictures, *writable):
        os.makedirs(folder, exist_ok=True)
    opened = os.path.join(pictures, os.path.basename(picture))
    shutil.copyfile(picture, opened)

    # As installed for everyone: the program's folder is not the user's to write, so the
    # settings go to the user's configuration folder. Root may write anywhere, so as root the
    # program runs as the unprivileged user "nobody", owner of the folders it writes to.
    os.chmod(os.path.join(prefix, "bin"), 0o555)
    user = {}
    if os.geteuid() == 0:
        uid, gid = nobody()
        os.chmod(work, 0o755)
        folder = os.path.dirname(work)
        while folder != os.path.dirname(folder):
            check(os.stat(folder).st_mode & 0o001, f"{folder} is closed to other users; choose another --work-dir")
            folder = os.path.dirname(folder)
        for folder in writable:
            os.chown(folder, uid, gid)
        user = dict(user=uid, group=gid, extra_groups=[])
    os.chmod(runtime, 0o700)

    env = session.environment()
    env.update(
        HOME=home,
        XDG_CONFIG_HOME=os.path.join(home, ".config"),
        XDG_RUNTIME_DIR=runtime,
        TMPDIR=temporary,
        LANG="C.UTF-8",
        # The dynamic loader lists every file it opens: the proof of which converter was used.
        LD_DEBUG="files",
        LD_DEBUG_OUTPUT=os.path.join(work, "ld", "quillmarrow"),
    )
    env.pop("LC_ALL", None)
    program = os.path.join(prefix, "bin", "quillmarrow")
    if user:
        readable_sanitizer_files(env, os.path.join(work, "sanitizer"))
    log = open(os.path.join(work, "quillmarrow.log"), "wb")
    step(f"starting {prefix}/bin/quillmarrow on {session.display}" + (" as nobody" if user else ""))
    process = subprocess.Popen(
        [program],
        cwd=work,
        env=env,
        stdout=log,
        stderr=subprocess.STDOUT,
        **user,
    )
    try:
        window = QuillmarrowWindow(session, process)
        step(f"window {window.window:#x} at {window.left},{window.top} {window.width}x{window.height}, "
             f"client from y={window.client_top}")
        check_signal_cleanup_from_the_start(process.pid)

        step(f"opening {opened} through the open dialog")
        window.open_file(opened)
        window.park_pointer()
        window.wait_until_pane_shows_picture()
        if screenshots:
            time.sleep(0.5)
            shoot(session, window, os.path.join(screenshots, "open.png"))

        step(f"pattern {PATTERN}, hsDif right arrow x{ARROW_CLICKS}")
        window.choose_pattern(PATTERN)
        window.click_hs_dif_arrow(right=True, times=ARROW_CLICKS)
        window.park_pointer()
        time.sleep(0.3)
        clear_before = window.grab(window.cmd_clear())
        start_unfocused = window.grab(CMD_START)

        # A window that is not active learns it is only as the press arrives; a tap's release
        # follows at once, and must still be a click.
        step("ｽﾀｰﾄ, tapped on the window while it is inactive")
        window.deactivate()
        window.tap(CMD_START)
        window.park_pointer()
        window.wait_until_finished(clear_before, timeout=args.run_timeout)
        step("the run has finished")
        # ｽﾀｰﾄ, disabled during the run, has the focus back (its face shows it), not 終了.
        start_focused = window.grab(CMD_START)
        check(start_focused.rgb != start_unfocused.rgb, "ｽﾀｰﾄ does not have the focus after the run")
        # The sketch on screen: black marks on white in the result pane.
        pane = window.grab((*window.pane_origin(1), 128, 128))
        shades = {pane.pixel(x, y) for x in range(128) for y in range(128)}
        check({(0, 0, 0), (255, 255, 255)} <= shades, "the result pane shows no black marks on white")
        if screenshots:
            time.sleep(0.5)
            shoot(session, window, os.path.join(screenshots, "finished.png"))

        bmp = os.path.join(out, "sketch.bmp")
        jpg = os.path.join(out, "sketch.jpg")
        step(f"saving {bmp}")
        window.save_bmp(bmp)
        wait_for_file(bmp)
        step(f"saving {jpg}")
        window.save_jpg(jpg)
        wait_for_file(jpg)

        # With ｽﾀｰﾄ focused a stray key starts a run (of the same sketch); it never reaches 終了.
        for key in ("Return", "space"):
            step(f"a stray {key}")
            window.wait_until_active()
            window.wait_until_steady(CMD_START, [start_focused], what="ｽﾀｰﾄ to have the focus")
            session.key(key)
            try:
                code = process.wait(2.0)
                raise CheckFailed(f"a stray {key} after the run ended the program (code {code})")
            except subprocess.TimeoutExpired:
                pass
            window.idle()

        step("closing the window (WM_DELETE_WINDOW)")
        code = window.close_by_close_box()
        check(code == 0, f"the program ended with code {code}")

        end_with_a_tap_on_the_inactive_window(session, work, program, env, user)
    except BaseException:
        session.save_failure_screenshot(work)
        raise
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        log.close()
    return opened, out


def nobody():
    try:
        entry = pwd.getpwnam("nobody")
        return entry.pw_uid, entry.pw_gid
    except KeyError:
        return 65534, 65534


def shoot(session, window, path):
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    session.grab(window.left, window.top, window.width, window.height).save_png(path)
    step(f"screenshot {path}")


def check_results(work, opened, out):
    prefix = os.path.join(work, "prefix")
    bmp = os.path.join(out, "sketch.bmp")
    jpg = os.path.join(out, "sketch.jpg")

    reference = os.path.join(work, "reference.bmp")
    step(f"quillmarrow-sketch --pattern {PATTERN} --effect {EFFECT}")
    result = subprocess.run(
        [os.path.join(prefix, "bin", "quillmarrow-sketch"), "--pattern", str(PATTERN), "--effect", str(EFFECT),
         opened, reference],
        capture_output=True, text=True, timeout=120, env=dict(os.environ, QT_QPA_PLATFORM="offscreen"),
    )
    check(result.returncode == 0, f"quillmarrow-sketch failed ({result.returncode}): {result.stderr}")
    with open(bmp, "rb") as a, open(reference, "rb") as b:
        saved, expected = a.read(), b.read()
    if saved != expected:
        width, height, rgb = read_bmp24(bmp)
        ref_width, ref_height, ref_rgb = read_bmp24(reference)
        detail = f"{width}x{height} against {ref_width}x{ref_height}"
        if (width, height) == (ref_width, ref_height):
            differing = sum(1 for i in range(0, len(rgb), 3) if rgb[i : i + 3] != ref_rgb[i : i + 3])
            detail += f", {differing} pixels differ"
        raise CheckFailed(f"the saved BMP is not the companion's output for the same settings ({detail})")
    step("the saved BMP equals the companion's, byte for byte")

    width, height, sketch = read_bmp24(bmp)
    jpeg_width, jpeg_height, jpeg_rgb = decode_jpeg(jpg)
    check((jpeg_width, jpeg_height) == (width, height),
          f"the JPEG is {jpeg_width}x{jpeg_height}, the result {width}x{height}")
    difference = mean_difference(jpeg_rgb, sketch)
    # A sketch of black marks on white differs from its JPEG mostly by ringing at the marks; a
    # different picture differs by far more.
    check(difference < 12, f"the JPEG differs from the saved BMP by {difference:.1f} per channel on average")
    step(f"the JPEG decodes to {jpeg_width}x{jpeg_height}, {difference:.2f} per channel from the BMP")

    # The program's folder was not writable, so the settings are in the configuration folder
    # (and none beside the program).
    settings = os.path.join(work, "home", ".config", "quillmarrow", "Quilmarrow.ini")
    check(not os.path.exists(os.path.join(prefix, "bin", "Quilmarrow.ini")),
          "a settings file was written into the program's folder")
    check(os.path.isfile(settings), f"no settings file at {settings}")
    pairs = read_settings(settings)
    expected_pairs = [
        ("IMG_PATH", os.path.dirname(opened)),
        ("Dif", f" {EFFECT}"),
        ("PUT_PATH", out),
    ]
    check(pairs == expected_pairs, f"{settings} holds {pairs}, expected {expected_pairs}")
    step(f"{settings} holds {pairs}")

    left = os.listdir(os.path.join(work, "tmp"))
    check(not left, f"the JPEG save left temporary files behind: {left}")

    converter = os.path.realpath(os.path.join(prefix, "lib", "quillmarrow", "libquilmarrow.so"))
    loaded = set()
    ld_folder = os.path.join(work, "ld")
    for name in os.listdir(ld_folder):
        with open(os.path.join(ld_folder, name), errors="replace") as f:
            for line in f:
                # "  PID:\tfile=PATH [0];  dynamically loaded by ..."
                if "file=" in line and "libquilmarrow.so" in line:
                    loaded.add(os.path.realpath(line.split("file=", 1)[1].split(" [", 1)[0]))
    check(loaded, "the program never loaded libquilmarrow.so")
    check(loaded == {converter}, f"the converter was loaded from {sorted(loaded)}, not from {converter}")
    step("the converter came from the installed tree")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--picture", required=True, help="the photograph to open")
    parser.add_argument("--work-dir", help="where the temporary folder goes (default: the system's)")
    parser.add_argument("--screenshots", help="write open.png and finished.png into this folder")
    parser.add_argument("--screen", default="1280x1024", help="Xvfb screen size, WIDTHxHEIGHT")
    parser.add_argument("--run-timeout", type=float, default=300.0, help="seconds a sketch run may take")
    parser.add_argument("--keep", action="store_true", help="keep the temporary folder")
    args = parser.parse_args()

    for tool in ("Xvfb", "xdotool", "cmake"):
        if shutil.which(tool) is None:
            print(f"e2e: {tool} is not installed", file=sys.stderr)
            return 1
    if args.work_dir:
        os.makedirs(args.work_dir, exist_ok=True)
    work = tempfile.mkdtemp(prefix="quillmarrow-e2e-", dir=args.work_dir)
    screen_width, screen_height = (int(n) for n in args.screen.split("x"))
    ok = False
    try:
        install(os.path.abspath(args.build_dir), os.path.join(work, "prefix"))
        with XSession(screen_width, screen_height, log_dir=work) as session:
            opened, out = run_program(args, session, work, os.path.abspath(args.picture), args.screenshots)
        check_results(work, opened, out)
        ok = True
        print("e2e: 1 passed, 0 failed")
    except CheckFailed as failure:
        print(f"e2e: FAILED: {failure}", file=sys.stderr)
    finally:
        if ok and not args.keep:
            bin_folder = os.path.join(work, "prefix", "bin")
            if os.path.isdir(bin_folder):
                os.chmod(bin_folder, 0o755)
            shutil.rmtree(work, ignore_errors=True)
        else:
            print(f"e2e: the run's files are in {work}", file=sys.stderr)
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
