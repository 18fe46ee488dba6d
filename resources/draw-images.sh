#!/usr/bin/env bash
# Draws every image of the user interface into resources/images with ImageMagick 6.
# The generated files are committed, so building never needs ImageMagick; run this
# again only after changing a drawing here. Usage: resources/draw-images.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$here/images
fonts=$here/fonts
# /usr/bin/convert is ImageMagick itself; a wrapper earlier in PATH may not be.
im=${CONVERT:-/usr/bin/convert}
window=#2F2F31
red=#c81e1e
green=#2fb344
mkdir -p "$out"

# Logo: the word KELTRA with a red bar underneath, on a transparent ground.
"$im" -size 251x81 xc:none \
    -font "$fonts/OpenSans-ExtraBold.ttf" -pointsize 54 -fill white \
    -gravity north -annotate +0-4 'KELTRA' \
    -fill "$red" -draw 'roundrectangle 40,66 210,73 3,3' \
    "$out/logo.png"

# Window icon: a red rounded square with a white K.
"$im" -size 64x64 xc:none -fill "$red" -draw 'roundrectangle 2,2 61,61 12,12' \
    -font "$fonts/OpenSans-ExtraBold.ttf" -pointsize 46 -fill white \
    -gravity center -annotate +1-2 'K' "$out/ico.png"

# Menu: three bars.
"$im" -size 20x20 xc:none -fill white \
    -draw 'roundrectangle 2,3 17,5 1,1' -draw 'roundrectangle 2,9 17,11 1,1' \
    -draw 'roundrectangle 2,15 17,17 1,1' "$out/menu.png"

# Window buttons.
"$im" -size 16x16 xc:none -fill white -draw 'rectangle 2,12 13,13' "$out/minimize.png"
"$im" -size 16x16 xc:none -stroke white -strokewidth 2 \
    -draw 'line 3,3 12,12' -draw 'line 12,3 3,12' "$out/close.png"

# Connection indicator: a USB plug, red while disconnected, green when connected.
usb() {
    "$im" -size 32x32 xc:none -fill "$1" \
        -draw 'roundrectangle 9,12 22,29 3,3' \
        -draw 'rectangle 11,3 20,12' \
        -fill "$window" -draw 'rectangle 13,6 14,8' -draw 'rectangle 17,6 18,8' \
        "$2"
}
usb "$red" "$out/usb-red.png"
usb "$green" "$out/usb-green.png"

# Bank selector arrows.
"$im" -size 24x24 xc:none -fill white -draw 'polygon 4,17 12,6 20,17' "$out/arrow-up.png"
"$im" -size 24x24 xc:none -fill white -draw 'polygon 4,7 12,18 20,7' "$out/arrow-down.png"

# Edit: a pencil.
"$im" -size 15x15 xc:none -fill white \
    -draw 'polygon 2,10 10,2 13,5 5,13' -draw 'polygon 1,14 2,10 5,13' "$out/edit.png"

# Check boxes.
"$im" -size 17x17 xc:none -fill none -stroke white -strokewidth 1.5 \
    -draw 'roundrectangle 1,1 15,15 2,2' "$out/checkbox_unchecked.png"
"$im" -size 17x17 xc:none -fill none -stroke white -strokewidth 1.5 \
    -draw 'roundrectangle 1,1 15,15 2,2' -strokewidth 2 \
    -draw 'polyline 4,9 7,12 13,4' "$out/checkbox_checked.png"

# Loaders: an arc turning around a faint ring. GIF transparency is all or nothing,
# so they are drawn on the window colour.
# A 100 degree arc of radius 38 around the centre as short line primitives, because
# ImageMagick 6 fills its arc and polyline primitives here whatever the fill is.
arc_lines() {
    awk -v s="$1" 'BEGIN { for (a = s; a < s + 100; a += 5) {
        r1 = a * 3.14159265 / 180; r2 = (a + 5) * 3.14159265 / 180
        printf "line %.1f,%.1f %.1f,%.1f ", 50 + 38 * cos(r1), 50 + 38 * sin(r1),
               50 + 38 * cos(r2), 50 + 38 * sin(r2) } }'
}

loader() {
    local colour=$1 width=$2 target=$3
    local tmp
    tmp=$(mktemp -d)
    for i in $(seq 0 11); do
        local start=$((i * 30))
        "$im" -size 100x100 xc:"$window" -fill none \
            -stroke '#4a4a4d' -strokewidth "$width" -draw 'circle 50,50 50,12' \
            -stroke "$colour" -strokewidth "$width" \
            -draw "stroke-linecap round $(arc_lines "$start")" \
            "$tmp/frame$(printf %02d "$i").png"
    done
    "$im" -delay 8 -loop 0 -dispose Background "$tmp"/frame*.png "$target"
    rm -rf "$tmp"
}
loader white 6 "$out/loader.gif"
loader "$red" 8 "$out/loader2.gif"
loader white 8 "$out/loader3.gif"
echo "images written to $out"
