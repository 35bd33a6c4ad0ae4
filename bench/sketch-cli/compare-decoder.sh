#!/usr/bin/env bash
# Times quillmarrow-sketch (decode, pattern 2, write BMP) against the JPEG decoder alone
# (djpeg -outfile /dev/null) and against ImageMagick's nearest equivalent, on a 17.9
# megapixel photograph-like picture encoded twice, as a baseline and as a progressive JPEG.
# Runs interleave, so that a busy moment falls on every command alike; each output is removed
# between runs, outside the timing. Reports median wall times, peak memory (maximum resident
# set) and the ratios against their targets, and the time of a 1-bit PNG result against the
# same result as a BMP, for both patterns (pattern 1's edge marks compress least). Not part of
# the tests.
#
#   bench/sketch-cli/compare-decoder.sh [BUILD_DIR] [RUNS]
#
# Needs: ImageMagick (convert, to make the picture and to compare with), cjpeg and djpeg
# (Debian's libjpeg-turbo-progs), GNU time (/usr/bin/time) and bash 5 (EPOCHREALTIME).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-15}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
EFFECT=10
WIDTH=5640
HEIGHT=3172
[ -x "$PROGRAM" ] || { echo "error: $PROGRAM not built" >&2; exit 1; }
for tool in convert cjpeg djpeg; do
    command -v "$tool" >/dev/null || { echo "error: $tool is needed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# Smooth areas, edges and fine noise, as in a photograph; the same pixels in both encodings.
convert "$ROOT/tests/data/pictures/plasma.jpg" -resize "${WIDTH}x${HEIGHT}!" -attenuate 0.4 +noise Gaussian \
    "$WORK/photo.ppm"
cjpeg -quality 92 -outfile "$WORK/baseline.jpg" "$WORK/photo.ppm"
cjpeg -quality 92 -progressive -outfile "$WORK/progressive.jpg" "$WORK/photo.ppm"
rm "$WORK/photo.ppm"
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
    /usr/bin/time -f "%M" -o "$WORK/memory" "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$WORK/memory")" >>"$WORK/$key"
}

median() { # KEY -> median seconds
    awk '{ print $1 }' "$WORK/$1" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
peak() { # KEY -> largest kilobytes
    awk '{ print $2 }' "$WORK/$1" | sort -n | tail -1
}

echo "picture: $WIDTH x $HEIGHT, baseline $(stat -c %s "$WORK/baseline.jpg") bytes," \
    "progressive $(stat -c %s "$WORK/progressive.jpg") bytes; $RUNS runs each, $(nproc) cores"
for kind in baseline progressive; do
    input="$WORK/$kind.jpg"
    for _ in $(seq "$RUNS"); do
        run "$kind-djpeg" /dev/null djpeg -outfile /dev/null "$input"
        run "$kind-sketch" "$WORK/q.bmp" "$PROGRAM" --pattern 2 --effect "$EFFECT" "$input" "$WORK/q.bmp"
        run "$kind-magick" "$WORK/m.bmp" convert "$input" -grayscale Average -threshold "$PERCENT%" "$WORK/m.bmp"
        run "$kind-png" "$WORK/q.png" "$PROGRAM" --pattern 2 --effect "$EFFECT" "$input" "$WORK/q.png"
        run "$kind-bmp1" "$WORK/q.bmp" "$PROGRAM" --pattern 1 --effect "$EFFECT" "$input" "$WORK/q.bmp"
        run "$kind-png1" "$WORK/q.png" "$PROGRAM" --pattern 1 --effect "$EFFECT" "$input" "$WORK/q.png"
    done
done

fail=0
check() { # description value target
    local verdict=met
    awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || { verdict="NOT met"; fail=1; }
    printf '  %-34s %5.2f (target at most %.2f) %s\n' "$1" "$2" "$3" "$verdict"
}
for kind in baseline progressive; do
    d=$(median "$kind-djpeg")
    q=$(median "$kind-sketch")
    m=$(median "$kind-magick")
    qm=$(peak "$kind-sketch")
    mm=$(peak "$kind-magick")
    printf '%s: djpeg %.3f s, quillmarrow-sketch %.3f s (%d KB), ImageMagick %.3f s (%d KB)\n' \
        "$kind" "$d" "$q" "$qm" "$m" "$mm"
    if [ "$kind" = baseline ]; then
        check "time / decoder alone" "$(awk -v a="$q" -v b="$d" 'BEGIN { print a / b }')" 1.3
        check "time / ImageMagick" "$(awk -v a="$q" -v b="$m" 'BEGIN { print a / b }')" 0.35
    else
        check "time / decoder alone" "$(awk -v a="$q" -v b="$d" 'BEGIN { print a / b }')" 1.1
    fi
    check "peak memory / ImageMagick" "$(awk -v a="$qm" -v b="$mm" 'BEGIN { print a / b }')" 0.5
    p2=$(median "$kind-png")
    b1=$(median "$kind-bmp1")
    p1=$(median "$kind-png1")
    printf '%s: PNG %.3f s (pattern 2); BMP %.3f s, PNG %.3f s (pattern 1)\n' "$kind" "$p2" "$b1" "$p1"
    check "PNG / BMP, pattern 2" "$(awk -v a="$p2" -v b="$q" 'BEGIN { print a / b }')" 1.15
    check "PNG / BMP, pattern 1" "$(awk -v a="$p1" -v b="$b1" 'BEGIN { print a / b }')" 1.15
done
exit $fail
