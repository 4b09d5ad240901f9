-- Cleans what the first release left in the catalogue and the log, so that a
-- save writes one row and every row of a user is one of the exercises the
-- user sees (and so is in the export).  Names are compared by the column's
-- collation, as every lookup by name.
--
-- 1. Look-alike names: an exercise that another exercise of the same name
--    stands in for is merged into it, and its rows (plan, log, the import's
--    choices) move there:
--    - a shared exercise (owner 1) stands in for every other of its name that
--      is not shared (an own exercise named like a catalogue one) and for the
--      later duplicates of its name in the catalogue;
--    - otherwise an owner's first row of a name (duplikat 0) stands in for
--      the owner's later duplicates of it.
--    Where the exercise it moves to already has a row of that user on that
--    day (the log) or in the plan, the moved row is the second write of the
--    same save and is dropped; the row already there is kept.  The merged
--    exercise is deleted, unless its description or picture differ from
--    those of the one it merged into: then it stays, without rows, renamed
--    "NAME (ID)", so that no text of a user is lost.
-- 2. Rows stored on another user's own exercise (not shared): they move to
--    the exercise of that name that the row's user sees; where there is none
--    the user gets an own exercise of that name and kind (without the other
--    user's description and picture).  A day or plan row already held is
--    kept as in 1.
-- Each step says how many rows it changed.  Run again, it finds nothing.
DROP TEMPORARY TABLE IF EXISTS zamiana_cwiczen;
DROP TEMPORARY TABLE IF EXISTS zamiana_cudzych;
CREATE TEMPORARY TABLE zamiana_cwiczen (
    stary BIGINT NOT NULL PRIMARY KEY,
    nowy BIGINT NOT NULL,
    zostaje TINYINT NOT NULL DEFAULT 0
) ENGINE=InnoDB;
CREATE TEMPORARY TABLE zamiana_cudzych (
    id_uzytkownik BIGINT NOT NULL,
    stary BIGINT NOT NULL,
    nowy BIGINT NOT NULL,
    PRIMARY KEY (id_uzytkownik, stary)
) ENGINE=InnoDB;

-- A name whose first row was deleted since: its lowest remaining row becomes
-- the first.
UPDATE cwiczenie AS c
JOIN (SELECT uzytkownik, nazwa, MIN(id_cwiczenie) AS pierwszy FROM cwiczenie
      GROUP BY uzytkownik, nazwa HAVING MIN(duplikat) > 0) AS g ON c.id_cwiczenie = g.pierwszy
SET c.duplikat = 0;

-- 1. What stands in for what.
INSERT INTO zamiana_cwiczen (stary, nowy)
SELECT e.id_cwiczenie, w.id_cwiczenie FROM cwiczenie AS e
JOIN cwiczenie AS w ON w.uzytkownik = 1 AND w.duplikat = 0 AND w.nazwa = e.nazwa
WHERE e.id_cwiczenie <> w.id_cwiczenie AND (e.uzytkownik <> 1 OR e.duplikat <> 0);
INSERT IGNORE INTO zamiana_cwiczen (stary, nowy)
SELECT e.id_cwiczenie, w.id_cwiczenie FROM cwiczenie AS e
JOIN cwiczenie AS w ON w.uzytkownik = e.uzytkownik AND w.duplikat = 0 AND w.nazwa = e.nazwa
WHERE e.duplikat <> 0;
SELECT CONCAT(COUNT(*), ' exercises named like another that the same user sees: merged') AS '' FROM zamiana_cwiczen;

SET @wszystkie = (SELECT COUNT(*) FROM trening_rzeczywisty AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenia = z.stary);
UPDATE IGNORE trening_rzeczywisty AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenia = z.stary SET t.id_cwiczenia = z.nowy;
DELETE t FROM trening_rzeczywisty AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenia = z.stary;
SET @porzucone = ROW_COUNT();
SELECT CONCAT(@wszystkie - @porzucone, ' log rows moved to the exercise they merged into') AS '';
SELECT CONCAT(@porzucone, ' log rows dropped: the same day already had the exercise (a save written twice)') AS '';
SET @wszystkie = (SELECT COUNT(*) FROM trening_cel AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenie = z.stary);
UPDATE IGNORE trening_cel AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenie = z.stary SET t.id_cwiczenie = z.nowy;
DELETE t FROM trening_cel AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenie = z.stary;
SET @porzucone = ROW_COUNT();
SELECT CONCAT(@wszystkie - @porzucone, ' plan rows moved to the exercise they merged into') AS '';
SELECT CONCAT(@porzucone, ' plan rows dropped: the plan already had the exercise') AS '';
UPDATE przypisania_importu AS t JOIN zamiana_cwiczen AS z ON t.id_cwiczenie = z.stary SET t.id_cwiczenie = z.nowy;

UPDATE zamiana_cwiczen AS z
JOIN cwiczenie AS e ON e.id_cwiczenie = z.stary
JOIN cwiczenie AS w ON w.id_cwiczenie = z.nowy
SET z.zostaje = 1
WHERE (e.opis <> '' AND e.opis <> w.opis) OR (e.zdjecie <> '' AND e.zdjecie <> w.zdjecie);
UPDATE cwiczenie AS e JOIN zamiana_cwiczen AS z ON e.id_cwiczenie = z.stary AND z.zostaje = 1
SET e.nazwa = CONCAT(LEFT(e.nazwa, 220), ' (', e.id_cwiczenie, ')'), e.duplikat = 0;
SELECT CONCAT(ROW_COUNT(), ' merged exercises kept without rows for their own description or picture, renamed "NAME (ID)"') AS '';
DELETE e FROM cwiczenie AS e JOIN zamiana_cwiczen AS z ON e.id_cwiczenie = z.stary AND z.zostaje = 0;
SELECT CONCAT(ROW_COUNT(), ' merged exercises deleted') AS '';

-- 2. Rows on another user's own exercise.
INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
SELECT MIN(c.nazwa), '', MIN(c.rodzaj), '', r.id_uzytkownik
FROM (SELECT id_cwiczenia AS id, id_uzytkownik FROM trening_rzeczywisty
      UNION SELECT id_cwiczenie, id_uzytkownik FROM trening_cel) AS r
JOIN cwiczenie AS c ON c.id_cwiczenie = r.id AND c.uzytkownik NOT IN (1, r.id_uzytkownik)
WHERE NOT EXISTS (SELECT 1 FROM cwiczenie AS v WHERE v.nazwa = c.nazwa AND v.uzytkownik IN (1, r.id_uzytkownik))
GROUP BY r.id_uzytkownik, c.nazwa;
SELECT CONCAT(ROW_COUNT(), ' own exercises made for rows stored on another user''s exercise') AS '';

INSERT IGNORE INTO zamiana_cudzych (id_uzytkownik, stary, nowy)
SELECT r.id_uzytkownik, c.id_cwiczenie, v.id_cwiczenie
FROM (SELECT id_cwiczenia AS id, id_uzytkownik FROM trening_rzeczywisty
      UNION SELECT id_cwiczenie, id_uzytkownik FROM trening_cel) AS r
JOIN cwiczenie AS c ON c.id_cwiczenie = r.id AND c.uzytkownik NOT IN (1, r.id_uzytkownik)
JOIN cwiczenie AS v ON v.nazwa = c.nazwa AND v.uzytkownik IN (1, r.id_uzytkownik) AND v.duplikat = 0
ORDER BY v.uzytkownik DESC;

SET @wszystkie = (SELECT COUNT(*) FROM trening_rzeczywisty AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenia = z.stary);
UPDATE IGNORE trening_rzeczywisty AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenia = z.stary SET t.id_cwiczenia = z.nowy;
DELETE t FROM trening_rzeczywisty AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenia = z.stary;
SET @porzucone = ROW_COUNT();
SELECT CONCAT(@wszystkie - @porzucone, ' log rows moved from another user''s exercise to the one of that name the user sees') AS '';
SELECT CONCAT(@porzucone, ' log rows on another user''s exercise dropped: the same day already had the exercise') AS '';
SET @wszystkie = (SELECT COUNT(*) FROM trening_cel AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenie = z.stary);
UPDATE IGNORE trening_cel AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenie = z.stary SET t.id_cwiczenie = z.nowy;
DELETE t FROM trening_cel AS t JOIN zamiana_cudzych AS z ON t.id_uzytkownik = z.id_uzytkownik AND t.id_cwiczenie = z.stary;
SET @porzucone = ROW_COUNT();
SELECT CONCAT(@wszystkie - @porzucone, ' plan rows moved from another user''s exercise to the one of that name the user sees') AS '';
SELECT CONCAT(@porzucone, ' plan rows on another user''s exercise dropped: the plan already had the exercise') AS '';

DROP TEMPORARY TABLE zamiana_cwiczen;
DROP TEMPORARY TABLE zamiana_cudzych;
