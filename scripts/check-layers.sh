#!/usr/bin/env bash
# Fails when a logic library includes a header of Qt Widgets, WebEngine or PrintSupport. Windows live in
# the *_ui libraries and foundation/web, so the logic builds, links and is tested without them. Fails too
# when a type code is written as a number outside the table of kinds where the compiler cannot see it.
set -euo pipefail
cd "$(dirname "$0")/.."

modules=(QtWidgets QtPrintSupport QtWebEngineCore QtWebEngineWidgets QtWebEngineQuick)
logic=(foundation formats database exchange documents)
# Folders of the logic libraries that hold windows (or the web view) and may include them, and the test
# mains (the one for window tests starts a QApplication).
windows='^(foundation/ui|foundation/web|foundation/testing|exchange/ui|documents/ui)/'

headers=$(qtpaths6 --query QT_INSTALL_HEADERS 2>/dev/null || qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || true)
names=$(mktemp)
trap 'rm -f "$names"' EXIT
# Every header of those modules by its bare name (<QWidget>, <qwidget.h>); the module-qualified forms
# (<QtWidgets/QWidget>, <QtWidgets>) are caught by their module name even without the Qt headers.
for m in "${modules[@]}"; do
    if [[ -n "$headers" && -d "$headers/$m" ]]; then
        find "$headers/$m" -maxdepth 1 -type f -printf '%f\n'
    fi
done | sort -u >"$names"
if [[ ! -s "$names" ]]; then
    echo "check-layers: Qt headers not found; only module-qualified includes are checked" >&2
fi
# awk reads the names as its first file: never leave it empty.
echo "#" >>"$names"

mapfile -t files < <(find "${logic[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' \
    | grep -Ev "$windows" | sort)

found=$(awk -v modules="${modules[*]}" '
    BEGIN {
        n = split(modules, m, " ")
        for (i = 1; i <= n; i++) module[m[i]] = 1
    }
    FNR == NR { forbidden[$0] = 1; next }
    /^[ \t]*#[ \t]*include[ \t]*[<"]/ {
        line = $0
        sub(/^[ \t]*#[ \t]*include[ \t]*[<"]/, "", line)
        sub(/[>"].*$/, "", line)
        first = line
        sub(/\/.*$/, "", first)
        if ((first in module) || (index(line, "/") == 0 && (line in forbidden)))
            printf "%s:%d: #include <%s>\n", FILENAME, FNR, line
    }
' "$names" "${files[@]}")

if [[ -n "$found" ]]; then
    echo "A logic library includes a Widgets, WebEngine or PrintSupport header (windows belong in ui/):" >&2
    echo "$found" >&2
    exit 1
fi
echo "check-layers: ${#files[@]} files of the logic libraries include no window header"

# A type code is a kind of its own (formats/DocKind.h): the compiler refuses a kind compared with a number,
# given one, switched on, counted with or made of one other than by DocKind::FromStored
# (formats/tests/DocKindsTest.cpp holds that). Kept here is what it cannot see: the SQL is text, so no
# statement names a code by number ("FILETYPE = 81", "FILETYPE IN (80"); and a number of the program's own
# given to FromStored, or compared with a kind's code(), is a second list of codes.
# Codes come from the table of kinds (formats/DocKinds) or from outside; 0 (no type) may be used. Tests and
# the tool that makes sample data (window-shots) name codes by number.
number='[1-9][0-9]*'
mapfile -t sources < <(find formats database exchange documents app tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    | grep -Ev '(^|/)(tests|testing)/|^formats/DocKinds\.' | sort)
sql="\"[^\"]*\\bFILETYPE[[:space:]]*(=|<>|!=)[[:space:]]*${number}\\b|\\bFILETYPE[[:space:]]+[Ii][Nn][[:space:]]*\\([[:space:]]*[0-9]"
made="\\bFromStored[[:space:]]*\\([[:space:]]*-?(0[xX][0-9a-fA-F]+|${number})\\b"
compared="\\.code\\(\\)[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*-?${number}\\b|\\b${number}[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*[A-Za-z_.>()-]*\\.code\\(\\)"
literal=$( (grep -nHE "${sql}" "${sources[@]}" || true; printf '%s\n' "${sources[@]}" | grep -Ev '^tools/window-shots/' \
    | xargs grep -nHE "${made}|${compared}" || true) | sed '/^$/d')
if [[ -n "$literal" ]]; then
    echo "A type code is written as a number outside the table of kinds (ask formats/DocKinds):" >&2
    echo "$literal" >&2
    exit 1
fi
echo "check-layers: ${#sources[@]} files name no type code by number outside the table of kinds"

# The data module is not the way to the program's parts: the spine in app/ builds the services
# (exchange/ProgramServices.h) first and the data module on them, and windows are given the services and the
# interfaces of the data module's duties. Its header is included nowhere in documents/ and, in exchange/ui,
# only by the main window's own files (its list datasets are the data module's). Outside tests the data
# module is not named at all except in its own files, the main window's and app/ (tools/ and bench/ are
# not looked at): a pointer or a reference to it in a window is a road around the services.
hub='Unit_DataModule\.h'
allowed='^exchange/ui/TFrm_Exchange[A-Za-z]*\.(cpp|h)$'
mapfile -t reaching < <(find documents exchange/ui -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' \
    | grep -Ev "$allowed" | sort)
included=$(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^\">]*/)?${hub}[\">]" "${reaching[@]}" || true)
mapfile -t naming < <(find "${logic[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' \
    | grep -Ev '(^|/)(tests|testing)/' | grep -Ev "$allowed|^exchange/Unit_DataModule[A-Za-z]*\.(cpp|h)$" | sort)
named=$(grep -nHwE 'TDM' "${naming[@]}" || true)
if [[ -n "$included" || -n "$named" ]]; then
    echo "A window or a part reaches the data module itself (give it the services of exchange/ProgramServices.h):" >&2
    printf '%s\n' "$included" "$named" | sed '/^$/d' >&2
    exit 1
fi
echo "check-layers: ${#naming[@]} files outside the spine and the data module's and main window's own name no data module"
