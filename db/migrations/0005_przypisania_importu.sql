-- The import remembers where each user sent a name of another log's file
-- that the catalogue lacks (an exercise the user sees, or 0 for a name whose
-- rows the user left out), so that importing the same file again proposes
-- the same choice and adds nothing.  A new table: no stored row changes.
CREATE TABLE IF NOT EXISTS przypisania_importu (
    id_uzytkownik BIGINT NOT NULL,
    nazwa_z_pliku VARCHAR(255) NOT NULL,
    id_cwiczenie BIGINT NOT NULL,
    PRIMARY KEY (id_uzytkownik, nazwa_z_pliku)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
