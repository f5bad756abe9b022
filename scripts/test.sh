#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, checks formatting, runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh
bash scripts/build.sh -DQV_WERROR=ON
build=${QV_BUILD_DIR:-build}
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 300
