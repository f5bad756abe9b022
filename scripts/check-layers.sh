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
# code with a number, gives one a literal code, takes one in a `case` label of a switch on a type code or
# hands a literal code to a question about kinds, in C++ or in the SQL it writes; the tools keep to it too.
# The number 0 (no type) may be used. `subType` and `utdType` are variants within a kind, not type codes.
code='(FILETYPE|PARENTFILETYPE|typeCode|[A-Za-z_]*[tT]ype)'
number='[1-9][0-9]*'
mapfile -t sources < <(find formats database exchange documents app tools -type f \( -name '*.cpp' -o -name '*.h' \) \
    | grep -Ev '(^|/)tests/|^formats/DocKinds\.' | sort)
compared="\\b${code}\\b[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*${number}\\b|\\b${number}[[:space:]]*(==|!=|<=|>=|<|>)[[:space:]]*[A-Za-z_.>-]*\\b${code}\\b|\\b${code}\\b[[:space:]]*%"
assigned="\\b${code}\\b[[:space:]]*=[[:space:]]*${number}\\b"
asked="\\b(DocKinds::[A-Za-z]+|TitleOf|TitleFor|AnswerType)\\([[:space:]]*${number}[[:space:]]*[,)]"
sql="\"[^\"]*\\bFILETYPE[[:space:]]*(=|<>|!=)[[:space:]]*${number}\\b|\\bFILETYPE[[:space:]]+in[[:space:]]*\\([[:space:]]*[0-9]"
# The sample rows of the test fixtures (testing/) are given literal codes, as the tests give theirs.
literal=$( (grep -nHE "${compared}|${asked}|${sql}" "${sources[@]}" || true; printf '%s\n' "${sources[@]}" \
    | grep -Ev '(^|/)testing/' | xargs grep -nHE "${assigned}" || true) | grep -Ev '\b(subType|utdType)\b' || true)
