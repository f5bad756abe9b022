#!/usr/bin/env bash
# Renders the УПД 5.01 test document with its buyer's title and takes pictures of the page to look at:
#   OUT/upd.png          the page as the screen shows it (headless Chromium)
#   OUT/upd-print-1.png  the first printed A4 landscape sheet (Chromium's print to PDF, then pdftoppm)
# and the same for the simplified templates (upd-simple*.png). Needs a build (scripts/build.sh) and
# Chromium (apt-get install chromium); pdftoppm comes with poppler-utils.
#   usage: tools/upd-screenshot.sh [OUT]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
out=${1:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "Chromium is missing: apt-get install -y chromium" >&2; exit 1; }
data=documents/tests/data
seller=$data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml
answer=$data/ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml
# The pages hold no script (the template tests check it), so Chromium's defaults are fine here.
chrome=("$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars)
rm -f "$out"/upd*.png "$out"/upd*.pdf
for variant in "" simple; do
  name=upd${variant:+-$variant}
  "$build/bin/edo-render" "$seller" "$out/$name.html" --answer "$answer" ${variant:+--simple}
  "${chrome[@]}" --window-size=1400,1000 --screenshot="$out/$name.png" "file://$out/$name.html" 2>/dev/null
  "${chrome[@]}" --no-pdf-header-footer --print-to-pdf="$out/$name.pdf" "file://$out/$name.html" 2>/dev/null
  pdftoppm -png -r 70 "$out/$name.pdf" "$out/$name-print"
done
ls "$out"/*.png
