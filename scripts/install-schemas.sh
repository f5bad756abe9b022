#!/usr/bin/env bash
# Installs the published FNS XML schemas into the program folder's xsd/ (build/bin/xsd, or QUILLVANE_HOME/xsd
# when that names the program folder). The schemas are the tax service's own files and are not part of the
# repository: download them from the tax service, then run
#     bash scripts/install-schemas.sh FOLDER     # a folder holding the *.xsd files (searched with subfolders)
#     bash scripts/install-schemas.sh FILE.zip   # an archive holding them
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: bash scripts/install-schemas.sh FOLDER|ZIP" >&2
  exit 2
fi
source=$1
if [ -n "${QUILLVANE_HOME:-}" ]; then
  target=$QUILLVANE_HOME/xsd
else
  target=${QV_BUILD_DIR:-build}/bin/xsd
fi

unpacked=
cleanup() { [ -z "$unpacked" ] || rm -rf "$unpacked"; }
trap cleanup EXIT
if [ -f "$source" ]; then
  command -v unzip >/dev/null || command -v bsdtar >/dev/null || command -v python3 >/dev/null \
    || { echo "Нет программы для распаковки архива (unzip)." >&2; exit 1; }
  unpacked=$(mktemp -d)
  if command -v unzip >/dev/null; then
    unzip -q "$source" -d "$unpacked"
  elif command -v bsdtar >/dev/null; then
    bsdtar -xf "$source" -C "$unpacked"
  else
    python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$source" "$unpacked"
  fi
  source=$unpacked
elif [ ! -d "$source" ]; then
  echo "Не найдена папка или архив со схемами: $source" >&2
  exit 1
fi

mapfile -d '' schemas < <(find "$source" -type f -iname '*.xsd' -print0)
if [ ${#schemas[@]} -eq 0 ]; then
  echo "В $1 нет файлов *.xsd." >&2
  exit 1
fi
mkdir -p "$target"
# Flat, as the program looks them up; a schema's includes name their neighbours by file name.
for f in "${schemas[@]}"; do
  cp -f -- "$f" "$target/"
done
echo "Установлено схем: ${#schemas[@]} в $target"
# The program looks a document's schema up by its КНД and version first: lay each schema out under that name.
if command -v cmake >/dev/null; then
  cmake -DDIR="$target" -P cmake/InstallSchemaNames.cmake
else
  echo "Нет программы cmake: схемы не разложены по КНД и версии формата; документы без схемы под этим именем" \
    "проверяются по опубликованным именам схем." >&2
fi
