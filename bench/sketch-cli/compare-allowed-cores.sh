#!/usr/bin/env bash
# Times a batch of quillmarrow-sketch on a few allowed cores (taskset), with its default jobs
# against --jobs set to that number of cores: the default should size itself from the cores
# the process may use, not from the machine's, and so match --jobs N in time and memory. The
# batch is 15 pictures of 17.9 megapixels, three each as JPEG, PNG, WebP (lossy, quality 90),
# TIFF (LZW) and HEIC (quality 90), written with pattern 2 as BMP. Runs interleave, so that a
# busy moment falls on both alike. Reports median wall times, peak memory (maximum resident
# set), the most threads seen at once (sampled every 10 ms), and default / --jobs N for time
# and memory (target: at most 1.05 each). Not part of the tests.
#
#   bench/sketch-cli/compare-allowed-cores.sh [BUILD_DIR] [RUNS] [CPU_LIST]
#
# CPU_LIST is taskset's (default 0-2: three cores). Needs: taskset, ImageMagick (convert, with
# its HEIC coder), GNU time (/usr/bin/time), bash 5, and the build's bench_write_photo.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-5}"
CPUS="${3:-0-2}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
WRITER="$BUILD/bench/photos/bench_write_photo"
for tool in "$PROGRAM" "$WRITER"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
command -v taskset >/dev/null || { echo "error: taskset (util-linux) is needed" >&2; exit 1; }
command -v convert >/dev/null || { echo "error: ImageMagick's convert is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }
CORES="$(taskset -c "$CPUS" nproc)"

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$WRITER" 5640 3172 "$WORK/photo.jpg"
INPUTS=()
for copy in 1 2 3; do
    cp "$WORK/photo.jpg" "$WORK/jpeg-$copy.jpg"
    INPUTS+=("$WORK/jpeg-$copy.jpg")
done
convert "$WORK/photo.jpg" "$WORK/png-1.png"
convert "$WORK/photo.jpg" -quality 90 "$WORK/webp-1.webp"
convert "$WORK/photo.jpg" -compress lzw "$WORK/tiff-1.tiff"
convert "$WORK/photo.jpg" -quality 90 "$WORK/heic-1.heic"
for kind in png webp tiff heic; do
    for copy in 1 2 3; do
        [ "$copy" = 1 ] || cp "$WORK/$kind-1.$kind" "$WORK/$kind-$copy.$kind"
        INPUTS+=("$WORK/$kind-$copy.$kind")
    done
done

# The most threads the process pid has had at once, sampled until it ends.
most_threads() {
    local pid="$1" most=0 key value
    while [ -e "/proc/$pid/status" ]; do
        while read -r key value; do
            [ "$key" = "Threads:" ] && [ "$value" -gt "$most" ] && most=$value
        done <"/proc/$pid/status" 2>/dev/null || true
        sleep 0.01
    done
    echo "$most"
}

# run KEY OPTIONS...: one timed batch on the allowed cores; appends "seconds kilobytes
# threads" to $WORK/KEY.
run() {
    local key="$1"
    shift
    rm -rf "$WORK/out"
    local start end timer program threads
    start=$EPOCHREALTIME
    taskset -c "$CPUS" /usr/bin/time -f "%M" -o "$WORK/memory" \
        "$PROGRAM" --pattern 2 "$@" --out-dir "$WORK/out" "${INPUTS[@]}" >/dev/null 2>&1 &
    timer=$!
    program=""
    while [ -z "$program" ] && kill -0 "$timer" 2>/dev/null; do
        program="$(pgrep -P "$timer" || true)"
    done
    threads=0
    [ -n "$program" ] && threads="$(most_threads "$program")"
    wait "$timer" || { echo "error: the batch failed ($key)" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$WORK/memory") $threads" \
        >>"$WORK/$key"
}
median() { awk -v c="$2" '{ print $c }' "$WORK/$1" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "batch: ${#INPUTS[@]} pictures of 5640 x 3172; $RUNS runs each; taskset -c $CPUS ($CORES cores of $(nproc))"
for _ in $(seq "$RUNS"); do
    run default
    run jobs --jobs "$CORES"
done

fail=0
for key in default jobs; do
    label=$([ "$key" = default ] && echo "default jobs" || echo "--jobs $CORES")
    printf '%-14s %.3f s, peak %d KB, at most %d threads\n' "$label" "$(median $key 1)" "$(median $key 2)" \
        "$(median $key 3)"
done
check() { # description value target
    local verdict=met
    awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || { verdict="NOT met"; fail=1; }
    printf '  %-34s %5.2f (target at most %.2f) %s\n' "$1" "$2" "$3" "$verdict"
}
check "time: default / --jobs $CORES" "$(awk -v a="$(median default 1)" -v b="$(median jobs 1)" 'BEGIN { print a / b }')" 1.05
check "memory: default / --jobs $CORES" "$(awk -v a="$(median default 2)" -v b="$(median jobs 2)" 'BEGIN { print a / b }')" 1.05
exit $fail
