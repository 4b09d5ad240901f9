-- Account 1 owns the shared catalogue.  It is reserved for the operator
-- ("admin"); its stored hash '!' never verifies until a password is set, and
-- ordinary registrations start at id 2.
INSERT IGNORE INTO uzytkownicy (id_uzytkownik, login, haslo) VALUES (1, 'admin', '!');
INSERT INTO zmiany (ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, id_uzytkownik, rodzaj_treningu)
SELECT 0, 0, 0, 0, 1, 'FBW' FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM zmiany WHERE id_uzytkownik = 1);
