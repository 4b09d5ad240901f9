#!/usr/bin/env bash
# Writes a gzip copy beside every text file of static/ worth compressing
# (x.css -> x.css.gz), for clients that take gzip.  A copy is made again when
# its file is newer; the server ignores a copy older than its file.
#   scripts/gzip_static.sh [DIR]      (default: static)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$here/static}
find "$dir" -type f \( -name '*.css' -o -name '*.js' -o -name '*.mjs' -o -name '*.svg' -o -name '*.json' \
    -o -name '*.map' -o -name '*.txt' -o -name '*.html' \) -size +1k -print0 |
while IFS= read -r -d '' f; do
    [ "$f.gz" -nt "$f" ] && continue
    gzip -9 -n -c "$f" >"$f.gz.tmp"
    # Worth it only when it saves a tenth.
    if [ $(($(stat -c %s "$f.gz.tmp") * 10)) -lt $(($(stat -c %s "$f") * 9)) ]; then
        mv -f "$f.gz.tmp" "$f.gz"
    else
        rm -f "$f.gz.tmp" "$f.gz"
    fi
done
