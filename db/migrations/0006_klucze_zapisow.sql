-- The keys of saves that a browser kept while it had no network and sent
-- later: a save sent again with a key already here is not recorded a second
-- time.  The newest 1000 keys of each user are kept (training/klucz_zapisu.h).
-- A new table: no stored row changes.
CREATE TABLE IF NOT EXISTS klucze_zapisow (
    id BIGINT NOT NULL AUTO_INCREMENT,
    id_uzytkownik BIGINT NOT NULL,
    klucz VARCHAR(64) CHARACTER SET ascii COLLATE ascii_bin NOT NULL,
    kiedy TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,
    PRIMARY KEY (id),
    UNIQUE KEY klucz_uzytkownika (id_uzytkownik, klucz)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
