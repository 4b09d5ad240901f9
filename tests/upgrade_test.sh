#!/usr/bin/env bash
# A database made by the first release, holding each kind of row it could
# leave behind, migrated to this checkout: look-alike names of one owner
# (each save wrote a log row for every one of them), an own exercise named
# like a catalogue one, rows stored on another user's own exercise, and two
# settings rows of one user.  Afterwards each user sees one exercise per name,
# every row is on an exercise its user sees, no text of a user is lost, the
# migrations say what they did, and a second run changes nothing.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/schema.sh"
db=upgrade_first_release_$$
trap 'root -e "DROP DATABASE IF EXISTS $db"' EXIT

root -e "CREATE DATABASE $db CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
root $db <"$here/tests/schema/baseline.sql" || { fail "baseline schema not loaded"; exit 1; }
root $db <<'SQL' || { fail "first-release rows not loaded"; exit 1; }
SET NAMES utf8mb4;
INSERT INTO uzytkownicy (id_uzytkownik, login, haslo) VALUES
  (1, 'admin', '!'), (2, 'ania', 'x'), (3, 'bartek', 'x'), (4, 'celina', 'x');
INSERT INTO zmiany VALUES (2, 0, 0, 0, 0, 'FBW'), (2, 5, 1, 3, 2, 'ASB'), (3, 0, 0, 0, 0, 'FBW'), (4, 0, 0, 0, 0, 'FBW');
INSERT INTO cwiczenie (id_cwiczenie, nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES
  -- the shared catalogue
  (1, 'Przysiad', 'Opis przysiadu', 'nogi', '/static/p.svg', 1),
  (2, 'Martwy ciąg', '', 'plecy', '', 1),
  -- ania: three look-alikes of one name; the third has a description of its own
  (10, 'Wiosłowanie', 'Mój opis', 'plecy', '', 2),
  (11, 'wiosłowanie ', '', 'plecy', '', 2),
  (12, 'WIOSŁOWANIE', 'Inny opis', 'plecy', '', 2),
  -- bartek: an own exercise named like the catalogue's, without texts of its own
  (20, 'przysiad', '', 'nogi', '', 3),
  -- bartek and celina: both own a "Podciąganie"
  (30, 'Podciąganie', '', 'plecy', '', 3),
  (31, 'Podciąganie', '', 'plecy', '', 4);
INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES
  (10, 2, 8, 60, 3), (11, 2, 8, 60, 3), (12, 2, 8, 60, 3),
  (1, 3, 5, 100, 5), (20, 3, 5, 100, 5),
  (30, 4, 6, 0, 4);
INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) VALUES
  -- ania's saves, each written three times
  (10, 2, 8, 60, 3, '2026-01-05'), (11, 2, 8, 60, 3, '2026-01-05'), (12, 2, 8, 60, 3, '2026-01-05'),
  (10, 2, 8, 62, 3, '2026-01-07'), (11, 2, 8, 62, 3, '2026-01-07'), (12, 2, 8, 62, 3, '2026-01-07'),
  -- bartek's saves, written twice, and one day on the own row alone
  (1, 3, 5, 100, 5, '2026-01-05'), (20, 3, 5, 100, 5, '2026-01-05'), (20, 3, 5, 102, 5, '2026-01-06'),
  -- celina's saves, written on her own and on bartek's exercise; one day on bartek's alone
  (31, 4, 6, 0, 4, '2026-01-05'), (30, 4, 6, 0, 4, '2026-01-05'), (30, 4, 7, 0, 4, '2026-01-06'),
  -- celina on ania's exercise, a name she does not own: she gets one
  (10, 4, 10, 40, 3, '2026-01-06');
SQL

out=$("$here/scripts/migrate.sh" -d $db "${client[@]}" 2>&1) || fail "migration failed: $out"

# What the migrations said, line by line.
while IFS= read -r line; do
    grep -qF -- "$line" <<<"$out" || fail "the migrations did not say \"$line\""
done <<'SAID'
0001_nazwa_cwiczenia_wlasciciela.sql: 2 later rows of an owner's name marked as duplicates
0002_jedne_ustawienia.sql: 1 extra settings rows deleted
3 exercises named like another that the same user sees: merged
1 log rows moved to the exercise they merged into
5 log rows dropped: the same day already had the exercise
3 plan rows dropped: the plan already had the exercise
1 merged exercises kept without rows for their own description or picture
2 merged exercises deleted
1 own exercises made for rows stored on another user's exercise
2 log rows moved from another user's exercise
1 log rows on another user's exercise dropped
1 plan rows moved from another user's exercise
SAID

