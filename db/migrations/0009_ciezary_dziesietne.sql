-- Weights, the progression's weight step and body measurements are decimals
-- with two places (62,5 kg, a step of 2,5 kg, a waist of 81,5 cm), stored as
-- typed instead of rounded to whole numbers.  Every whole value stored keeps
-- its value.
--
-- Values the new columns cannot hold are first brought to the bounds that the
-- forms have always had: plan and log weights to 0..2000 kg (only a runaway
-- progression or another program could store more, or less than 0), the
-- weight step to -1000..1000, and measurements, which had no bound, to
-- -9999..9999.  The counts of rows changed are printed.
UPDATE trening_cel SET ciezar = LEAST(2000, GREATEST(0, ciezar)) WHERE ciezar < 0 OR ciezar > 2000;
SELECT CONCAT(ROW_COUNT(), ' plan weights brought into 0..2000 kg') AS '';
UPDATE trening_rzeczywisty SET ciezar = LEAST(2000, GREATEST(0, ciezar)) WHERE ciezar < 0 OR ciezar > 2000;
SELECT CONCAT(ROW_COUNT(), ' log weights brought into 0..2000 kg') AS '';
UPDATE zmiany SET ciezar_dodaj = LEAST(1000, GREATEST(-1000, ciezar_dodaj))
    WHERE ciezar_dodaj < -1000 OR ciezar_dodaj > 1000;
SELECT CONCAT(ROW_COUNT(), ' weight steps brought into -1000..1000 kg') AS '';
UPDATE wymiary SET wymiar = LEAST(9999, GREATEST(-9999, wymiar)) WHERE wymiar < -9999 OR wymiar > 9999;
SELECT CONCAT(ROW_COUNT(), ' measurements brought into -9999..9999') AS '';

ALTER TABLE trening_cel MODIFY COLUMN IF EXISTS ciezar DECIMAL(6,2) NOT NULL;
ALTER TABLE trening_rzeczywisty MODIFY COLUMN IF EXISTS ciezar DECIMAL(6,2) NOT NULL;
ALTER TABLE zmiany MODIFY COLUMN IF EXISTS ciezar_dodaj DECIMAL(6,2) NOT NULL;
ALTER TABLE wymiary MODIFY COLUMN IF EXISTS wymiar DECIMAL(6,2) NOT NULL;
