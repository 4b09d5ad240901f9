#!/usr/bin/env bash
# Backup and restore against the test database, in databases of their own:
# a database of the current schema with rows in every table is backed up,
# restored elsewhere and found identical, row for row; the retention count,
# a restore into a database with tables, damaged dumps (refused by their
# checksum and row counts even with the trailer kept), the copy to a second
# place, and the journal line of a failure.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/schema.sh"
tag=$$
src=backup_src_$tag dst=backup_dst_$tag other=backup_other_$tag
tmp=$(mktemp -d)
cleanup() {
    for d in $src $dst $other; do root -e "DROP DATABASE IF EXISTS $d"; done
    rm -rf "$tmp"
}
trap cleanup EXIT

"$here/scripts/migrate.sh" -d $src "${client[@]}" 2>/dev/null || fail "source database not created"
fill $src

# The order of dumps is the order of their whole stamps, whatever the
# database's name: each listing (names by ascending stamp, shuffled before
# use) with the newest dump of any database and the newest of DATABASE.
. "$here/scripts/dumps.sh"
nightly=$(for d in 2026-12-{23..31} 2027-01-0{1..5}; do echo "baza-${d}T020000Z.sql.gz"; done)
while IFS='|' read -r what database newest newest_of listing; do
    [ -n "$what" ] || continue
    [ "$listing" = NIGHTLY ] && listing=$nightly || listing=$(tr ' ' '\n' <<<"$listing")
    got=$(shuf <<<"$listing" | dumps_newest_first | head -n1)
    [ "$got" = "$newest" ] || fail "$what: newest is $got, want $newest"
    got=$(shuf <<<"$listing" | dumps_newest_first "$database" | head -n1)
    [ "$got" = "$newest_of" ] || fail "$what: newest of $database is $got, want $newest_of"
    got=$(shuf <<<"$listing" | dumps_newest_first | tac | tr '\n' ' ')
    want=$(grep -E "${dump_stamp_re}\.sql\.gz$" <<<"$listing" | tr '\n' ' ')
    [ "$got" = "$want" ] || fail "$what: oldest first is $got, want $want"
done <<CASES
nightly across the year|baza|baza-2027-01-05T020000Z.sql.gz|baza-2027-01-05T020000Z.sql.gz|NIGHTLY
a month's end|baza|baza-2026-02-01T000000Z.sql.gz|baza-2026-02-01T000000Z.sql.gz|baza-2026-01-30T235959Z.sql.gz baza-2026-01-31T235959Z.sql.gz baza-2026-02-01T000000Z.sql.gz
a leap day|baza|baza-2028-03-01T000000Z.sql.gz|baza-2028-03-01T000000Z.sql.gz|baza-2027-12-31T235959Z.sql.gz baza-2028-02-28T120000Z.sql.gz baza-2028-02-29T120000Z.sql.gz baza-2028-03-01T000000Z.sql.gz
one day, two times|baza|baza-2026-05-05T230000Z.sql.gz|baza-2026-05-05T230000Z.sql.gz|baza-2026-05-05T010000Z.sql.gz baza-2026-05-05T230000Z.sql.gz
names with '-' and digits|baza|baza-1-2027-01-01T000000Z.sql.gz|baza-2026-12-31T235959Z.sql.gz|moja-baza-2026-12-30T000000Z.sql.gz baza-2026-12-31T235959Z.sql.gz baza-1-2027-01-01T000000Z.sql.gz
another database's is newer|moja-baza|baza_2-2027-06-01T000000Z.sql.gz|moja-baza-2027-05-31T000000Z.sql.gz|moja-baza-2027-05-30T000000Z.sql.gz moja-baza-2027-05-31T000000Z.sql.gz baza_2-2027-06-01T000000Z.sql.gz
other files are no dumps|baza|baza-2026-01-02T000000Z.sql.gz|baza-2026-01-02T000000Z.sql.gz|.baza-2027-01-01T000000Z.sql.gz.partial baza-2027-01-01T000000Z.sql baza-2026-01-02T000000Z.sql.gz baza-2026-1-3T000000Z.sql.gz
CASES

# Three older dumps of the source, at the end of a year, and one of another
# database: with KEEP 2 the newest old one stays beside the new dump, the
# other database's too; the trial restore then takes the new dump, whose day
# of the month is lower than the old one's on any day but the 31st.
for d in 29 30 31; do
    echo old | gzip >"$tmp/$src-2020-12-${d}T000000Z.sql.gz"
    touch "$tmp/$src-2020-12-${d}T000000Z.sql.gz".{sha256,rows}