# Each user's log and plan by name, and the exercises left.
got=$(root $db -e "SELECT u.login, c.nazwa, c.uzytkownik = 1, t.data_t, t.powtorzenia, CAST(t.ciezar AS DOUBLE)
                   FROM trening_rzeczywisty t JOIN cwiczenie c ON c.id_cwiczenie = t.id_cwiczenia
                   JOIN uzytkownicy u ON u.id_uzytkownik = t.id_uzytkownik ORDER BY 1, 2, 4")
want=$(printf '%s\n' \
    $'ania\tWiosłowanie\t0\t2026-01-05\t8\t60' $'ania\tWiosłowanie\t0\t2026-01-07\t8\t62' \
    $'bartek\tPrzysiad\t1\t2026-01-05\t5\t100' $'bartek\tPrzysiad\t1\t2026-01-06\t5\t102' \
    $'celina\tPodciąganie\t0\t2026-01-05\t6\t0' $'celina\tPodciąganie\t0\t2026-01-06\t7\t0' \
    $'celina\tWiosłowanie\t0\t2026-01-06\t10\t40')
[ "$got" = "$want" ] || fail "log after the migration:
$got
want:
$want"
got=$(root $db -e "SELECT u.login, c.nazwa FROM trening_cel t JOIN cwiczenie c ON c.id_cwiczenie = t.id_cwiczenie
                   JOIN uzytkownicy u ON u.id_uzytkownik = t.id_uzytkownik ORDER BY 1, 2")
want=$(printf '%s\n' $'ania\tWiosłowanie' $'bartek\tPrzysiad' $'celina\tPodciąganie')
[ "$got" = "$want" ] || fail "plan after the migration: [$got], want [$want]"
got=$(root $db -e "SELECT id_cwiczenie, nazwa, opis, uzytkownik FROM cwiczenie WHERE uzytkownik <> 1 ORDER BY uzytkownik, nazwa")
want=$(root $db -e "SELECT id_cwiczenie FROM cwiczenie WHERE uzytkownik = 4 AND nazwa = 'Wiosłowanie'")
want=$(printf '%s\n' $'10\tWiosłowanie\tMój opis\t2' $'12\tWIOSŁOWANIE (12)\tInny opis\t2' $'30\tPodciąganie\t\t3' \
    $'31\tPodciąganie\t\t4' "$want"$'\tWiosłowanie\t\t4')
[ "$got" = "$want" ] || fail "own exercises after the migration:
$got
want:
$want"

# The rules the pages rely on.
n=$(root $db -e "SELECT COUNT(*) FROM trening_rzeczywisty t JOIN cwiczenie c ON c.id_cwiczenie = t.id_cwiczenia
                 WHERE c.uzytkownik NOT IN (1, t.id_uzytkownik)")
[ "$n" = 0 ] || fail "$n log rows still on another user's exercise"
n=$(root $db -e "SELECT COUNT(*) FROM (SELECT u.id_uzytkownik, c.nazwa FROM uzytkownicy u
                 JOIN cwiczenie c ON c.uzytkownik IN (1, u.id_uzytkownik)
                 GROUP BY u.id_uzytkownik, c.nazwa HAVING COUNT(*) > 1) x")
[ "$n" = 0 ] || fail "$n names a user sees more than once"

# Once more: nothing to do, and the cleaning itself run again changes nothing.
out=$("$here/scripts/migrate.sh" -d $db "${client[@]}" 2>&1) || fail "second migrate failed: $out"
[ -z "$out" ] || fail "second migrate did something: $out"
before=$(rows $db)
out=$(root $db <"$(ls "$here"/db/migrations/[0-9]*_porzadki_pierwszego_wydania.sql)" 2>&1) || fail "cleaning again failed: $out"
grep -v '^0 ' <<<"$out" | grep -q . && fail "cleaning again changed something: $out"
[ "$before" = "$(rows $db)" ] || fail "cleaning again changed rows"

[ $failures = 0 ] && echo "upgrade: ok"
[ $failures = 0 ]
