-- The server's own secrets, each made by the server on first use with random
-- bytes (never built into the program) and kept here, so that a restart, a
-- second instance and a restored backup use the same one.  'znaczniki': the
-- key that signs the browsers' device marks of the login.  A new table: no
-- stored row changes.
CREATE TABLE IF NOT EXISTS klucze (
    nazwa VARCHAR(32) NOT NULL PRIMARY KEY,
    klucz VARBINARY(64) NOT NULL
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