# A `case` label with a number inside a switch on a type code: the switch's braces are counted from the
# line of the switch to the one that closes it.
labels=$(awk -v code="(^|[^A-Za-z0-9_])${code}([^A-Za-z0-9_]|\$)" '
    FNR == 1 { depth = 0; inside = 0 }
    {
        line = $0
        sub(/\/\/.*$/, "", line)
        if (!inside && match(line, /(^|[^A-Za-z0-9_])switch[ \t]*\(/)) {
            expr = substr(line, RSTART + RLENGTH)
            sub(/\).*$/, "", expr)
            if (expr ~ code && expr !~ /(subType|utdType)/) {
                inside = 1
                outer = depth
            }
        }
        if (inside && line ~ /^[ \t]*case[ \t]+[1-9][0-9]*[ \t]*:/)
            printf "%s:%d:%s\n", FILENAME, FNR, $0
        opened = gsub(/\{/, "{", line)
        closed = gsub(/\}/, "}", line)
        depth += opened - closed
        if (inside && depth <= outer && closed > 0)
            inside = 0
    }
' "${sources[@]}")
# A type code under a name of its own: a constant given a code of the table (`constexpr int kX = 80;`,
# `#define X 80`) and then compared with a type code, given to one or handed to a question about kinds is a
# second list of codes, and so is a literal code given as the type a file is read under when it has none.
kinds=$(sed -nE 's/^[[:space:]]*\{([0-9]+),[[:space:]]+F::.*/\1/p' formats/DocKinds.cpp | tr '\n' ' ')
named=$(awk -v kinds="$kinds" -v code="$code" '
    BEGIN {
        n = split(kinds, k, " ")
        for (i = 1; i <= n; i++) kind[k[i]] = 1
    }
    # The constants first, over every file: a header may give the name that another file uses.
    pass == 1 {
        line = $0
        sub(/\/\/.*$/, "", line)
        if (match(line, /(constexpr|const)[ \t][A-Za-z0-9_: \t]*[A-Za-z_][A-Za-z0-9_]*[ \t]*=[ \t]*[0-9]+[ \t]*;/) \
            || match(line, /^[ \t]*#[ \t]*define[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]+[0-9]+[ \t]*$/)) {
            text = substr(line, RSTART, RLENGTH)
            value = text
            gsub(/[^0-9]*$/, "", value)
            sub(/^.*[^0-9]/, "", value)
            sub(/[ \t]*=?[ \t]*[0-9]+[ \t]*;?[ \t]*$/, "", text)
            sub(/^.*[^A-Za-z0-9_]/, "", text)
            if ((value in kind) && text !~ code)
                names = names (names == "" ? "" : "|") text
        }
        next
    }
    !ready {
        ready = 1
        if (names == "")
            exit
        name = "([A-Za-z_][A-Za-z0-9_]*::)*(" names ")"
        c = "(^|[^A-Za-z0-9_])" code "[ \t]*"
        compared = c "(==|!=|<=|>=|<|>|=)[ \t]*" name "([^A-Za-z0-9_]|$)"
        reversed = "(^|[^A-Za-z0-9_:])" name "[ \t]*(==|!=|<=|>=|<|>)[ \t]*[A-Za-z_.>-]*" code "([^A-Za-z0-9_]|$)"
        asked = "(DocKinds::[A-Za-z]+|TitleOf|TitleFor|AnswerType)\\([ \t]*" name "[ \t]*[,)]"
        fallback = "(Get_PrimeDocType|DocType)\\([^;]*,[ \t]*" name "[ \t]*\\)"
    }
    {
        line = $0
        sub(/\/\/.*$/, "", line)
        if (line ~ compared || line ~ reversed || line ~ asked || line ~ fallback)
            printf "%s:%d:%s\n", FILENAME, FNR, $0
    }
' pass=1 "${sources[@]}" pass=2 "${sources[@]}")
# The type a file is read under when it states none.
fallback=$(grep -nHE "\b(Get_PrimeDocType|DocType)\([^;]*,[[:space:]]*${number}[[:space:]]*\)" "${sources[@]}" || true)
literal=$(printf '%s\n%s\n%s\n%s' "$literal" "$labels" "$named" "$fallback" | sed '/^$/d')
if [[ -n "$literal" ]]; then
    echo "A type code is compared with, given or switched on a number outside the table of kinds (ask formats/DocKinds):" >&2
    echo "$literal" >&2
    exit 1
fi
echo "check-layers: ${#sources[@]} files use no literal type code outside the table of kinds"

# The data module is the owner of the program's parts, not the way to reach them: windows are given the
# services built on it (exchange/ProgramServices.h) and the interfaces of its duties. Its header is
# included nowhere in documents/ and, in exchange/ui, only by the main window's own files (its list datasets
# are the data module's); the program's spine in app/ creates it. No window there or in documents/ takes
# the data module itself.
hub='Unit_DataModule\.h'
allowed='^exchange/ui/TFrm_Exchange[A-Za-z]*\.(cpp|h)$'
mapfile -t reaching < <(find documents exchange/ui -type f \( -name '*.cpp' -o -name '*.h' \) | sed 's|^\./||' \
    | grep -Ev "$allowed" | sort)
included=$(grep -nHE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^\">]*/)?${hub}[\">]" "${reaching[@]}" || true)
taken=$(printf '%s\n' "${reaching[@]}" | grep -Ev '(^|/)tests/' | xargs grep -nHE '\bTDM[[:space:]]*&' || true)
if [[ -n "$included" || -n "$taken" ]]; then
    echo "A window reaches the data module itself (give it the services of exchange/ProgramServices.h):" >&2
    printf '%s\n' "$included" "$taken" | sed '/^$/d' >&2
    exit 1
fi
echo "check-layers: ${#reaching[@]} files of documents/ and exchange/ui reach the data module only through its services"
