-- Rows in every table of the schema from before migrations, consistent with
-- one another (every owner and exercise exists), with Polish letters, emoji,
-- quotes, markup and a line break in the texts.
SET NAMES utf8mb4;
INSERT INTO uzytkownicy (id_uzytkownik, login, haslo) VALUES
  (1, 'admin', '!'), (2, 'Zażółć', '$argon2id$v=19$m=65536,t=2,p=1$c29sdA$aGFzaA'), (3, 'ania 🏋', 'x');
INSERT INTO zmiany (id_uzytkownik, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie, rodzaj_treningu)
VALUES (1, 0, 0, 0, 0, 'FBW'), (2, 5, 1, 3, 2, 'ASB'), (3, 2, 2, 4, 4, 'Split „góra”');
INSERT INTO cwiczenie (id_cwiczenie, nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES
  (1, 'Przysiad', 'Opis <b>&amp;</b> ''cudzysłów'' \\ "x"', 'nogi', '/static/cwiczenia/przysiad.svg', 1),
  (2, 'Spięcia brzucha', '', 'brzuch', '', 1),
  (7, 'Moje ćwiczenie', 'wiersz\ndrugi', 'plecy', 'https://example.org/a.png', 2);
INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie, ostatni_wzrost) VALUES
  (1, 2, 8, 100, 5, 0), (7, 2, 12, 40, 3, 6), (2, 3, 20, 0, 4, 0);
INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) VALUES
  (1, 2, 8, 100, 5, '2026-01-05'), (1, 2, 8, 105, 5, '2026-01-07'), (7, 2, 10, 40, 3, '2026-01-07'),
  (2, 3, 20, 0, 4, '2025-12-31');
INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES
  (2, 82, 'talia', '2026-01-05'), (2, 80, 'waga', '2026-01-05'), (2, 79, 'waga', '2026-02-01'),
  (3, 95, 'biodra', '2026-01-10');
