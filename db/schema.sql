-- The whole current schema of Sztanga, for a fresh database: scripts/migrate.sh
-- loads it into an empty database (baza, utf8mb4_general_ci) and records every
-- migration of db/migrations as applied.  Change it together with a new
-- migration, so that both end in the same tables (tests/migrations_test.sh).

-- Account id 1 owns the shared catalogue; registrations start at 2.
CREATE TABLE IF NOT EXISTS uzytkownicy (
    id_uzytkownik BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    login VARCHAR(255) NOT NULL,
    haslo VARCHAR(255) NOT NULL,
    UNIQUE KEY login (login)
) ENGINE=InnoDB AUTO_INCREMENT=2 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The progression settings: one row per user.
CREATE TABLE IF NOT EXISTS zmiany (
    id_uzytkownik BIGINT NOT NULL,
    ciezar_dodaj DECIMAL(6,2) NOT NULL,
    powtorzenie_dodaj INT NOT NULL,
    co_ile_ciezar INT NOT NULL,
    co_ile_powtorzenie INT NOT NULL,
    rodzaj_treningu VARCHAR(255) NOT NULL,
    PRIMARY KEY (id_uzytkownik)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The catalogue: rows of owner 1 are shared with everybody.  One owner holds
-- one row of a name (compared by the collation); duplikat is 0 except in the
-- later duplicates of rows stored before that rule, which keep their own id.
CREATE TABLE IF NOT EXISTS cwiczenie (
    id_cwiczenie BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    nazwa VARCHAR(255) NOT NULL,
    opis TEXT NOT NULL,
    rodzaj VARCHAR(255) NOT NULL,
    zdjecie VARCHAR(2048) NOT NULL,
    uzytkownik BIGINT NOT NULL,
    duplikat BIGINT NOT NULL DEFAULT 0,
    UNIQUE KEY nazwa_wlasciciela (uzytkownik, nazwa, duplikat),
    KEY nazwa (nazwa),
    KEY uzytkownik (uzytkownik, rodzaj)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The target plan.  ostatni_wzrost is the workout count at which the row last
-- rose, so that one count raises a row at most once.
CREATE TABLE IF NOT EXISTS trening_cel (
    id_cwiczenie BIGINT NOT NULL,
    id_uzytkownik BIGINT NOT NULL,
    powtorzenia INT NOT NULL,
    ciezar DECIMAL(6,2) NOT NULL,
    serie INT NOT NULL,
    ostatni_wzrost BIGINT NOT NULL DEFAULT 0,
    PRIMARY KEY (id_cwiczenie, id_uzytkownik),
    KEY uzytkownik (id_uzytkownik)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The workout log: at most one row per exercise, user and day.
CREATE TABLE IF NOT EXISTS trening_rzeczywisty (
    id_cwiczenia BIGINT NOT NULL,
    id_uzytkownik BIGINT NOT NULL,
    powtorzenia INT NOT NULL,
    ciezar DECIMAL(6,2) NOT NULL,
    serie INT NOT NULL,
    data_t DATE NOT NULL,
    PRIMARY KEY (id_cwiczenia, id_uzytkownik, data_t),
    KEY uzytkownik (id_uzytkownik, id_cwiczenia)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS wymiary (
    id_wymiaru BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    id_uzytkownik BIGINT NOT NULL,
    wymiar DECIMAL(6,2) NOT NULL,
    nazwa VARCHAR(32) NOT NULL,
    data DATE NOT NULL,
    KEY uzytkownik (id_uzytkownik, nazwa)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Where the import sent a name of another log's file that the catalogue
-- lacks: an exercise the user sees, or 0 for a name left out.
CREATE TABLE IF NOT EXISTS przypisania_importu (
    id_uzytkownik BIGINT NOT NULL,
    nazwa_z_pliku VARCHAR(255) NOT NULL,
    id_cwiczenie BIGINT NOT NULL,
    PRIMARY KEY (id_uzytkownik, nazwa_z_pliku)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

CREATE TABLE IF NOT EXISTS klucze_zapisow (
    id BIGINT NOT NULL AUTO_INCREMENT,
    id_uzytkownik BIGINT NOT NULL,
    klucz VARCHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    kiedy TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY klucz_uzytkownika (id_uzytkownik, klucz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Every set of a workout; the day's row of trening_rzeczywisty is their
-- summary.  rodzaj: 'robocza', 'rozgrzewka', 'drop' or 'upadek'; rpe 1 to 10
-- in halves or NULL; czas in seconds or NULL.
CREATE TABLE IF NOT EXISTS serie (
    id_serii BIGINT NOT NULL AUTO_INCREMENT PRIMARY KEY,
    id_uzytkownik BIGINT NOT NULL,
    id_cwiczenia BIGINT NOT NULL,
    data_t DATE NOT NULL,
    kolejnosc INT NOT NULL,
    powtorzenia INT NOT NULL,
    ciezar DECIMAL(6,2) NOT NULL,
    rodzaj VARCHAR(16) NOT NULL,
    rpe DECIMAL(3,1) NULL,
    czas INT NULL,
    KEY dzien (id_uzytkownik, data_t, id_cwiczenia, kolejnosc),
    KEY cwiczenie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- One note per exercise and day.
CREATE TABLE IF NOT EXISTS notatki_dnia (
    id_uzytkownik BIGINT NOT NULL,
    id_cwiczenia BIGINT NOT NULL,
    data_t DATE NOT NULL,
    tresc VARCHAR(1000) NOT NULL,
    PRIMARY KEY (id_uzytkownik, id_cwiczenia, data_t)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The server's own secrets, made by the server with random bytes on first use
-- ('znaczniki': the key that signs the login's device marks).
CREATE TABLE IF NOT EXISTS klucze (
    nazwa VARCHAR(32) NOT NULL PRIMARY KEY,
    klucz VARBINARY(64) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- What adding a set asks about an account's sets, kept beside them by the
-- triggers on serie: the account's number of sets, the working volume of
-- each exercise and day, and an exercise's best working sets (a missing row
-- is not known: the server makes it again from the sets).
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
    IF @sztanga_serie_hurtem IS NULL THEN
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
    END IF;
END//
CREATE OR REPLACE TRIGGER serie_usunieta AFTER DELETE ON serie FOR EACH ROW BEGIN
    IF @sztanga_serie_hurtem IS NULL THEN
        UPDATE serie_konta SET ile = ile - 1 WHERE id_uzytkownik = OLD.id_uzytkownik;
        IF OLD.rodzaj <> 'rozgrzewka' THEN
            UPDATE objetosc_dni SET objetosc = objetosc - OLD.ciezar * OLD.powtorzenia
                WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia AND data_t = OLD.data_t;
            DELETE FROM najlepsze_serie WHERE id_uzytkownik = OLD.id_uzytkownik AND id_cwiczenia = OLD.id_cwiczenia;
        END IF;
    END IF;
END//
CREATE OR REPLACE TRIGGER serie_zmieniona AFTER UPDATE ON serie FOR EACH ROW BEGIN
    IF @sztanga_serie_hurtem IS NULL THEN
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
    END IF;
END//
DELIMITER ;
