-- A bulk write of sets (an import, a restore) sets @sztanga_serie_hurtem
-- and counts serie_konta and objetosc_dni again from the sets once at its
-- end (and drops najlepsze_serie's rows), instead of three statements per
-- set: the triggers of 0011 stand aside while the variable is set.  Every
-- other writer leaves it unset and the triggers keep the tables as before.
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
