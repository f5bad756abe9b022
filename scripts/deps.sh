#!/usr/bin/env bash
# Installs every Debian package the system needs to build, run and test; quick when all are present.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-webengine-dev qt6-pdf-dev qt6-translations-l10n
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2
  libengine-gost-openssl libssl-dev openssl libxml2-dev zlib1g-dev libjpeg-dev
  libzip-dev zipcmp zipmerge ziptool libqpdf-dev
  libgtest-dev libgmock-dev libboost-stacktrace-dev
  xvfb xauth poppler-utils fonts-dejavu-core fonts-liberation2 clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
