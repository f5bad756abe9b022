#!/usr/bin/env bash
# The checked build: builds into build-asan/ (or $QV_BUILD_DIR) with the address and undefined-behaviour
# sanitizers, the standard library's and Qt's assertions, and runs every test there. A clean build takes
# several times as long as the normal one, so CI leaves it to this script.
set -euo pipefail
cd "$(dirname "$0")/.."
export QV_BUILD_DIR=${QV_BUILD_DIR:-build-asan}
QV_BUILD_TYPE=${QV_BUILD_TYPE:-Debug} bash scripts/build.sh -DQV_SANITIZE=ON -DQV_BENCH=OFF -DQV_WERROR=ON
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
# Leaks inside the libraries below us are listed in the suppressions; a report of ours fails the test.
# intercept_tls_get_addr=0: when a library's thread-local block lies 16 bytes into a page, the sanitizer
# runtime of GCC 12 takes its bounds from the two words before it, as an old C library laid them out. Today's
# C library takes the block from malloc, so those words are the sanitizer's own chunk header; the leak check at
# exit then scans a made-up range and its tracer dies ("LeakSanitizer has encountered a fatal error"). It hits
# by chance, as soon as such a block of a thread alive at exit lands there (the engine's character sets keep
# 8 bytes on the main thread). Leak checking loses nothing: the blocks come from the dynamic linker, whose
# allocations the check keeps as roots, and every thread's own TLS is scanned as before.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/cmake/leak-suppressions.txt:print_suppressions=0}
run() { ctest --test-dir "$QV_BUILD_DIR" --output-on-failure -j "${QV_JOBS:-$(nproc)}" --timeout 900 "$@"; }
status=0
run -LE page-engine "$@" || status=$?
# Qt's page engine is built without the sanitizer and frees some of its own objects through a delete of
# another size than their new; that check alone is off for the tests that load it (label page-engine),
# every other check stays on there too.
ASAN_OPTIONS="$ASAN_OPTIONS:new_delete_type_mismatch=0" run -L page-engine "$@" || status=$?
exit $status
