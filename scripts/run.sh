#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. The program folder is build/bin unless
# QUILLVANE_HOME names another; the database is created there on first start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
build=${QV_BUILD_DIR:-build}
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: starting under a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a "$build/bin/quillvane-edo" "$@"
fi
exec "$build/bin/quillvane-edo" "$@"
