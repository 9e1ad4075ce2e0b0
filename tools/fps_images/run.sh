#!/usr/bin/env bash
# Rebuilds engine/core/StatsImage.cpp (the statistics digit strip) from the game font.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
FONT="${1:-/usr/share/fonts/truetype/wqy/wqy-microhei.ttc}"
TOOL="$(mktemp -d)/make_fps_images"
c++ -O2 -std=c++17 "$ROOT/tools/fps_images/make_fps_images.cpp" $(pkg-config --cflags --libs freetype2 libpng) -o "$TOOL"
"$TOOL" "$FONT" "$ROOT/engine/core/StatsImage.cpp"
rm -rf "$(dirname "$TOOL")"
