#!/usr/bin/env bash
# Renders the committed PNG icons from the SVG (run after editing the SVG; needs rsvg-convert
# from Debian's librsvg2-bin). The PNGs are committed so that a build needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 32 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" org.hxms.Scope.svg -o "org.hxms.Scope-$size.png"
done
