-- One owner holds one exercise of a name: a unique key on (uzytkownik, nazwa,
-- duplikat), compared by the column's collation like every lookup by name (so
-- letter case and trailing blanks do not tell names apart).
--
-- Rows stored before this change stay as they are, duplicates included.  The
-- new column duplikat tells them apart: it is 0 for the first row (lowest
-- id_cwiczenie) of each owner and name, and the row's own id_cwiczenie for
-- every later row of that owner and name.  Every row inserted from now on
-- takes the default 0, so a second row of a name for one owner collides with
-- the first, whether or not older duplicates exist.
ALTER TABLE cwiczenie ADD COLUMN IF NOT EXISTS duplikat BIGINT NOT NULL DEFAULT 0;

UPDATE cwiczenie AS c
JOIN (SELECT uzytkownik, nazwa, MIN(id_cwiczenie) AS pierwszy FROM cwiczenie GROUP BY uzytkownik, nazwa) AS g
  ON c.uzytkownik = g.uzytkownik AND c.nazwa = g.nazwa AND c.id_cwiczenie <> g.pierwszy
SET c.duplikat = c.id_cwiczenie
WHERE c.duplikat = 0;
SELECT CONCAT(ROW_COUNT(), ' later rows of an owner''s name marked as duplicates (duplikat: their own id)') AS '';

ALTER TABLE cwiczenie ADD UNIQUE KEY IF NOT EXISTS nazwa_wlasciciela (uzytkownik, nazwa, duplikat);
