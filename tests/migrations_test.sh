#!/usr/bin/env bash
# Schema migrations against the test database (SZTANGA_TESTDB_SOCKET, root
# over the socket), in databases of their own that are dropped afterwards:
# - a fresh database (db/schema.sql) and one made by the schema from before
#   migrations, with rows in every table, then migrated, end in the same
#   tables, triggers, views and routines, and the rows survive;
# - every migration run a second time (a stop before its number was recorded)
#   changes nothing;
# - the runner's refusals and failures, with migrations of its own.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/schema.sh"
migrate() { "$here/scripts/migrate.sh" "$@" "${client[@]}"; }
tag=$$
fresh=migration_fresh_$tag old=migration_old_$tag scratch=migration_runner_$tag
tmp=$(mktemp -d)
cleanup() {
    for d in $fresh $old $scratch; do root -e "DROP DATABASE IF EXISTS $d"; done
    rm -rf "$tmp"
}
trap cleanup EXIT

# The rows of the tables of version 0, in the columns of version 0; a number
# that became a decimal compares by its value (100 and 100.00 are the same).
declare -A columns=()
old_rows() {
    local db=$1 t cols
    for t in "${!columns[@]}"; do
        cols=$(root -e "SELECT GROUP_CONCAT(IF(DATA_TYPE = 'decimal', CONCAT('CAST(\`', COLUMN_NAME, '\` AS DOUBLE)'),
                               CONCAT('\`', COLUMN_NAME, '\`')) ORDER BY ORDINAL_POSITION)
                        FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$db' AND TABLE_NAME = '$t'
                        AND FIND_IN_SET(CONCAT('\`', COLUMN_NAME, '\`'), '${columns[$t]}')")
        echo "== $t"
        root "$db" -e "SELECT $cols FROM \`$t\` ORDER BY $cols"
    done | sort
}

# 1. Fresh: schema.sql, stamped with every migration.
migrate -d $fresh || fail "fresh database not created"
want=$(for f in "$here"/db/migrations/[0-9][0-9][0-9][0-9]_*.sql; do [ -e "$f" ] &&
           printf '%d\t%s\n' "$((10#$(basename "$f" | cut -c1-4)))" "$(basename "$f")"; done)
got=$(root -e "SELECT version, name FROM $fresh.schema_version ORDER BY version")
[ "$got" = "$want" ] || fail "fresh database stamped with [$got], want [$want]"

# 2. Version 0 with rows in every table, then migrated.
root -e "CREATE DATABASE $old CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
root $old <"$here/tests/schema/baseline.sql" || fail "baseline schema not loaded"
fill $old
while read -r t c; do columns[$t]=$c; done < <(root -e "SELECT TABLE_NAME, GROUP_CONCAT(CONCAT('\`', COLUMN_NAME, '\`')
        ORDER BY ORDINAL_POSITION) FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$old' GROUP BY TABLE_NAME")
