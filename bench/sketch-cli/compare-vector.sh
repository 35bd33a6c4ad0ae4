#!/usr/bin/env bash
# The companion's SVG and PDF output against their targets. Not part of the tests.
#
#   1. Speed: the SVG job (decode, sketch, trace, write) on a 12 MP photograph-like picture takes
#      at most 1.2 x (the potrace command tracing the same bitmap with the same settings + the
#      companion's BMP job of the same picture), for both patterns; median wall times of runs
#      that interleave, so that a busy moment falls on every command alike.
#   2. Memory: the dense drawing of pattern 1 at effect 3 on that picture, under an address-space
#      limit of 1.5 GB, is refused before the trace with the memory message naming --turdsize,
#      leaves no file, and takes little memory and time; the estimate it gives is set beside
#      potrace's own peak on the same drawing.
#   3. Faithfulness: the SVG rendered back by rsvg-convert and the PDF by pdftoppm at the
#      picture's size differ from the BMP result in at most 4 % of the pixels, every one of them
#      on an edge of the result (its 3 x 3 neighbourhood holds both colours), and no black shape
#      larger than the speck size is lost; on a photograph (bench/photos/astronaut-512.jpg made
#      1600 x 1000), both patterns at the default effect. Beside it, as it is (512 x 512, whose
#      pattern 1 is denser than the target allows for any trace). Each is set beside potrace's
#      own files of the same bitmap, which the companion's must match to 0.1 percentage point.
#   4. Resolution: each kind's resolution fields read back at 72 and 300 dpi (BMP and PNG pixels
#      per metre, JPEG's JFIF density, the SVG's size in millimetres, the PDF's page in points);
#      and each paper's page right to 0.1 mm, in SVG and PDF, upright and turned.
#   5. The window's PNG save (the real window, offscreen: bench_app_save) is the companion's PNG
#      of the same picture and settings, byte for byte, for both patterns.
#
#   bench/sketch-cli/compare-vector.sh [BUILD_DIR] [RUNS]
#
# Needs: potrace, rsvg-convert (librsvg2-bin), pdftoppm and pdfinfo (poppler-utils), ImageMagick
# (convert), prlimit, GNU time (/usr/bin/time), python3, bash 5, and the build's
# bench_write_photo, bench_vector_compare and bench_app_save.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="${1:-$ROOT/build/test}"
RUNS="${2:-5}"
PROGRAM="$BUILD/src/cli/quillmarrow-sketch"
WRITER="$BUILD/bench/photos/bench_write_photo"
COMPARE="$BUILD/bench/vector/bench_vector_compare"
WINDOW_SAVE="$BUILD/bench/app/bench_app_save"
PHOTOGRAPH="$ROOT/bench/photos/astronaut-512.jpg"
for tool in "$PROGRAM" "$WRITER" "$COMPARE" "$WINDOW_SAVE"; do
    [ -x "$tool" ] || { echo "error: $tool not built" >&2; exit 1; }