done
echo old | gzip >"$tmp/$other-2020-01-01T000000Z.sql.gz"
dump=$("$here/scripts/backup.sh" -d $src -o "$tmp" -k 2 "${client[@]}" 2>"$tmp/log") || { fail "backup: $(cat "$tmp/log")"; }
[[ $(basename "$dump") =~ ^$src-[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}Z\.sql\.gz$ ]] || fail "dump named $dump"
left=$(cd "$tmp" && ls -1 *.sql.gz | sort | tr '\n' ' ')
[ "$left" = "$other-2020-01-01T000000Z.sql.gz $src-2020-12-31T000000Z.sql.gz $(basename "$dump") " ] ||
    fail "retention left: $left"
left=$(cd "$tmp" && ls -1 *.sha256 *.rows | sort | tr '\n' ' ')
d=$(basename "$dump")
[ "$left" = "$src-2020-12-31T000000Z.sql.gz.rows $src-2020-12-31T000000Z.sql.gz.sha256 $d.rows $d.sha256 " ] ||
    fail "retention left the checksums and counts: $left"
(cd "$tmp" && sha256sum -c --quiet "$d.sha256") || fail "$d.sha256 is no checksum of the dump sha256sum -c accepts"
for t in $(base_tables $src); do
    grep -qx "$t $(root $src -e "SELECT COUNT(*) FROM \`$t\`")" "$dump.rows" || fail "$d.rows lacks \"$t COUNT\": $(cat "$dump.rows")"
done
[ "$(stat -c %a "$dump")" = 600 ] || fail "dump mode $(stat -c %a "$dump"), want 600"

"$here/scripts/restore.sh" "$dump" -d $dst "${client[@]}" 2>"$tmp/log" || fail "restore: $(cat "$tmp/log")"
grep -q "every table's count matches" "$tmp/log" || fail "restore did not report the counts: $(cat "$tmp/log")"
diff <(structure $src) <(structure $dst) >"$tmp/diff" || { fail "restored structure differs:"; cat "$tmp/diff"; }
diff <(rows $src) <(rows $dst) >"$tmp/diff" || { fail "restored rows differ:"; cat "$tmp/diff"; }
for t in $(base_tables $dst | grep -vx schema_version); do
    [ "$(root $dst -e "SELECT COUNT(*) FROM \`$t\`")" -gt 0 ] || fail "table $t was backed up empty"
done

# The scheduled check: the newest dump of the directory into a scratch
# database, counted and dropped.
out=$("$here/scripts/restore.sh" --check "$tmp" "${client[@]}" 2>&1) || fail "restore --check: $out"
grep -q "$(basename "$dump") into restore_check_[0-9]*: .* every table's count matches" <<<"$out" ||
    fail "restore --check did not check the newest dump: $out"
[ -z "$(root -e "SHOW DATABASES LIKE 'restore\_check\_%'")" ] || fail "restore --check left its database"

# Nightly dumps from 23 December to 5 January: the trial restore loads the
# one of 5 January (the others would not load).
mkdir "$tmp/nightly"
for name in $nightly; do echo old | gzip >"$tmp/nightly/$name"; done
for f in "" .sha256 .rows; do cp "$dump$f" "$tmp/nightly/baza-2027-01-05T020000Z.sql.gz$f"; done
out=$("$here/scripts/restore.sh" --check "$tmp/nightly" "${client[@]}" 2>&1) || fail "restore --check of the nightly dumps: $out"
grep -q "baza-2027-01-05T020000Z.sql.gz into restore_check_[0-9]*: .* every table's count matches" <<<"$out" ||
    fail "restore --check did not take the dump of 5 January: $out"

# Refusals: nothing changes in the target database.  Damaged copies of the
# dump: rows cut from the middle with the trailer kept (its checksum and
# counts beside it), the same with a checksum made anew for it, and one
# without checksum and counts.
before=$(rows $dst)
gzip -dc "$dump" | head -n -1 | gzip >"$tmp/short.sql.gz"
head -c 300 "$dump" >"$tmp/cut.sql.gz"
middle=$(gzip -dc "$dump" | grep -n '^INSERT INTO `trening_rzeczywisty`' | head -n1 | cut -d: -f1)
gzip -dc "$dump" | sed "${middle}d" | gzip >"$tmp/middle.sql.gz"
cp "$dump.sha256" "$tmp/middle.sql.gz.sha256"; cp "$dump.rows" "$tmp/middle.sql.gz.rows"
cp "$tmp/middle.sql.gz" "$tmp/resummed.sql.gz"; cp "$dump.rows" "$tmp/resummed.sql.gz.rows"
sha256sum "$tmp/resummed.sql.gz" >"$tmp/resummed.sql.gz.sha256"
cp "$dump" "$tmp/bare.sql.gz"
while IFS='|' read -r file target words; do
    out=$("$here/scripts/restore.sh" "$file" -d "$target" "${client[@]}" 2>&1) && fail "restore of $file into $target succeeded"
    grep -q "$words" <<<"$out" || fail "restore of $file into $target: \"$words\" not in: $out"
done <<CASES
$dump|$dst|already has
$tmp/short.sql.gz|$other|cut short
$tmp/cut.sql.gz|$other|not a whole gzip file
$tmp/missing.sql.gz|$other|cannot read
$tmp/middle.sql.gz|$other|does not match its checksum
$tmp/resummed.sql.gz|$other|does not hold the rows its counts name
$tmp/bare.sql.gz|$other|no checksum and row counts beside it
CASES
[ "$(rows $dst)" = "$before" ] || fail "a refused restore changed $dst"
[ -z "$(root -e "SHOW DATABASES LIKE '$other'")" ] || fail "a refused restore created $other"
# A dump from before checksums, restored on purpose.
out=$("$here/scripts/restore.sh" --unchecked "$tmp/bare.sql.gz" -d $other "${client[@]}" 2>&1) || fail "restore --unchecked: $out"
diff <(rows $src) <(rows $other) >"$tmp/diff" || { fail "rows restored --unchecked differ:"; cat "$tmp/diff"; }

# Failures leave a line in the journal (logger, here a stand-in that keeps
# its arguments) and exit non-zero: a trial restore of a damaged newest
# dump, a copy that cannot be written, a dump of a database that is not there.
mkdir "$tmp/bin" "$tmp/damaged"
printf '#!/bin/sh\necho "$*" >>"%s"\n' "$tmp/journal" >"$tmp/bin/logger"; chmod +x "$tmp/bin/logger"
for f in "" .sha256 .rows; do cp "$tmp/middle.sql.gz$f" "$tmp/damaged/$src-2030-01-01T000000Z.sql.gz$f"; done
: >"$tmp/not-a-directory"
while IFS='|' read -r what words command; do
    : >"$tmp/journal"
    out=$(PATH="$tmp/bin:$PATH" eval "$command" 2>&1) && fail "$what: exit 0: $out"
    grep -q -- "$words" <<<"$out" || fail "$what: \"$words\" not in: $out"
    grep -q -- "-t sztanga-backup -p user.err -- .*$words" "$tmp/journal" || fail "$what: journal: $(cat "$tmp/journal")"
done <<CASES
trial restore of a damaged dump|does not match its checksum|"\$here/scripts/restore.sh" --check "\$tmp/damaged" "\${client[@]}"
copy to a place that cannot be written|cannot make the copy directory|"\$here/scripts/backup.sh" -d \$src -o "\$tmp/again" -c "\$tmp/not-a-directory/copies" "\${client[@]}"
dump of a missing database|mariadb-dump failed|"\$here/scripts/backup.sh" -d no_such_database_\$tag -o "\$tmp/again" "\${client[@]}"
CASES
[ -z "$(root -e "SHOW DATABASES LIKE 'restore\_check\_%'")" ] || fail "a failed trial restore left its database"
ls "$tmp/again"/$src-*.sql.gz >/dev/null 2>&1 || fail "the dump was not kept when its copy failed"
ls -a "$tmp/again" | grep -q partial && fail "partial files left: $(ls -a "$tmp/again")"

# The second place: the dump, its checksum and counts, checked there too,
# and kept to the same count.
copied=$("$here/scripts/backup.sh" -d $src -o "$tmp/first" -c "$tmp/second" -k 1 "${client[@]}" 2>"$tmp/log") ||
    fail "backup with a copy: $(cat "$tmp/log")"
c=$(basename "$copied")
for f in "" .sha256 .rows; do cmp -s "$copied$f" "$tmp/second/$c$f" || fail "the copy of $c$f differs or is missing"; done
out=$("$here/scripts/restore.sh" --check "$tmp/second" "${client[@]}" 2>&1) || fail "restore --check of the copy: $out"
sleep 1
"$here/scripts/backup.sh" -d $src -o "$tmp/first" -c "$tmp/second" -k 1 "${client[@]}" >/dev/null 2>&1 || fail "second backup with a copy"
[ "$(ls "$tmp/second" | wc -l)" = 3 ] || fail "the copy directory keeps more than one dump: $(ls "$tmp/second")"

[ $failures = 0 ] && echo "backup: ok ($(base_tables $src | wc -l) tables, $(gzip -dc "$dump" | grep -c '^INSERT') rows)"
[ $failures = 0 ]