before=$(old_rows $old)
for t in "${!columns[@]}"; do
    [ "$(root $old -e "SELECT COUNT(*) FROM \`$t\`")" -gt 0 ] || fail "no rows in $t of the baseline"
done
# A weight that only a runaway progression could store, beyond what the
# decimal column holds: brought to the bound, not a failed migration.
root $old -e "INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (2, 2, 1, 2147483647, 1)"
migrate -d $old || fail "baseline not migrated"
[ "$(root $old -e "SELECT ciezar FROM trening_cel WHERE id_cwiczenie = 2 AND id_uzytkownik = 2")" = 2000.00 ] ||
    fail "a weight past the bound is not brought to 2000 kg"
root $old -e "DELETE FROM trening_cel WHERE id_cwiczenie = 2 AND id_uzytkownik = 2"
diff <(structure $fresh) <(structure $old) >"$tmp/diff" || { fail "migrated baseline differs from the fresh schema:"; cat "$tmp/diff"; }
diff <(echo "$before") <(old_rows $old) >"$tmp/diff" || { fail "rows changed by the migrations:"; cat "$tmp/diff"; }
got=$(root -e "SELECT version, name FROM $old.schema_version ORDER BY version")
[ "$got" = "$want" ] || fail "migrated baseline records [$got], want [$want]"
out=$(migrate -d $old 2>&1) || fail "second migrate failed: $out"
[ -z "$out" ] || fail "second migrate did something: $out"

# Weights and measurements keep their hundredths once migrated.
root $old -e "INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
              VALUES (1, 3, 5, 62.5, 3, '2026-03-01');
              INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (3, 80.4, 'waga', '2026-03-01');
              UPDATE zmiany SET ciezar_dodaj = '2.5' WHERE id_uzytkownik = 3"
got=$(root $old -e "SELECT (SELECT ciezar FROM trening_rzeczywisty WHERE id_uzytkownik = 3 AND data_t = '2026-03-01'),
                           (SELECT wymiar FROM wymiary WHERE id_uzytkownik = 3 AND data = '2026-03-01'),
                           (SELECT ciezar_dodaj FROM zmiany WHERE id_uzytkownik = 3)")
[ "$got" = "$(printf '62.50\t80.40\t2.50')" ] || fail "decimals not kept after the migrations: [$got]"
root $old -e "DELETE FROM trening_rzeczywisty WHERE id_uzytkownik = 3 AND data_t = '2026-03-01';
              DELETE FROM wymiary WHERE id_uzytkownik = 3 AND data = '2026-03-01';
              UPDATE zmiany SET ciezar_dodaj = 2 WHERE id_uzytkownik = 3"

# 3. Every migration once more, as after a stop between its DDL and the row
#    recording it.
for f in "$here"/db/migrations/[0-9][0-9][0-9][0-9]_*.sql; do
    [ -e "$f" ] || continue
    root $old <"$f" || fail "$(basename "$f") fails when run a second time"
done
diff <(structure $fresh) <(structure $old) >"$tmp/diff" || { fail "migrations run twice differ from the fresh schema:"; cat "$tmp/diff"; }
diff <(echo "$before") <(old_rows $old) >"$tmp/diff" || { fail "rows changed by migrations run twice:"; cat "$tmp/diff"; }

# 4. The runner with migrations of its own.
m=$tmp/migrations
mkdir -p "$m"
echo 'CREATE TABLE IF NOT EXISTS t (a INT NOT NULL);' >"$tmp/schema.sql"
own() { SZTANGA_MIGRATIONS_DIR=$m SZTANGA_SCHEMA_FILE=$tmp/schema.sql migrate -d $scratch "$@"; }
expect() {  # expect STATUS WORDS-OF-THE-MESSAGE -- what it is
    local want=$1 words=$2 what=$3 out status
    out=$(own 2>&1); status=$?
    [ $status = "$want" ] || fail "$what: exit $status, want $want ($out)"
    grep -q -- "$words" <<<"$out" || fail "$what: message lacks \"$words\": $out"
}
root -e "CREATE DATABASE $scratch; CREATE TABLE $scratch.t (a INT NOT NULL); INSERT INTO $scratch.t VALUES (1)"
echo 'ALTER TABLE t ADD COLUMN IF NOT EXISTS b INT NOT NULL DEFAULT 7;' >"$m/0001_kolumna.sql"
printf 'UPDATE t SET b = 8;\nINSERT INTO t VALUES (2, 2);\nSELECT nothing FROM missing;\n' >"$m/0002_bad.sql"
expect 1 "0002_bad.sql failed" "a migration that fails"
[ "$(root -e "SELECT GROUP_CONCAT(a, b ORDER BY a) FROM $scratch.t")" = 17 ] ||
    fail "the rows a failed migration changed were kept: $(root -e "SELECT * FROM $scratch.t")"
[ "$(root -e "SELECT GROUP_CONCAT(version) FROM $scratch.schema_version")" = 1 ] || fail "failed migration recorded"
printf 'UPDATE t SET b = 8;\nSELECT CONCAT(ROW_COUNT(), " rows set");\n' >"$m/0002_bad.sql"
expect 0 "0002_bad.sql: 1 rows set" "the failed migration mended, saying what it did"
printf 'DELIMITER //\nCREATE OR REPLACE TRIGGER t_b BEFORE INSERT ON t FOR EACH ROW BEGIN SET NEW.b = NEW.b + 1; END//\n' >"$m/0003_wyzwalacz.sql"
expect 0 "schema version 3" "a trigger written with its own DELIMITER"
: >"$m/0004_a.sql"; : >"$m/0004_b.sql"
expect 1 "two migrations numbered 0004" "two files of one number"
rm "$m"/0004_*; : >"$m/004_short.sql"
expect 1 "not a migration name" "a misnamed file"
rm "$m/004_short.sql"
root -e "INSERT INTO $scratch.schema_version (version, name) VALUES (9, '0009_later.sql')"
expect 3 "newer than this code" "a database newer than the code"
out=$(own --check 2>&1); [ $? = 3 ] || fail "--check on a newer database: $out"
root -e "DELETE FROM $scratch.schema_version WHERE version = 9;
         UPDATE $scratch.schema_version SET name = '0002_elsewhere.sql' WHERE version = 2"
expect 3 "migrated by other code" "a number recorded under another name"
root -e "DELETE FROM $scratch.schema_version WHERE version >= 2"
out=$(own --check 2>&1); [ $? = 2 ] && grep -q "to apply: 2 3" <<<"$out" || fail "--check with one pending: $out"
[ "$(root -e "SELECT COUNT(*) FROM $scratch.schema_version")" = 1 ] || fail "--check changed the database"
[ "$(root -e "INSERT INTO $scratch.t (a) VALUES (3); SELECT b FROM $scratch.t WHERE a = 3")" = 8 ] ||
    fail "the trigger of 0003_wyzwalacz.sql does not act"

# The service's pre-start check connects as the server does: through
# SZTANGA_DB_SOCKET when it is set (the host named here answers nothing).
if [ -n "${SZTANGA_DB_USER:-}" ] && [ -n "${SZTANGA_TESTDB_SOCKET:-}" ]; then
    out=$(SZTANGA_DB_SOCKET=$SZTANGA_TESTDB_SOCKET SZTANGA_DB_HOST=192.0.2.1 SZTANGA_DB_PORT=1 \
          timeout 20 "$here/scripts/migrate.sh" --check --app 2>&1) || fail "--check --app over the socket: $out"
    grep -q "up to date" <<<"$out" || fail "--check --app over the socket said: $out"
fi

[ $failures = 0 ] && echo "migrations: ok ($(ls "$here"/db/migrations/[0-9]*.sql 2>/dev/null | wc -l) migrations)"
[ $failures = 0 ]
