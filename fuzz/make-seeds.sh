#!/usr/bin/env bash
# Writes small seed files for each fuzz target into DIR/<target>/, drawn here with ImageMagick
# and, by fuzz/make-seeds.py (the metafile target's by fuzz/metafile/make-seeds.py), made by hand
# for the paths of the readers that those pictures and the public suites do not reach, so no
# public suite file is copied into the project.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:?usage: make-seeds.sh DIR}
mkdir -p "$out"/{jpeg,gif,bitmap,icon,metafile,holder}
cd "$out"
convert -size 23x17 gradient:red-blue jpeg/baseline.jpg
convert -size 23x17 gradient:red-blue -interlace JPEG jpeg/progressive.jpg
convert -size 9x7 gradient: -colorspace Gray jpeg/grey.jpg
convert -size 9x7 gradient:red-blue -colorspace CMYK jpeg/cmyk.jpg
convert -size 12x10 xc:red xc:lime xc:blue -set delay 5 -loop 3 gif/anim.gif
convert -size 12x10 xc:red -transparent red gif/transparent.gif
convert -size 7x5 gradient: gif/still.gif
convert -size 7x5 gradient:red-blue -type Bilevel BMP3:bitmap/rgb1.bmp
convert -size 7x5 gradient:red-blue -colors 12 -type Palette BMP3:bitmap/rgb4.bmp
convert -size 7x5 gradient:red-blue -type TrueColor BMP3:bitmap/rgb24.bmp
convert -size 7x5 gradient:red-blue -alpha on -type TrueColorAlpha BMP:bitmap/rgb32.bmp
convert -size 7x5 gradient:red-blue -define bmp:subtype=RGB565 BMP:bitmap/rgb16.bmp
convert -size 7x5 gradient:red-blue -colors 16 -compress RLE BMP3:bitmap/rle8.bmp
convert -size 7x5 gradient:red-blue -type Palette BMP3:bitmap/pal8.bmp
convert -size 16x16 gradient:red-blue icon/one.ico
convert -size 32x32 gradient:red-blue \( -clone 0 -resize 16x16 \) icon/two.ico
python3 "$here/make-seeds.py" .
python3 "$here/metafile/make-seeds.py" metafile
# The holder target's first byte picks the extension: 0 jpg, 1 JPEG, 2 gif, 3 bmp, 4 ico,
# 5 wmf, 6 Emf, 7 png, 8 none; with its top bit set the file does not exist.
add() { { printf "\\x$(printf %02x "$1")"; cat "$2"; } > "holder/$3"; }
add 0 jpeg/baseline.jpg baseline.jpg; add 2 gif/anim.gif anim.gif
add 3 bitmap/rgb24.bmp rgb24.bmp; add 4 icon/two.ico two.ico
add 5 metafile/placeable.wmf placeable.wmf; add 6 metafile/shapes.emf shapes.emf
# Loads that fail: each kind given what is not of its kind or too short for its header, an
# extension no kind has, none at all, a file that is not there.
echo "not a picture" > not-a-picture.txt
for kind in 1 2 3 4 5 6 7 8; do add "$kind" not-a-picture.txt "not-a-picture-$kind"; done
add 3 <(head -c 20 bitmap/rgb24.bmp) short.bmp; add 2 gif/huge-frame.gif huge-frame.gif
add 128 not-a-picture.txt missing
rm not-a-picture.txt
