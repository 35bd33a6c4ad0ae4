#!/bin/sh
# Regenerates the HEIF and AVIF files kept in the tree (grid.heic and grid.avif here, the heif
# fuzz target's seeds, and fuzz/corpus/picture-huge/claims-60000.heic) with the test tool
# make_heif_fixtures, which encodes with libheif's own encoders (x265, aom) and assembles the
# grids and transforms libheif 1.15 cannot write. BUILD_DIR is a configured build of the tree.
#
#   tests/data/pictures/make-heif-fixtures.sh BUILD_DIR
set -e
root="$(cd "$(dirname "$0")/../../.." && pwd)"
cmake --build "$1" --target make_heif_fixtures
"$1/tests/pictures/heif/make_heif_fixtures" "$root"
