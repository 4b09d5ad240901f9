-- Every table gets a primary key, so that the tables can be replicated row by
-- row (a Galera cluster applies a row change by its key; a table without one
-- cannot be replicated safely) and InnoDB keeps them in the order of a key of
-- their own instead of a hidden row number.
--
-- zmiany, trening_cel and trening_rzeczywisty already had a unique key over columns
-- that are all NOT NULL: it becomes the primary key, unchanged, so no row can
-- break it.  wymiary had no key that tells its rows apart (two measurements of
-- one kind on one day are allowed): it gets an id of its own, numbered in the
-- order the rows were stored, which is also the order in which they are read.
ALTER TABLE zmiany DROP INDEX IF EXISTS jeden_na_uzytkownika,
    ADD PRIMARY KEY IF NOT EXISTS (id_uzytkownik);

ALTER TABLE trening_cel DROP INDEX IF EXISTS cwiczenie_uzytkownik,
    ADD PRIMARY KEY IF NOT EXISTS (id_cwiczenie, id_uzytkownik);

ALTER TABLE trening_rzeczywisty DROP INDEX IF EXISTS cwiczenie_uzytkownik_dzien,
    ADD PRIMARY KEY IF NOT EXISTS (id_cwiczenia, id_uzytkownik, data_t);

ALTER TABLE wymiary ADD COLUMN IF NOT EXISTS id_wymiaru BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY FIRST;
