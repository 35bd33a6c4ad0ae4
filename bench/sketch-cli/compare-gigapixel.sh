#!/usr/bin/env bash
# The companion on the largest picture it takes: a 32767 x 32767 photo-like baseline JPEG
# (1.07 gigapixels), sketched with pattern 2 into a BMP (3.2 GB) and into a 1-bit PNG, against
# the JPEG decoder alone (djpeg -outfile /dev/null). Reports wall times, peak memory (maximum
# resident set) and the ratios against their targets. The BMP goes to a memory-backed folder
# (/dev/shm) when there is one with room, so that the disk's speed does not stand in for ours;
# the folder is printed. Not part of the tests.
#
#   bench/sketch-cli/compare-gigapixel.sh [BUILD_DIR] [RUNS]
#
# Needs: djpeg (Debian's libjpeg-turbo-progs), GNU time (/usr/bin/time), bash 5, the build's
# bench_write_photo, and about 4 GB free in the output folder.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-3}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
WRITER="$BUILD/bench/photos/bench_write_photo"
SIDE=32767
for tool in "$PROGRAM" "$WRITER"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
command -v djpeg >/dev/null || { echo "error: djpeg is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }

WORK="$(mktemp -d)"
OUT="$WORK"
if [ -d /dev/shm ] && [ "$(df --output=avail -B1 /dev/shm | tail -1)" -gt 4000000000 ]; then
    OUT="$(mktemp -d /dev/shm/quillmarrow-bench.XXXXXX)"
fi
trap 'rm -rf "$WORK" "$OUT"' EXIT
"$WRITER" "$SIDE" "$SIDE" "$WORK/giant.jpg"

# run KEY COMMAND...: one timed run; appends "seconds kilobytes" to $WORK/KEY.
run() {
    local key="$1"
    shift
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$WORK/memory" "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$WORK/memory")" >>"$WORK/$key"
}
median() { awk '{ print $1 }' "$WORK/$1" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
peak() { awk '{ print $2 }' "$WORK/$1" | sort -n | tail -1; }

echo "picture: $SIDE x $SIDE, $(stat -c %s "$WORK/giant.jpg") bytes; $RUNS runs each, $(nproc) cores; BMP into $OUT"
for _ in $(seq "$RUNS"); do
    run djpeg djpeg -outfile /dev/null "$WORK/giant.jpg"
    rm -f "$OUT/q.bmp"
    run bmp "$PROGRAM" --pattern 2 "$WORK/giant.jpg" "$OUT/q.bmp"
    rm -f "$OUT/q.bmp" "$WORK/q.png"
    run png "$PROGRAM" --pattern 2 "$WORK/giant.jpg" "$WORK/q.png"
done

fail=0
check() { # description value target
    local verdict=met
    awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || { verdict="NOT met"; fail=1; }
    printf '  %-34s %7.2f (target at most %.2f) %s\n' "$1" "$2" "$3" "$verdict"
}
d=$(median djpeg)
printf 'djpeg %.3f s\n' "$d"
for kind in bmp png; do
    q=$(median "$kind")
    printf 'quillmarrow-sketch to %s: %.3f s, %d KB\n' "$kind" "$q" "$(peak "$kind")"
    check "$kind: time / decoder alone" "$(awk -v a="$q" -v b="$d" 'BEGIN { print a / b }')" 1.3
    check "$kind: peak memory (MB)" "$(awk -v a="$(peak "$kind")" 'BEGIN { print a / 1024 }')" 100
done
exit $fail
