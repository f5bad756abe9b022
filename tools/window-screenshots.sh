#!/usr/bin/env bash
# Pictures of the main window with documents and of the viewer with a УПД 5.01 and its linked documents,
# taken offscreen by the program's own windows (window-shots), and the time from start to the first rows
# with a large database:
#   OUT/main.png           the main window, inbox of 28 УПД 5.01 (some answered, some viewed), three folders
#   OUT/viewer.png         the viewer with one УПД and its buyer's title, opened from the main window
#   OUT/viewer-linked.png  the same with its linked documents listed below the page
# Needs a build (scripts/build.sh).
#   usage: tools/window-screenshots.sh [OUT]            (default: build/screenshots)
#          tools/window-screenshots.sh --measure COUNT  (e.g. 100000; prints "FIRST ROWS ... ms")
#          tools/window-screenshots.sh --open [N]       (opens N documents in turn; prints "OPEN n: page ... ms")
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export QTWEBENGINE_DISABLE_SANDBOX=${QTWEBENGINE_DISABLE_SANDBOX:-1}
if [ "${1:-}" = "--measure" ]; then
  work=$(mktemp -d)
  "$build/bin/window-shots" measure "${2:-100000}" "$work" 2>/dev/null | grep -v '^This plugin'
  rm -rf "$work"
  exit 0
fi
data=documents/tests/data
seller=$data/ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml
answer=$data/ON_SCHFDOPPOK_2VQ1001_2VQ2002_20240318_6A7B8C9D-0E1F-4A2B-9C3D-4E5F6A7B8C9D.xml
if [ "${1:-}" = "--open" ]; then
  work=$(mktemp -d)
  "$build/bin/window-shots" open "$work" "$seller" "$answer" "${2:-5}" 2>/dev/null | grep '^OPEN'
  rm -rf "$work"
  exit 0
fi
out=${1:-$build/screenshots}
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/main.png "$out"/viewer.png "$out"/viewer-linked.png
"$build/bin/window-shots" shots "$out" "$seller" "$answer" 2>/dev/null | grep '\.png$'
rm -rf "$out/home"