done
for command in potrace rsvg-convert pdftoppm pdfinfo convert prlimit python3; do
    command -v "$command" >/dev/null || { echo "error: $command is needed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "error: /usr/bin/time (GNU time) is needed" >&2; exit 1; }
[ -n "${EPOCHREALTIME:-}" ] || { echo "error: bash 5 is needed (EPOCHREALTIME)" >&2; exit 1; }

WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail=0
verdict() { # description value target: value at most target
    local word=met
    awk -v v="$2" -v t="$3" 'BEGIN { exit !(v <= t) }' || { word="NOT met"; fail=1; }
    printf '  %-44s %8.3f (target at most %s) %s\n' "$1" "$2" "$3" "$word"
}
truth() { # description condition-exit-code
    if [ "$2" -eq 0 ]; then printf '  %-44s met\n' "$1"; else printf '  %-44s NOT met\n' "$1"; fail=1; fi
}

# run KEY COMMAND...: one timed run; appends "seconds kilobytes" to $WORK/KEY.
run() {
    local key="$1"
    shift
    local start end
    start=$EPOCHREALTIME
    /usr/bin/time -f "%M" -o "$WORK/memory" "$@" >/dev/null 2>&1 || { echo "error: $* failed" >&2; exit 1; }
    end=$EPOCHREALTIME
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f", b - a }') $(cat "$WORK/memory")" >>"$WORK/$key"
}
median() { awk '{ print $1 }' "$WORK/$1" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
peak() { awk '{ print $2 }' "$WORK/$1" | sort -n | tail -1; }

echo "1. Speed: 4000 x 3000, $RUNS runs each, $(nproc) cores"
"$WRITER" 4000 3000 "$WORK/p12.jpg"
for pattern in 1 2; do
    "$PROGRAM" --pattern $pattern "$WORK/p12.jpg" "$WORK/s$pattern.bmp"
    convert "$WORK/s$pattern.bmp" -threshold 50% "$WORK/s$pattern.pbm"
done
for _ in $(seq "$RUNS"); do
    for pattern in 1 2; do
        run "svg$pattern" "$PROGRAM" --pattern $pattern "$WORK/p12.jpg" "$WORK/q.svg"
        run "potrace$pattern" potrace -s -t 2 -a 1 -O 0.2 "$WORK/s$pattern.pbm" -o "$WORK/p.svg"
        run "bmp$pattern" "$PROGRAM" --pattern $pattern "$WORK/p12.jpg" "$WORK/q.bmp"
    done
done
for pattern in 1 2; do
    s=$(median "svg$pattern")
    p=$(median "potrace$pattern")
    b=$(median "bmp$pattern")
    printf 'pattern %d: SVG job %.3f s (%d KB), potrace %.3f s (%d KB), BMP job %.3f s (%d KB)\n' $pattern \
        "$s" "$(peak "svg$pattern")" "$p" "$(peak "potrace$pattern")" "$b" "$(peak "bmp$pattern")"
    verdict "SVG job / (potrace + BMP job)" "$(awk -v s="$s" -v p="$p" -v b="$b" 'BEGIN { print s / (p + b) }')" 1.2
done

echo "2. Memory: pattern 1 at effect 3 on 4000 x 3000, address space limited to 1536 MB"
mkdir "$WORK/dense"
start=$EPOCHREALTIME
set +e
/usr/bin/time -f "%M" -o "$WORK/memory" prlimit --as=$((1536 << 20)) "$PROGRAM" --pattern 1 --effect 3 \
    "$WORK/p12.jpg" "$WORK/dense/d.svg" 2>"$WORK/dense.err"
status=$?
set -e
end=$EPOCHREALTIME
message="$(cat "$WORK/dense.err")"
echo "  exit $status, $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }') s, $(tail -1 "$WORK/memory") KB: $message"
truth "refused with the memory message" "$([ $status -eq 1 ] && [[ $message == *"There is not enough memory to trace it (it needs about "*"a larger --turdsize needs less." ]] && echo 0 || echo 1)"
truth "no file left" "$([ -z "$(ls -A "$WORK/dense")" ] && echo 0 || echo 1)"
"$PROGRAM" --pattern 1 --effect 3 "$WORK/p12.jpg" "$WORK/dense.bmp"
convert "$WORK/dense.bmp" -threshold 50% "$WORK/dense.pbm"
/usr/bin/time -f "%M" -o "$WORK/memory" potrace -s -t 2 "$WORK/dense.pbm" -o "$WORK/dense-potrace.svg"
estimate=$(sed -n 's/.*needs about \([0-9]*\) MB.*/\1/p' <<<"$message")
echo "  potrace's own peak on that drawing: $(( $(cat "$WORK/memory") / 1024 )) MB; the estimate: ${estimate:-?} MB"

echo "3. Faithfulness: SVG through rsvg-convert, PDF through pdftoppm, at the picture's size"
# The photograph at 1600 x 1000 (enlarged to 1600 wide and cut to 1000 high, its middle), and
# as it is (512 x 512), for information. Beside each, potrace's own SVG and PDF of the same
# bitmap with the same settings, rendered the same way: the companion's are as faithful.
convert "$PHOTOGRAPH" -resize 1600x1600 -gravity center -crop 1600x1000+0+0 +repage -quality 95 \
    "$WORK/photograph.jpg"
# compare KIND FILE: the comparison line of FILE rendered at the result's size.
compare() {
    if [ "$1" = svg ]; then
        rsvg-convert --unlimited -b white -w "$width" -h "$height" -o "$WORK/rendered.png" "$2"
    else
        pdftoppm -png -singlefile -scale-to-x "$width" -scale-to-y "$height" "$2" "$WORK/rendered"
    fi
    "$COMPARE" "$WORK/f.bmp" "$WORK/rendered.png" 2
}
for picture in "$WORK/photograph.jpg" "$PHOTOGRAPH"; do
    read -r width height < <(identify -format '%w %h\n' "$picture")
    judged=$([ "$picture" = "$WORK/photograph.jpg" ] && echo 1 || echo 0)
    for pattern in 1 2; do
        "$PROGRAM" --pattern $pattern "$picture" "$WORK/f.bmp"
        convert "$WORK/f.bmp" -threshold 50% "$WORK/f.pbm"
        for kind in svg pdf; do
            "$PROGRAM" --pattern $pattern "$picture" "$WORK/f.$kind"
            potrace -b "$kind" -t 2 -a 1 -O 0.2 "$WORK/f.pbm" -o "$WORK/potrace.$kind"
            line="$(compare $kind "$WORK/f.$kind")"
            theirs="$(compare $kind "$WORK/potrace.$kind")"
            echo "  $width x $height, pattern $pattern, ${kind^^}: $line"
            echo "    potrace's own: $theirs"
            read -r _ _ _ _ percent _ offEdge _ lost <<<"${line//[()%]/}"
            read -r _ _ _ _ potracePercent _ <<<"${theirs//[()%]/}"
            if [ "$judged" = 1 ]; then
                verdict "  pixels that differ, %" "$percent" 4
                truth "  all on edges, no shape lost" "$([ "$offEdge" -eq 0 ] && [ "$lost" -eq 0 ] && echo 0 || echo 1)"
            fi
            verdict "  over potrace's own, percentage points" \
                "$(awk -v a="$percent" -v b="$potracePercent" 'BEGIN { print a - b }')" 0.1
        done
    done
done

echo "4. Resolution and paper"
"$WRITER" 1600 1000 "$WORK/p2.jpg"
"$WRITER" 1000 1600 "$WORK/tall.jpg"
# fields FILE: what the file records, as "x y unit" (dpi, pixels per metre, or mm / pt of the page).
fields() {
    python3 - "$1" <<'PYTHON'
import re, struct, subprocess, sys
path = sys.argv[1]
data = open(path, "rb").read()
if path.endswith(".bmp"):
    print(*struct.unpack_from("<II", data, 38), "per-metre")
elif path.endswith(".png"):
    at = data.index(b"pHYs")
    x, y, unit = struct.unpack_from(">IIB", data, at + 4)
    print(x, y, "per-metre" if unit == 1 else "unknown")
elif path.endswith(".jpg"):
    unit, x, y = struct.unpack_from(">BHH", data, 13)
    print(x, y, "dpi" if unit == 1 else "unknown")
elif path.endswith(".svg"):
    w, h = re.search(rb'<svg [^>]*width="([0-9.]+)mm" height="([0-9.]+)mm"', data).groups()
    print(float(w), float(h), "mm")
else:
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True).stdout
    w, h = re.search(r"Page size:\s+([0-9.]+) x ([0-9.]+) pts", info).groups()
    print(float(w) * 25.4 / 72, float(h) * 25.4 / 72, "mm")
PYTHON
}
near() { awk -v a="$1" -v b="$2" -v e="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= e) }'; }
for dpi in 72 300; do
    perMetre=$(python3 -c "print(round($dpi / 0.0254))")
    for kind in bmp png jpg svg pdf; do
        "$PROGRAM" --dpi $dpi "$WORK/p2.jpg" "$WORK/r.$kind"
        read -r x y unit < <(fields "$WORK/r.$kind")
        case $kind in
            bmp | png) ok=$([ "$x" = "$perMetre" ] && [ "$y" = "$perMetre" ] && [ "$unit" = per-metre ] && echo 0 || echo 1) ;;
            jpg) ok=$([ "$x" = "$dpi" ] && [ "$y" = "$dpi" ] && [ "$unit" = dpi ] && echo 0 || echo 1) ;;
            *) ok=$(near "$x" "$(awk -v d=$dpi 'BEGIN { print 1600 * 25.4 / d }')" 0.001 &&
                near "$y" "$(awk -v d=$dpi 'BEGIN { print 1000 * 25.4 / d }')" 0.001 && echo 0 || echo 1) ;;
        esac
        truth "$kind at $dpi dpi reads back $x $y $unit" "$ok"
    done
