-- Every set of a workout, beside the one record per exercise and day that
-- the log keeps: that record stays the summary of the day's sets (the
-- heaviest working set, its repetitions, the number of working sets).  And
-- one note per exercise and day.  New tables: no stored row changes.
--
-- rodzaj: 'robocza' (working), 'rozgrzewka' (warm-up), 'drop' (drop set),
-- 'upadek' (to failure).  rpe: 1 to 10 in halves, or NULL.  czas: seconds,
-- or NULL.  kolejnosc: the set's place within its exercise and day.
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

CREATE TABLE IF NOT EXISTS notatki_dnia (
    id_uzytkownik BIGINT NOT NULL,
    id_cwiczenia BIGINT NOT NULL,
    data_t DATE NOT NULL,
    tresc VARCHAR(1000) NOT NULL,
    PRIMARY KEY (id_uzytkownik, id_cwiczenia, data_t)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
