-- One settings row per user: a unique key on zmiany.id_uzytkownik, so that
-- saving the settings can create a missing row without ever making two.
--
-- Rows that would break it: a user with several rows keeps one of them, the
-- first in the table's own order (for this table without a key, the order in
-- which the rows were stored, so the oldest); the others are deleted.  The
-- plan editor writes every row of a user alike, so such rows normally hold the
-- same values anyway.  A temporary column numbers the rows in that order.
ALTER TABLE zmiany ADD COLUMN IF NOT EXISTS kolejnosc_migracji BIGINT NOT NULL AUTO_INCREMENT UNIQUE;

DELETE z FROM zmiany AS z
JOIN zmiany AS starszy ON starszy.id_uzytkownik = z.id_uzytkownik AND starszy.kolejnosc_migracji < z.kolejnosc_migracji;
SELECT CONCAT(ROW_COUNT(), ' extra settings rows deleted (each user keeps the oldest)') AS '';

ALTER TABLE zmiany ADD UNIQUE KEY IF NOT EXISTS jeden_na_uzytkownika (id_uzytkownik);
ALTER TABLE zmiany DROP COLUMN IF EXISTS kolejnosc_migracji;
ALTER TABLE zmiany DROP INDEX IF EXISTS uzytkownik;
