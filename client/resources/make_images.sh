#!/bin/sh
# Renders logo.svg to the intro page's logo.png (512 x 512) and to the six icon
# images icon-16.png ... icon-256.png, each drawn afresh from the same SVG at its
# own size, then keeps only IHDR, IDAT and IEND in every file (png_strip.py).
#
#   client/resources/make_images.sh [OUTDIR]     (default: beside this script)
#
# Needs: rsvg-convert (librsvg2-bin), python3.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

render() {
  size=$1 name=$2
  rsvg-convert --width "$size" --height "$size" --format png "$here/logo.svg" --output "$work/$name"
  python3 "$here/png_strip.py" "$work/$name" "$out/$name"
}

render 512 logo.png
for size in 16 32 48 64 128 256; do
  render "$size" "icon-$size.png"
done

# The intro page embeds the logo; keep it small.
size=$(wc -c <"$out/logo.png")
if [ "$size" -ge 240000 ]; then
  echo "make_images.sh: logo.png is $size bytes, at least 240,000" >&2
  exit 1
fi
wc -c "$out/logo.png" "$out"/icon-*.png
