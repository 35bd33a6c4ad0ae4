#!/usr/bin/env bash
# What transparent huge pages do for the window: its first open of a 17.9 MP and a 100 MP
# photograph and its first pattern 1 run, each in a fresh process (bench_app_first_open, next to
# `djpeg -bmp` into /dev/shm), and the run alone, repeated over memory already made (bench_app),
# with each way of advising big buffers (QUILLMARROW_BENCH_HUGE_PAGES: none, the program's own;
# advised, at allocation; filled, after the decode; collapsed, after the decode and made huge at
# once; see HugePageVariant.h). The fresh processes meet the kernel's free memory in two states:
#   compacted   just after `echo 1 > /proc/sys/vm/compact_memory` (root only), then 3 s idle:
#               free memory in whole huge pages, which a virtual machine's free page reporting
#               has handed back to its host by then;
#   cache-full  just after reading a sparse file as big as the free memory: free memory short
#               and in small pieces, as on a machine that has run for a while.
# Runs interleave, so that a busy moment falls on every variant alike. Reports medians: wall
# times, the kernel's processor time (the cost of making fresh memory ready), and the 100 MP
# open as a multiple of djpeg's (target: at most 1.0 in every state, for the program's way).
# Prints the machine's huge page settings first. Not part of the tests.
#
#   bench/app/compare-huge-pages.sh [BUILD_DIR] [RUNS]
#
# Needs: djpeg (libjpeg-turbo-progs), the build's bench_app_first_open, bench_app and
# bench_write_photo, a disk folder for the sparse file (TMPDIR, default /tmp; not tmpfs), bash 5.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-5}"
FIRST="$BUILD/bench/app/bench_app_first_open"
RUN="$BUILD/bench/app/bench_app"
WRITER="$BUILD/bench/photos/bench_write_photo"
for tool in "$FIRST" "$RUN" "$WRITER"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
command -v djpeg >/dev/null || { echo "error: djpeg (libjpeg-turbo-progs) is needed" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen
VARIANTS=(none advised filled collapsed)
STATES=(cache-full)
if [ -w /proc/sys/vm/compact_memory ]; then
    STATES=(compacted cache-full)
else
    echo "note: not root, so no compacted state (it needs /proc/sys/vm/compact_memory)"
fi

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
[ "$(stat -f -c %T "$WORK")" != tmpfs ] || { echo "error: $WORK is on tmpfs; set TMPDIR to a disk folder" >&2; exit 1; }
"$WRITER" 5640 3172 "$WORK/17.9MP.jpg"
"$WRITER" 10000 10000 "$WORK/100MP.jpg"
PHOTOS=(17.9MP 100MP)
# Reading a hole fills the page cache without touching the disk; each fill reads a part not
# read before, so that it takes free memory rather than finding its pages cached.
truncate -s 4T "$WORK/fill"
FILL_AT=0

thp() { cat "/sys/kernel/mm/transparent_hugepage/$1" 2>/dev/null || echo "?"; }
echo "machine: $(nproc) cores, $(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo), Linux $(uname -r)"
echo "transparent huge pages: enabled $(thp enabled); defrag $(thp defrag); shmem $(thp shmem_enabled)"
echo "khugepaged: defrag $(thp khugepaged/defrag), $(thp khugepaged/pages_to_scan) pages every $(thp khugepaged/scan_sleep_millisecs) ms"
for device in /sys/bus/virtio/devices/*; do
    # A balloon (device 5) with feature 5, free page reporting: the host takes back free memory.
    if [ "$(cat "$device/device" 2>/dev/null)" = 0x0005 ]; then
        echo "virtio balloon: free page reporting $([ "$(cut -c6 "$device/features")" = 1 ] && echo on || echo off)"
    fi
done
echo "djpeg: $(djpeg -version 2>&1 | head -1)"

# Free memory in MB, and the part of it in whole 2 MiB blocks (order 9 and up).
free_mb() { awk '/^MemFree/ { print int($2 / 1024) }' /proc/meminfo; }
huge_mb() {
    awk '{ for (i = 14; i <= NF; i++) s += $i * 2 ^ (i - 14) * 2 } END { print int(s) }' /proc/buddyinfo
}
prepare() {
    case "$1" in
    compacted)
        sync
        echo 1 >/proc/sys/vm/compact_memory
        sleep 3
        ;;
    cache-full)
        local mb
        mb=$(free_mb)
        dd if="$WORK/fill" of=/dev/null bs=1M skip="$FILL_AT" count="$mb" status=none
        FILL_AT=$((FILL_AT + mb))
        ;;
    esac
}
# The counter's value in the benchmark's closing lines.
counter() { awk -v name="$2" 'NF >= 3 && $(NF - 2) ~ /:$/ && $(NF - 1) == name { print $NF }' <<<"$1"; }

echo
echo "first open and first run, fresh processes: $RUNS runs of each"
for state in "${STATES[@]}"; do
    for _ in $(seq "$RUNS"); do
        for variant in "${VARIANTS[@]}"; do
            for photo in "${PHOTOS[@]}"; do
                prepare "$state"
                free=$(free_mb)
                huge=$(huge_mb)
                out="$(QUILLMARROW_BENCH_HUGE_PAGES=$variant "$FIRST" "$WORK/$photo.jpg" 2>&1)" ||
                    { echo "error: bench_app_first_open failed: $out" >&2; exit 1; }
                line="$free $huge"
                for name in djpeg_ms open_ms open_x_djpeg open_sys_ms run_ms run_sys_ms; do
                    value="$(counter "$out" "$name")"
                    [ -n "$value" ] || { echo "error: no $name in: $out" >&2; exit 1; }
                    line="$line $value"
                done
                echo "$line" >>"$WORK/$state-$variant-$photo"
            done
        done
    done
done

median() { # file column
    awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
fail=0
printf '%-10s %-6s %-9s %7s %7s %7s %7s %8s %7s %8s %7s %9s\n' state photo variant free_MB huge_MB djpeg open \
    open_sys x_djpeg run run_sys open+run
for state in "${STATES[@]}"; do
    for photo in "${PHOTOS[@]}"; do
        for variant in "${VARIANTS[@]}"; do
            file="$WORK/$state-$variant-$photo"
            awk '{ print $1, $2, $3, $4, $5, $6, $7, $8, $4 + $7 }' "$file" >"$file.sum"
            printf '%-10s %-6s %-9s %7d %7d %7.0f %7.0f %8.0f %7.2f %8.0f %7.0f %9.0f\n' "$state" "$photo" "$variant" \
                "$(median "$file.sum" 1)" "$(median "$file.sum" 2)" "$(median "$file.sum" 3)" \
                "$(median "$file.sum" 4)" "$(median "$file.sum" 6)" "$(median "$file.sum" 5)" \
                "$(median "$file.sum" 7)" "$(median "$file.sum" 8)" "$(median "$file.sum" 9)"
        done
    done
done
for state in "${STATES[@]}"; do
    ratio="$(median "$WORK/$state-none-100MP" 5)"
    verdict=met
    awk -v v="$ratio" 'BEGIN { exit !(v <= 1.0) }' || { verdict="NOT met"; fail=1; }
    printf '100 MP open / djpeg -bmp into /dev/shm, %s, the program'"'"'s way: %.2f (target at most 1.00) %s\n' \
        "$state" "$ratio" "$verdict"
done

echo
echo "the run alone (bench_app: memory made by an earlier run), window and engine, ms"
printf '%-9s %12s %12s %12s %12s\n' variant window_17.9 engine_17.9 window_100 engine_100
for variant in "${VARIANTS[@]}"; do
    QUILLMARROW_BENCH_HUGE_PAGES=$variant "$RUN" --benchmark_out="$WORK/run.csv" --benchmark_out_format=csv \
        >/dev/null 2>&1 || { echo "error: bench_app failed ($variant)" >&2; exit 1; }
    time_of() { awk -F, -v name="\"$1/min_time:3.000\"" '$1 == name { print $3 }' "$WORK/run.csv"; }
    printf '%-9s %12.1f %12.1f %12.1f %12.1f\n' "$variant" "$(time_of WindowPatternOne/17.9MP)" \
        "$(time_of EnginePatternOne/17.9MP)" "$(time_of WindowPatternOne/100MP)" "$(time_of EnginePatternOne/100MP)"
done
exit $fail
