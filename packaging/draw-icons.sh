#!/usr/bin/env bash
# Draws the icons of the editor's file types into packaging/icons with ImageMagick 6: a page
# with the program's red K and the kind of file written under it. The generated files are
# committed, so building never needs ImageMagick; run this again only after changing a drawing
# here. Usage: packaging/draw-icons.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/icons
font=$here/../resources/fonts/OpenSans-ExtraBold.ttf
# /usr/bin/convert is ImageMagick itself; a wrapper earlier in PATH may not be.
im=${CONVERT:-/usr/bin/convert}
red=#c81e1e
mkdir -p "$out"

# Coordinates are given for 64 pixels; "scale s,s" draws them at 64 * s.
page() {
    local type=$1 word=$2 s=$3
    local size=$((64 * s))
    "$im" -size ${size}x${size} xc:none \
        -fill white -stroke '#9a9a9a' -strokewidth $s \
        -draw "scale $s,$s polygon 10,3 42,3 54,15 54,61 10,61" \
        -fill '#d8d8d8' -draw "scale $s,$s polygon 42,3 42,15 54,15" \
        -stroke none -fill "$red" -draw "scale $s,$s roundrectangle 18,14 46,42 6,6" \
        -font "$font" -fill white -pointsize $((22 * s)) -gravity north \
        -annotate +0+$((10 * s)) 'K' \
        -fill '#2F2F31' -pointsize $((8 * s)) -annotate +0+$((45 * s)) "$word" \
        "$out/$size/application-x-keltra-$type.png"
}
for s in 1 2; do
    mkdir -p "$out/$((64 * s))"
    page setup SETUP $s
    page bank BANK $s
    page device DEVICE $s
done
