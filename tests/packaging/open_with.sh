#!/usr/bin/env bash
# The README's install into ~/.local, in a temporary HOME: afterwards GIO (which GNOME's and
# most GTK file managers use) lists Quillmarrow under "Open with" for every kind it opens,
# since the install brought the MIME cache up to date. A staged install (DESTDIR) leaves that
# cache to the packager.
#
# open_with.sh CMAKE BUILD_DIR
set -euo pipefail
CMAKE="$1"
BUILD="$2"

SCRATCH="$(mktemp -d)"
trap 'rm -rf "$SCRATCH"' EXIT
export HOME="$SCRATCH/home"
mkdir -p "$HOME"
# A user's own session: the data under ~/.local/share, the system's MIME database and entries
# beside it, and ~/.local/bin on the PATH as the README asks (GIO passes over an entry whose
# program is not on the PATH).
unset XDG_DATA_HOME XDG_CONFIG_HOME
export XDG_DATA_DIRS=/usr/local/share:/usr/share
export PATH="$HOME/.local/bin:$PATH"

"$CMAKE" --install "$BUILD" --prefix "$HOME/.local" >/dev/null

failed=0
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
[ "$failed" -eq 0 ] && echo "open_with: gio offers Quillmarrow for every kind after the install"
exit "$failed"
