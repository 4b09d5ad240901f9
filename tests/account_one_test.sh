#!/usr/bin/env bash
# Account id 1 (the owner of the shared catalogue) is reserved by the schema:
# the first registration of an empty database gets id 2, on a fresh database
# and on one made by the schema from before migrations and then migrated.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/schema.sh"
tag=$$
fresh=account_one_fresh_$tag old=account_one_old_$tag
cleanup() { for d in $fresh $old; do root -e "DROP DATABASE IF EXISTS $d"; done; }
trap cleanup EXIT

"$here/scripts/migrate.sh" -d $fresh "${client[@]}" 2>/dev/null || fail "fresh database not created"
root -e "CREATE DATABASE $old CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
root $old <"$here/tests/schema/baseline.sql" || fail "baseline schema not loaded"
"$here/scripts/migrate.sh" -d $old "${client[@]}" 2>/dev/null || fail "baseline not migrated"

for db in $fresh $old; do
    root $db -e "INSERT INTO uzytkownicy (login, haslo) VALUES ('pierwszy', '!')"
    got=$(root $db -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login = 'pierwszy'")
    [ "$got" = 2 ] || fail "$db: the first registration got id $got, want 2"
    # The operator's account still takes id 1 explicitly (db/seed_admin.sql).
    root $db -e "INSERT INTO uzytkownicy (id_uzytkownik, login, haslo) VALUES (1, 'admin', '!')" ||
        fail "$db: id 1 cannot be given explicitly"
done

[ $failures = 0 ] && echo "account one: ok"
[ $failures = 0 ]