done
declare -A PAPER=([A3]="297 420" [A4]="210 297" [A5]="148 210" [Letter]="215.9 279.4" [Legal]="215.9 355.6")
for paper in A3 A4 A5 Letter Legal; do
    read -r short long <<<"${PAPER[$paper]}"
    for picture in tall p2; do
        for kind in svg pdf; do
            "$PROGRAM" --paper $paper "$WORK/$picture.jpg" "$WORK/page.$kind"
            read -r x y _ < <(fields "$WORK/page.$kind")
            if [ $picture = tall ]; then want="$short $long"; else want="$long $short"; fi
            read -r wx wy <<<"$want"
            truth "$paper, $([ $picture = tall ] && echo upright || echo turned), ${kind^^}: $(printf '%.2f x %.2f' "$x" "$y") mm" \
                "$(near "$x" "$wx" 0.1 && near "$y" "$wy" 0.1 && echo 0 || echo 1)"
        done
    done
done

echo "5. The window's PNG against the companion's"
for pattern in 1 2; do
    QT_QPA_PLATFORM=offscreen "$WINDOW_SAVE" "$PHOTOGRAPH" $pattern 10 "$WORK/window.png" >/dev/null 2>&1
    "$PROGRAM" --pattern $pattern --effect 10 "$PHOTOGRAPH" "$WORK/companion.png"
    truth "pattern $pattern: $(stat -c %s "$WORK/window.png") bytes, the same" \
        "$(cmp -s "$WORK/window.png" "$WORK/companion.png" && echo 0 || echo 1)"
done

[ $fail -eq 0 ] && echo "every target met" || echo "some target NOT met"
exit $fail
