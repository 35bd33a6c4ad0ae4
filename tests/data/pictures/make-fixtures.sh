#!/bin/sh
# Regenerates the small pictures the picture-file tests load (ImageMagick). The plasma is
# random, so a regenerated plasma.jpg differs; the tests only need a JPEG with real scan data.
set -e
cd "$(dirname "$0")"
convert -size 5x3 xc:'rgb(10,20,30)' -fill 'rgb(200,100,50)' -draw "point 0,0" \
    -fill 'rgb(0,255,0)' -draw "point 4,2" -type TrueColor BMP3:tiny.bmp
convert -size 8x8 xc:'rgb(200,40,40)' -quality 95 -sampling-factor 1x1 tiny.jpg
convert -size 24x24 plasma:fractal -quality 90 plasma.jpg
convert -size 5x4 xc:'rgb(0,0,255)' -fill 'rgb(255,0,0)' -draw "point 1,1" \
    -fill 'rgb(0,255,0)' -draw "point 2,3" tiny.gif
convert -size 4x4 xc:red -transparent red -fill 'rgb(0,255,0)' -draw "point 3,3" transparent.gif
convert -size 16x16 xc:yellow /tmp/quillmarrow-y16.png
convert -size 32x32 xc:'rgb(0,0,255)' /tmp/quillmarrow-b32.png
convert /tmp/quillmarrow-y16.png /tmp/quillmarrow-b32.png -compress None icon-16-then-32.ico
rm -f /tmp/quillmarrow-y16.png /tmp/quillmarrow-b32.png
convert -size 6x5 xc:'rgb(10,200,10)' PNG:png-named.jpg
convert -size 7x3 xc:'rgb(90,80,70)' -quality 95 JPG:jpeg-named.bmp
# JPEG kinds whose decoding is compared with Qt's reader: subsampling, progressive scans, grey, CMYK.
convert -size 37x29 plasma:fractal -quality 85 -sampling-factor 2x1 -interlace Plane plasma-422-progressive.jpg
convert -size 33x17 plasma:fractal -quality 92 -sampling-factor 1x1 plasma-444.jpg
convert -size 29x35 plasma:fractal -colorspace Gray -quality 88 grey.jpg
convert -size 19x13 plasma:fractal -colorspace CMYK -quality 90 cmyk.jpg
