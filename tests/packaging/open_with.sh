#!/usr/bin/env bash
# The README's install into ~/.local, in a temporary HOME: afterwards GIO (which GNOME's and
# most GTK file managers use) lists Quillmarrow under "Open with" for every kind it opens,
# since the install brought the MIME cache up to date, and does so with ~/.local/bin off the
# PATH, as on a first login: the installed entry names the program by its absolute path. The
# HOME has a blank in its name, which the entry's Exec must quote for GIO to find the program.
# A staged install (DESTDIR) names the final prefix, not the staging folder, and leaves the
# MIME cache to the packager.
#
# open_with.sh CMAKE BUILD_DIR
set -euo pipefail
CMAKE="$1"
BUILD="$2"

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
export HOME="$SCRATCH/home of a user"
mkdir -p "$HOME"
# A user's own session: the data under ~/.local/share, the system's MIME database and entries
# beside it, and a PATH without ~/.local/bin (GIO passes over an entry whose program it cannot
# find, on the PATH or at the absolute path the entry gives).
unset XDG_DATA_HOME XDG_CONFIG_HOME
export XDG_DATA_DIRS=/usr/local/share:/usr/share
case ":$PATH:" in *":$HOME/.local/bin:"*) echo "open_with: ~/.local/bin is on the PATH" >&2; exit 1 ;; esac

"$CMAKE" --install "$BUILD" --prefix "$HOME/.local" >/dev/null

failed=0
# The Exec line as the freedesktop.org Desktop Entry format quotes a path with a blank.
exec_line="$(grep '^Exec=' "$HOME/.local/share/applications/quillmarrow.desktop")"
if [ "$exec_line" != "Exec=\"$HOME/.local/bin/quillmarrow\" %f" ]; then
    echo "open_with: the installed entry has $exec_line" >&2
    failed=1
fi
# Each kind by shared-mime-info's name, and image/heic, its alias of image/heif.
for type in image/bmp image/jpeg image/gif image/vnd.microsoft.icon image/png image/webp image/tiff \
    image/heic image/heif image/avif image/jxl; do
    answer="$(gio mime "$type")"
    if ! grep -qx $'\tquillmarrow.desktop' <<<"$answer"; then
        echo "open_with: gio does not offer quillmarrow.desktop for $type:" >&2
        echo "$answer" >&2
        failed=1
    fi
done

"$CMAKE" -E env DESTDIR="$SCRATCH/stage" "$CMAKE" --install "$BUILD" --prefix /usr >/dev/null
if [ -e "$SCRATCH/stage/usr/share/applications/mimeinfo.cache" ]; then
    echo "open_with: a staged install wrote the MIME cache" >&2
    failed=1
fi
staged="$SCRATCH/stage/usr/share/applications/quillmarrow.desktop"
if ! grep -qx 'Exec=/usr/bin/quillmarrow %f' "$staged"; then
    echo "open_with: the staged entry has $(grep '^Exec=' "$staged"), not the final prefix's program" >&2
    failed=1
fi
if ! grep -qx /usr/share/applications/quillmarrow.desktop "$BUILD/install_manifest.txt"; then
    echo "open_with: the staged install's manifest does not list the desktop entry" >&2
    failed=1
fi
# Both completed entries are valid desktop entries (hints count as failures, as for the source).
if command -v desktop-file-validate >/dev/null; then
    for entry in "$HOME/.local/share/applications/quillmarrow.desktop" "$staged"; do
        if [ -n "$(desktop-file-validate "$entry" 2>&1)" ]; then
            desktop-file-validate "$entry" >&2 || true
            failed=1
        fi
    done
fi
[ "$failed" -eq 0 ] && echo "open_with: gio offers Quillmarrow for every kind after the install"
exit "$failed"
