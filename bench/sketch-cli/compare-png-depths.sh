#!/usr/bin/env bash
# Times quillmarrow-sketch (decode, pattern 2, write BMP) on a 17.9 megapixel photograph-like
# picture saved as an 8-bit PNG and as a 16-bit one, in one run, and reports the 16-bit job's
# time as a ratio of the 8-bit job's. Two pairs:
#   - the same picture in 8 and in 16 bits: the 8-bit samples written at 16 bits (v * 257),
#     as a converter saves an 8-bit photograph at 16 bits; target: at most 1.5;
#   - 16-bit content (the photograph blurred at 16 bits, so that every bit is used) and its
#     8-bit reduction; reported only: its file holds about five times the compressed data of
#     the 8-bit one, whose single deflate stream must be inflated in order.
# Runs interleave, so that a busy moment falls on every command alike. Not part of the tests.
#
#   bench/sketch-cli/compare-png-depths.sh [BUILD_DIR] [RUNS]
#
# CPUS (e.g. CPUS=3-5) pins every command to those cores with taskset. Needs: ImageMagick
# (convert), bash 5, and the build's bench_write_photo.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-11}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
WRITER="$BUILD/bench/photos/bench_write_photo"
WIDTH=5640
HEIGHT=3172
for tool in "$PROGRAM" "$WRITER"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "error: ImageMagick's convert is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }
PIN=()
[ -n "${CPUS:-}" ] && PIN=(taskset -c "$CPUS")

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$WRITER" "$WIDTH" "$HEIGHT" "$WORK/photo.jpg"
convert "$WORK/photo.jpg" PNG24:"$WORK/same-8.png"
convert "$WORK/same-8.png" -depth 16 PNG48:"$WORK/same-16.png"
convert "$WORK/photo.jpg" -depth 16 -blur 0x0.7 PNG48:"$WORK/content-16.png"
convert "$WORK/content-16.png" -depth 8 PNG24:"$WORK/content-8.png"

# run KEY INPUT: one timed job; appends its seconds to $WORK/KEY.
run() {
    local start end
    start=$EPOCHREALTIME
    "${PIN[@]}" "$PROGRAM" --pattern 2 --effect 10 "$2" "$WORK/out.bmp" >/dev/null 2>&1 \
        || { echo "error: the job on $2 failed" >&2; exit 1; }
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }' >>"$WORK/$1"
}
median() { sort -n "$WORK/$1" | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

KEYS=(same-8 same-16 content-8 content-16)
echo "picture: $WIDTH x $HEIGHT; $RUNS runs each${CPUS:+ on cores $CPUS}"
for key in "${KEYS[@]}"; do
    echo "  $key.png: $(stat -c %s "$WORK/$key.png") bytes"
done
for _ in $(seq "$RUNS"); do
    for key in "${KEYS[@]}"; do
        run "$key" "$WORK/$key.png"
    done
done

fail=0
for pair in same content; do
    eight=$(median "$pair-8")
    sixteen=$(median "$pair-16")
    ratio=$(awk -v a="$sixteen" -v b="$eight" 'BEGIN { printf "%.2f", a / b }')
    printf '%-8s 8-bit %.3f s, 16-bit %.3f s: 16-bit / 8-bit %s' "$pair" "$eight" "$sixteen" "$ratio"
    if [ "$pair" = same ]; then
        if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }'; then
            echo " (target at most 1.50) met"
        else
            echo " (target at most 1.50) NOT met"
            fail=1
        fi
    else
        echo " (reported)"
    fi
done
exit $fail
