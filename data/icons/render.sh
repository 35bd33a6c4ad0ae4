#!/usr/bin/env bash
# Renders the icon's PNG sizes from quillmarrow.svg (rsvg-convert, Debian's librsvg2-bin; a
# tool for whoever changes the icon, not a build dependency). The 32 x 32 size is the window's
# own icon, src/app/resources/quillmarrow.png, drawn by hand; it is not rendered.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
for size in 16 22 24 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" quillmarrow.svg -o "quillmarrow-$size.png"
done
