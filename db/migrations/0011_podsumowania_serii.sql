-- What adding a set asks about an account's sets, kept beside them so that
-- the answer does not read the whole history:
-- - serie_konta: how many sets an account holds (its quota);
-- - objetosc_dni: the working volume (weight x repetitions of every set that
--   is not a warm-up) of each exercise and day;
-- - najlepsze_serie: an exercise's working sets: how many, the heaviest
--   weight, the best weight x (30 + repetitions) and weight x repetitions.
--   A missing row is not known: the server makes it again from the sets.
-- Triggers on serie keep them, whoever writes the sets (the log, the import,
-- a merge of exercises, a deleted entry).  The first two are counted from
-- the sets when this runs; najlepsze_serie starts empty.
CREATE TABLE IF NOT EXISTS serie_konta (
    id_uzytkownik BIGINT NOT NULL PRIMARY KEY,
    ile BIGINT NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS objetosc_dni (
    id_uzytkownik BIGINT NOT NULL,
    id_cwiczenia BIGINT NOT NULL,
    data_t DATE NOT NULL,
    objetosc DECIMAL(20,2) NOT NULL,
    PRIMARY KEY (id_uzytkownik, id_cwiczenia, data_t),
    KEY najwieksza (id_uzytkownik, id_cwiczenia, objetosc)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS najlepsze_serie (
    id_uzytkownik BIGINT NOT NULL,
    id_cwiczenia BIGINT NOT NULL,
    ile BIGINT NOT NULL,
    ciezar DECIMAL(6,2) NOT NULL,
    maks DECIMAL(20,2) NOT NULL,
    objetosc DECIMAL(20,2) NOT NULL,
    PRIMARY KEY (id_uzytkownik, id_cwiczenia)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

DELIMITER //
CREATE OR REPLACE TRIGGER serie_dodana AFTER INSERT ON serie FOR EACH ROW BEGIN
    INSERT INTO serie_konta (id_uzytkownik, ile) VALUES (NEW.id_uzytkownik, 1) ON DUPLICATE KEY UPDATE ile = ile + 1;
    IF NEW.rodzaj <> 'rozgrzewka' THEN
        INSERT INTO objetosc_dni (id_uzytkownik, id_cwiczenia, data_t, objetosc)
            VALUES (NEW.id_uzytkownik, NEW.id_cwiczenia, NEW.data_t, NEW.ciezar * NEW.powtorzenia)
            ON DUPLICATE KEY UPDATE objetosc = objetosc + VALUES(objetosc);
        UPDATE najlepsze_serie SET ile = ile + 1, ciezar = GREATEST(ciezar, NEW.ciezar),
            maks = GREATEST(maks, NEW.ciezar * (30 + NEW.powtorzenia)),
            objetosc = GREATEST(objetosc, NEW.ciezar * NEW.powtorzenia)
            WHERE id_uzytkownik = NEW.id_uzytkownik AND id_cwiczenia = NEW.id_cwiczenia;
    END IF;
END//
CREATE OR REPLACE TRIGGER serie_usunieta AFTER DELETE ON serie FOR EACH ROW BEGIN
    UPDATE serie_konta SET ile = ile - 1 WHERE id_uzytkownik = OLD.id_uzytkownik;
    IF OLD.rodzaj <> 'rozgrzewka' THEN
        UPDATE objetosc_dni SET objetosc = objetosc - OLD.ciezar * OLD.powtorzenia
            WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia AND data_t = OLD.data_t;
        DELETE FROM najlepsze_serie WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia;
    END IF;
END//
CREATE OR REPLACE TRIGGER serie_zmieniona AFTER UPDATE ON serie FOR EACH ROW BEGIN
    IF OLD.id_uzytkownik <> NEW.id_uzytkownik THEN
        UPDATE serie_konta SET ile = ile - 1 WHERE id_uzytkownik = OLD.id_uzytkownik;
        INSERT INTO serie_konta (id_uzytkownik, ile) VALUES (NEW.id_uzytkownik, 1) ON DUPLICATE KEY UPDATE ile = ile + 1;
    END IF;
    IF OLD.rodzaj <> 'rozgrzewka' THEN
        UPDATE objetosc_dni SET objetosc = objetosc - OLD.ciezar * OLD.powtorzenia
            WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia AND data_t = OLD.data_t;
    END IF;
    IF NEW.rodzaj <> 'rozgrzewka' THEN
        INSERT INTO objetosc_dni (id_uzytkownik, id_cwiczenia, data_t, objetosc)
            VALUES (NEW.id_uzytkownik, NEW.id_cwiczenia, NEW.data_t, NEW.ciezar * NEW.powtorzenia)
            ON DUPLICATE KEY UPDATE objetosc = objetosc + VALUES(objetosc);
    END IF;
    IF OLD.rodzaj <> 'rozgrzewka' OR NEW.rodzaj <> 'rozgrzewka' THEN
        DELETE FROM najlepsze_serie WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia;
        DELETE FROM najlepsze_serie WHERE id_uzytkownik = NEW.id_uzytkownik AND id_cwiczenia = NEW.id_cwiczenia;
    END IF;
END//
DELIMITER ;

INSERT INTO serie_konta (id_uzytkownik, ile)
    SELECT id_uzytkownik, COUNT(*) FROM serie GROUP BY id_uzytkownik ON DUPLICATE KEY UPDATE ile = VALUES(ile);
DELETE FROM objetosc_dni;
INSERT INTO objetosc_dni (id_uzytkownik, id_cwiczenia, data_t, objetosc)
    SELECT id_uzytkownik, id_cwiczenia, data_t, SUM(ciezar * powtorzenia) FROM serie WHERE rodzaj <> 'rozgrzewka'
    GROUP BY id_uzytkownik, id_cwiczenia, data_t;
DELETE FROM najlepsze_serie;
