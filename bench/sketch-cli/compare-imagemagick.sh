#!/usr/bin/env bash
# Times quillmarrow-sketch against ImageMagick's nearest equivalent on one big JPEG, side by
# side in one run: decode, sketch (pattern 2), write BMP. Reports the median wall time and the
# peak memory of each, and their ratios; it checks no target (compare-decoder.sh beside it
# measures the companion against today's targets). Not part of the tests.
#
#   bench/sketch-cli/compare-imagemagick.sh [BUILD_DIR] [INPUT.jpg] [RUNS]
#
# Without INPUT, a 6000 x 4000 photograph-sized JPEG is made with ImageMagick.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
INPUT="${2:-}"
RUNS="${3:-5}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
EFFECT=10
[ -x "$PROGRAM" ] || { echo "error: $PROGRAM not built" >&2; exit 1; }
command -v convert >/dev/null || { echo "error: ImageMagick's convert is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time is needed" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
if [ -z "$INPUT" ]; then
    INPUT="$WORK/big.jpg"
    convert "$ROOT/tests/data/pictures/plasma.jpg" -resize '6000x4000!' -attenuate 0.4 +noise Gaussian \
        -quality 92 "$INPUT"
fi
# Pattern 2 marks white where the grey level is above 111 - EFFECT; ImageMagick's threshold is
# a percentage of the full scale.
PERCENT="$(awk -v t=$((111 - EFFECT)) 'BEGIN { printf "%.4f", t * 100 / 255 }')"

measure() { # label, command...
    local label="$1"
    shift
    local times=() memory=()
    for _ in $(seq "$RUNS"); do
        /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >/dev/null 2>&1
        read -r seconds kilobytes <"$WORK/time"
        times+=("$seconds")
        memory+=("$kilobytes")
    done
    local median peak
    median="$(printf '%s\n' "${times[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
    peak="$(printf '%s\n' "${memory[@]}" | sort -n | tail -1)"
    printf '%-22s median %6.2f s   peak %7d KB\n' "$label" "$median" "$peak"
    echo "$median $peak" >"$WORK/$label.result"
}

echo "input: $INPUT ($(identify -format '%w x %h' "$INPUT")), $RUNS runs each, $(nproc) cores"
measure quillmarrow-sketch "$PROGRAM" --pattern 2 --effect "$EFFECT" "$INPUT" "$WORK/q.bmp"
measure imagemagick convert "$INPUT" -grayscale Average -threshold "$PERCENT%" "$WORK/m.bmp"
read -r qt qm <"$WORK/quillmarrow-sketch.result"
read -r it im <"$WORK/imagemagick.result"
awk -v a="$qt" -v b="$it" -v c="$qm" -v d="$im" \
    'BEGIN { printf "quillmarrow-sketch / ImageMagick: time %.2f, peak memory %.2f\n", a / b, c / d }'
