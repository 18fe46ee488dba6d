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

# Each picture is drawn at scale s: at 1 for ordinary screens, and at 2 as name@2x.png, which
# Qt takes by itself on screens of twice the pixel density. Coordinates are given at scale 1;
# "scale s,s" in front of a drawing scales its lines as well.
pictures() {
    local s=$1 at=$2

    # Logo: the word KELTRA with a red bar underneath, on a transparent ground.
    "$im" -size $((251 * s))x$((81 * s)) xc:none \
        -font "$fonts/OpenSans-ExtraBold.ttf" -pointsize $((54 * s)) -fill white \
        -gravity north -annotate +0-$((4 * s)) 'KELTRA' \
        -fill "$red" -draw "scale $s,$s roundrectangle 40,66 210,73 3,3" \
        "$out/logo$at.png"

    # Window icon: a red rounded square with a white K.
    "$im" -size $((64 * s))x$((64 * s)) xc:none -fill "$red" \
        -draw "scale $s,$s roundrectangle 2,2 61,61 12,12" \
        -font "$fonts/OpenSans-ExtraBold.ttf" -pointsize $((46 * s)) -fill white \
        -gravity center -annotate +$((1 * s))-$((2 * s)) 'K' "$out/ico$at.png"

    # Menu: three bars.
    "$im" -size $((20 * s))x$((20 * s)) xc:none -fill white \
        -draw "scale $s,$s roundrectangle 2,3 17,5 1,1" \
        -draw "scale $s,$s roundrectangle 2,9 17,11 1,1" \
        -draw "scale $s,$s roundrectangle 2,15 17,17 1,1" "$out/menu$at.png"

    # Window buttons.
    "$im" -size $((16 * s))x$((16 * s)) xc:none -fill white \
        -draw "scale $s,$s rectangle 2,12 13,13" "$out/minimize$at.png"
    "$im" -size $((16 * s))x$((16 * s)) xc:none -stroke white -strokewidth 2 \
        -draw "scale $s,$s line 3,3 12,12" -draw "scale $s,$s line 12,3 3,12" \
        "$out/close$at.png"

    # Connection indicator: a USB plug, red while disconnected, green when connected.
    usb() {
        "$im" -size $((32 * s))x$((32 * s)) xc:none -fill "$1" \
            -draw "scale $s,$s roundrectangle 9,12 22,29 3,3" \
            -draw "scale $s,$s rectangle 11,3 20,12" \
            -fill "$window" -draw "scale $s,$s rectangle 13,6 14,8" \
            -draw "scale $s,$s rectangle 17,6 18,8" \
            "$2"
    }
    usb "$red" "$out/usb-red$at.png"
    usb "$green" "$out/usb-green$at.png"

    # Bank selector arrows.
    "$im" -size $((24 * s))x$((24 * s)) xc:none -fill white \
        -draw "scale $s,$s polygon 4,17 12,6 20,17" "$out/arrow-up$at.png"
    "$im" -size $((24 * s))x$((24 * s)) xc:none -fill white \
        -draw "scale $s,$s polygon 4,7 12,18 20,7" "$out/arrow-down$at.png"

    # Edit: a pencil.
    "$im" -size $((15 * s))x$((15 * s)) xc:none -fill white \
        -draw "scale $s,$s polygon 2,10 10,2 13,5 5,13" \
        -draw "scale $s,$s polygon 1,14 2,10 5,13" "$out/edit$at.png"

    # Check boxes.
    "$im" -size $((17 * s))x$((17 * s)) xc:none -fill none -stroke white -strokewidth 1.5 \
        -draw "scale $s,$s roundrectangle 1,1 15,15 2,2" "$out/checkbox_unchecked$at.png"
    "$im" -size $((17 * s))x$((17 * s)) xc:none -fill none -stroke white -strokewidth 1.5 \
        -draw "scale $s,$s roundrectangle 1,1 15,15 2,2" -strokewidth 2 \
        -draw "scale $s,$s stroke-linejoin round polyline 4,9 7,12 13,4" \
        "$out/checkbox_checked$at.png"
}
pictures 1 ""
pictures 2 "@2x"

# Loaders: an arc turning around a faint ring, on a transparent ground so that only the ring
# shows over the window's translucent overlay. GIF transparency is all or nothing: the edges are
# blended onto the colour the overlay gives the page behind the loader, and a pixel is either
# kept whole or left out. A loader plays from a movie, which knows no @2x variant, so there is
# one size only.
overlaid=#828283
ring=#9c9c9d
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
        local start=$((i * 30)) frame
        frame=$tmp/frame$(printf %02d "$i")
        "$im" -size 100x100 xc:none -fill none \
            -stroke "$ring" -strokewidth "$width" -draw 'circle 50,50 50,12' \
            -stroke "$colour" -strokewidth "$width" \
            -draw "stroke-linecap round $(arc_lines "$start")" \
            "$frame-drawn.png"
        "$im" "$frame-drawn.png" -background "$overlaid" -flatten "$frame-flat.png"
        "$im" "$frame-drawn.png" -alpha extract -threshold 12% "$frame-mask.png"
        "$im" "$frame-flat.png" "$frame-mask.png" -alpha off -compose CopyOpacity -composite \
            "$frame.png"
    done
    "$im" -delay 8 -loop 0 -dispose Background "$tmp"/frame??.png "$target"
    rm -rf "$tmp"
}
loader white 6 "$out/loader.gif"
loader "$red" 8 "$out/loader2.gif"
loader white 8 "$out/loader3.gif"
echo "images written to $out"
