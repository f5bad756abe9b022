#!/usr/bin/env bash
# Installs what is missing, builds with warnings as errors, checks formatting, runs every test. QV_JOBS, when
# set, is the number of jobs of both the build and the tests (a shared machine); otherwise every core.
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
# The engine's lock tables of this run alone: tables left in the shared default folder by a process killed
# inside the engine (the kill trials do that) would otherwise hang every later attach on the machine.
if [ -z "${FIREBIRD_LOCK:-}" ]; then
  FIREBIRD_LOCK=$(mktemp -d)
  export FIREBIRD_LOCK
fi
ctest --test-dir "$build" --output-on-failure -j "${QV_JOBS:-$(nproc)}" --timeout 300
