#!/usr/bin/env bash
# Remakes the README's screenshots (docs/screenshots/open.png and finished.png) from a build:
# the end-to-end run on a 1280 x 720 Xvfb screen, shot with the photograph open and with its
# sketch finished.
#   tests/e2e/make_screenshots.sh BUILD_DIR [PICTURE]
# PICTURE defaults to the test's own 256 x 256 astronaut; the README's shots use the 512 x 512
# original of the shared sample images. ImageMagick, where installed, recompresses the PNGs.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:?usage: $0 BUILD_DIR [PICTURE]}"
PICTURE="${2:-$ROOT/tests/data/e2e/astronaut-256.jpg}"
OUT="$ROOT/docs/screenshots"

python3 "$ROOT/tests/e2e/end_to_end.py" --build-dir "$BUILD" --picture "$PICTURE" \
    --screen 1280x720 --screenshots "$OUT"
if command -v convert >/dev/null 2>&1; then
    for shot in "$OUT/open.png" "$OUT/finished.png"; do
        convert "$shot" -strip -define png:compression-filter=5 -define png:compression-level=9 "$shot.tmp"
        mv "$shot.tmp" "$shot"
    done
fi
ls -l "$OUT"
