#!/usr/bin/env bash
# Renders the УПД 5.01 test document with its buyer's title, in both template variants, and makes
# pictures of the pages to look at:
#   OUT/upd-print-N.png, OUT/upd-simple-print-N.png   sheet N as the viewer's PDF export prints it
#       (edo-render --pdf: the program's own page engine, Qt WebEngine, A4 landscape; then pdftoppm)
#   OUT/upd.png, OUT/upd-simple.png                   the page on a 1400x1000 screen, when Chromium is
#       installed (apt-get install chromium); skipped otherwise
# Needs a build (scripts/build.sh); pdftoppm comes with poppler-utils.
#   usage: tools/upd-screenshot.sh [OUT]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
out=${1:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
data=documents/tests/data
seller=$data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml
answer=$data/ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml
browser=$(command -v chromium || command -v chromium-browser || true)
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
rm -f "$out"/upd*.png "$out"/upd*.pdf
for variant in "" simple; do
  name=upd${variant:+-$variant}
  "$build/bin/edo-render" "$seller" "$out/$name.html" --answer "$answer" --pdf "$out/$name.pdf" \
    ${variant:+--simple} 2>/dev/null
  pdftoppm -png -r 80 "$out/$name.pdf" "$out/$name-print"
  if [ -n "$browser" ]; then
    # The pages hold no script (the template tests check it), so Chromium's defaults are fine here.
    "$browser" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=1400,1000 \
      --screenshot="$out/$name.png" "file://$out/$name.html" >/dev/null 2>&1
  fi
done
ls "$out"/*.png
