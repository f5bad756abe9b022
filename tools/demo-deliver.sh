#!/usr/bin/env bash
# Hands the project's УПД 5.01 sample to a running client as an incoming document, the way the workstation
# program would: addressed to the stand-in's own participant 2VQ5, with a detached signature and a ".CF2"
# packet under ROOT/CF2 (default ~/Monitoring, the client's default exchange root). Needs a build.
#   usage: tools/demo-deliver.sh [ROOT]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${QV_BUILD_DIR:-build}
root=${1:-$HOME/Monitoring}
name=ON_SCHFDOPPR_2VQ2002_2VQ1001_20240315_1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sed 's/2VQ2002/2VQ5/g' "documents/tests/data/$name" > "$work/${name//2VQ2002/2VQ5}"
"$build/bin/awp-standin" --root "$root" deliver "$work/${name//2VQ2002/2VQ5}"
