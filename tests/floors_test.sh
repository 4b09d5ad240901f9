#!/usr/bin/env bash
# The floors of README's layout table, checked against the code: every
# #include "DIR/..." in a floor's folder names a folder of that floor or of a
# floor it links, so that an include running back up (base/ including
# http/, db/ including server/) fails here even though the build, which
# gives every library the source root as its include path, would take it.
# A folder's unit tests (*_test.cpp) and their fixtures (*_fixture.h) may
# include the test support (tests/support/) too, and only they may include
# a fixture.  Every folder holding C++ outside tests/, fuzz/,
# bench/ and tools/ must stand in the table, so that a new folder cannot
# slip past the check.
#   tests/floors_test.sh [ROOT]   (default: this checkout)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 2

# The table's rows: | `base/` | `sztanga_base` | nothing of ours | ... |
# (several folders in the first cell, the linked floors by short name in the
# third).  Prints "FOLDER FLOOR LINKS..." per folder.
rows=$(awk -F'|' '
    /^\| floor \| library \| links \|/ { on = 1; next }
    on && /^\|---/ { next }
    on && !/^\|/ { exit }
    on {
        lib = $3; gsub(/[` ]/, "", lib); sub(/^sztanga_/, "", lib)
        links = $4; gsub(/nothing of ours/, "", links); gsub(/,/, " ", links)
        n = split($2, cell, "`")
        for (i = 2; i <= n; i += 2) { d = cell[i]; sub(/\/$/, "", d); print d, lib, links }
    }' README.md)
if [ -z "$rows" ]; then
    echo "floors: no layout table (| floor | library | links |) in README.md" >&2
    exit 1
fi

declare -A floorOf allowed
while read -r dir floor links; do
    floorOf[$dir]=$floor
    allowed[$floor]="$floor $links"
done <<<"$rows"

status=0
fail() { echo "floors: $*" >&2; status=1; }

for dir in $(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||; s|/.*||' | sort -u); do
    case $dir in tests | fuzz | bench | tools | build* | node_modules | var | *.cpp | *.h) continue ;; esac
    [ -n "${floorOf[$dir]:-}" ] || fail "$dir/ holds C++ but is not in README's layout table"
done

for dir in "${!floorOf[@]}"; do
    [ -d "$dir" ] || { fail "README's layout table names $dir/, which does not exist"; continue; }
    floor=${floorOf[$dir]}
    while IFS=: read -r file line target; do
        top=${target%%/*}
        testFile=0
        [[ $file == *_test.cpp || $file == *_fixture.h ]] && testFile=1
        if [ $testFile = 1 ] && [[ $target == tests/support/* ]]; then continue; fi
        if [ $testFile = 0 ] && [[ $target == *_fixture.h ]]; then
            fail "$file:$line includes the test fixture \"$target\""
            continue
        fi
        if [ -z "${floorOf[$top]:-}" ]; then
            fail "$file:$line includes \"$target\": $top/ is no floor"
            continue
        fi
        case " ${allowed[$floor]} " in
            *" ${floorOf[$top]} "*) ;;
            *) fail "$file:$line includes \"$target\": $dir/ (floor $floor) sees only ${allowed[$floor]% }" ;;
        esac
    done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' "$dir"/*.cpp "$dir"/*.h 2>/dev/null |
             sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:/; s/"$//')
done
# Inside one library the folders have an order of their own too, from
# README's sentence "Inside `sztanga_app` the folders are floors too, lowest
# first, ...: `pages/`; `server/`; ...": a folder sees its own group and
# those before it.
order=$(awk '/^Inside `sztanga_app` the folders are floors too/ { on = 1 }
             on { text = text " " $0 } on && /^$/ { exit }
             END { print text }' README.md | sed 's/.*lowest first[^:]*://')
if [ -z "$order" ]; then
    fail "README.md has no order of the folders inside sztanga_app"
else
    declare -A levelOf
    level=0
    IFS=';' read -ra groups <<<"$order"
    for g in "${groups[@]}"; do
        level=$((level + 1))
        for d in $(grep -o '`[a-z_]*/`' <<<"$g" | tr -d '`/'); do levelOf[$d]=$level; done
    done
    for dir in "${!floorOf[@]}"; do
        [ "${floorOf[$dir]}" = app ] || continue
        [ -n "${levelOf[$dir]:-}" ] || { fail "$dir/ is in sztanga_app but not in README's order of its folders"; continue; }
        while IFS=: read -r file line target; do
            top=${target%%/*}
            [ -n "${levelOf[$top]:-}" ] || continue
            [ "${levelOf[$top]}" -le "${levelOf[$dir]}" ] ||
                fail "$file:$line includes \"$target\": $dir/ sees no folder after it in sztanga_app's order"
        done < <(grep -HnoE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/[^"]+"' "$dir"/*.cpp "$dir"/*.h 2>/dev/null |
                 sed -E 's/:[[:space:]]*#[[:space:]]*include[[:space:]]*"/:/; s/"$//')
    done
fi

[ $status -eq 0 ] && echo "floors: $(wc -l <<<"$rows") folders, every include within its floor or below"
exit $status
