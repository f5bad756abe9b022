#!/usr/bin/env bash
# Fails when a logic library includes a header of Qt Widgets, WebEngine or PrintSupport. Windows live in
# the *_ui libraries and foundation/web, so the logic builds, links and is tested without them. Fails too
# when a type code is compared with a number outside the table of kinds.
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

# Facts about type codes live in the table of kinds (formats/DocKinds): outside it no code compares a type
# code with a number, in C++ or in the SQL it writes. The number 0 (no type) may be compared.
code='(FILETYPE|PARENTFILETYPE|[A-Za-z_]*[tT]ype)'
number='[1-9][0-9]*'
mapfile -t sources < <(find formats database exchange documents app -type f \( -name '*.cpp' -o -name '*.h' \) \
    | grep -Ev '(^|/)tests/|^formats/DocKinds\.' | sort)
literal=$(grep -nHE "\b${code}\b[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*${number}\b|\b${number}[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*[A-Za-z_.>-]*\b${code}\b|\b${code}\b[[:space:]]*%|\"[^\"]*\bFILETYPE[[:space:]]*(=|<>|!=)[[:space:]]*${number}\b|\bFILETYPE[[:space:]]+in[[:space:]]*\([[:space:]]*[0-9]" \
    "${sources[@]}" | grep -v 'subType' || true)
if [[ -n "$literal" ]]; then
    echo "A type code is compared with a number outside the table of kinds (ask formats/DocKinds):" >&2
    echo "$literal" >&2
    exit 1
fi
echo "check-layers: ${#sources[@]} files compare no type code with a number outside the table of kinds"
