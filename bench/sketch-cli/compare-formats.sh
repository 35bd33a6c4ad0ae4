#!/usr/bin/env bash
# Times quillmarrow-sketch (decode, pattern 2, write BMP) against ImageMagick's nearest
# equivalent on the same 17.9 megapixel photograph-like picture saved as PNG, WebP (lossy, quality
# 90), TIFF (LZW) and HEIC (quality 90). Runs interleave, so that a busy moment falls on every
# command alike. Reports median wall times, peak memory (maximum resident set) and the ratios
# against their targets: time at most 0.5 x ImageMagick's for each kind, and peak memory at most
# 0.25 x ImageMagick's for the kinds the companion reads in order (PNG, WebP, TIFF). Not part
# of the tests.
#
#   bench/sketch-cli/compare-formats.sh [BUILD_DIR] [RUNS]
#
# Needs: ImageMagick (convert, with its HEIC coder), GNU time (/usr/bin/time), bash 5, and the
# build's bench_write_photo.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-9}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
WRITER="$BUILD/bench/photos/bench_write_photo"
EFFECT=10
WIDTH=5640
HEIGHT=3172
for tool in "$PROGRAM" "$WRITER"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "error: ImageMagick's convert is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
"$WRITER" "$WIDTH" "$HEIGHT" "$WORK/photo.jpg"
convert "$WORK/photo.jpg" "$WORK/photo.png"
convert "$WORK/photo.jpg" -quality 90 "$WORK/photo.webp"
convert "$WORK/photo.jpg" -compress lzw "$WORK/photo.tiff"
convert "$WORK/photo.jpg" -quality 90 "$WORK/photo.heic"
# Pattern 2 marks white where the grey level is above 111 - EFFECT; ImageMagick's threshold
# is a percentage of the full scale.
PERCENT="$(awk -v t=$((111 - EFFECT)) 'BEGIN { printf "%.4f", t * 100 / 255 }')"

# run KEY OUTPUT COMMAND...: one timed run; appends "seconds kilobytes" to $WORK/KEY.
run() {
    local key="$1" output="$2"
    shift 2
    rm -f "$output"
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$WORK/memory" "$@" >/dev/null 2>&1 || { echo "error: $* failed" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$WORK/memory")" >>"$WORK/$key"
}
median() { awk '{ print $1 }' "$WORK/$1" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
peak() { awk '{ print $2 }' "$WORK/$1" | sort -n | tail -1; }

KINDS=(png webp tiff heic)
echo "picture: $WIDTH x $HEIGHT; $RUNS runs each, $(nproc) cores"
for kind in "${KINDS[@]}"; do
    echo "  $kind: $(stat -c %s "$WORK/photo.$kind") bytes"
done
for _ in $(seq "$RUNS"); do
    for kind in "${KINDS[@]}"; do
        input="$WORK/photo.$kind"
        run "$kind-sketch" "$WORK/q.bmp" "$PROGRAM" --pattern 2 --effect "$EFFECT" "$input" "$WORK/q.bmp"
        run "$kind-magick" "$WORK/m.bmp" convert "$input" -grayscale Average -threshold "$PERCENT%" "$WORK/m.bmp"
    done
done

fail=0
check() { # description value target
    local verdict=met
    awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || { verdict="NOT met"; fail=1; }
    printf '  %-34s %5.2f (target at most %.2f) %s\n' "$1" "$2" "$3" "$verdict"
}
for kind in "${KINDS[@]}"; do
    q=$(median "$kind-sketch")
    m=$(median "$kind-magick")
    qm=$(peak "$kind-sketch")
    mm=$(peak "$kind-magick")
    printf '%s: quillmarrow-sketch %.3f s (%d KB), ImageMagick %.3f s (%d KB)\n' "$kind" "$q" "$qm" "$m" "$mm"
    check "time / ImageMagick" "$(awk -v a="$q" -v b="$m" 'BEGIN { print a / b }')" 0.5
    case "$kind" in
    png | webp | tiff)
        check "peak memory / ImageMagick" "$(awk -v a="$qm" -v b="$mm" 'BEGIN { print a / b }')" 0.25
        ;;
    esac
done
exit $fail
