-- The shared exercise catalogue, owned by account 1.  Written by
-- tools/cwiczenia.py; run it again after changing the list there.
-- Safe to run again: an exercise that account 1 already has under the same
-- name is not added twice, and nothing stored is changed or removed.
SET NAMES utf8mb4;

CREATE TEMPORARY TABLE wspolne_cwiczenia (
    nazwa VARCHAR(255) NOT NULL,
    rodzaj VARCHAR(255) NOT NULL,
    zdjecie VARCHAR(2048) NOT NULL,
    opis TEXT NOT NULL
) DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

INSERT INTO wspolne_cwiczenia (nazwa, rodzaj, zdjecie, opis) VALUES
('Przysiad ze sztangą', 'nogi', '/static/cwiczenia/przysiad.svg',
 'Sztanga leży na górnej części pleców, stopy stoją na szerokość barków. Zegnij kolana i biodra, schodząc co najmniej do pozycji, w której uda są równoległe do podłogi, z prostymi plecami i piętami przy ziemi, a potem wstań. Trenuje mięśnie czworogłowe ud, pośladki i prostowniki grzbietu.'),
('Przysiad przedni', 'nogi', '/static/cwiczenia/przysiad-przedni.svg',
 'Sztanga spoczywa z przodu na barkach, łokcie są wysoko uniesione. Wykonaj głęboki przysiad, utrzymując tułów możliwie pionowo, i wróć do stania. Mocniej niż przysiad klasyczny angażuje mięśnie czworogłowe ud i mięśnie brzucha.'),
('Wykroki z hantlami', 'nogi', '/static/cwiczenia/wykroki.svg',
 'Stań prosto z hantlami w opuszczonych rękach. Zrób duży krok do przodu i opuść biodra, aż tylne kolano prawie dotknie podłogi, a następnie odepchnij się przednią nogą i wróć. Trenuje uda i pośladki, a przy okazji poprawia równowagę.'),
('Rumuński martwy ciąg', 'nogi', '/static/cwiczenia/rumunski-martwy-ciag.svg',
 'Trzymaj sztangę przed udami, kolana lekko ugięte. Przesuwaj biodra do tyłu i pochylaj tułów z prostymi plecami, prowadząc sztangę blisko nóg do połowy goleni, a potem wróć do wyprostu. Trenuje mięśnie dwugłowe ud, pośladki i prostowniki grzbietu.'),
('Unoszenie bioder ze sztangą', 'nogi', '/static/cwiczenia/unoszenie-bioder.svg',
 'Oprzyj łopatki o ławkę, ugnij nogi i połóż sztangę na biodrach. Unieś biodra, aż tułów i uda utworzą jedną linię, zatrzymaj ruch na chwilę, mocno napinając pośladki, i opuść biodra. To jedno z najlepszych ćwiczeń na mięśnie pośladkowe.'),
('Wspięcia na palce z hantlami', 'nogi', '/static/cwiczenia/wspiecia-na-palce.svg',
 'Stań przodem stóp na podwyższeniu, z hantlami w opuszczonych rękach. Wznieś się jak najwyżej na palce, zatrzymaj ruch na sekundę i opuść pięty poniżej poziomu podwyższenia. Trenuje mięśnie łydek.'),
('Martwy ciąg', 'plecy', '/static/cwiczenia/martwy-ciag.svg',
 'Stań blisko sztangi leżącej na podłodze i chwyć ją na szerokość barków. Z prostymi plecami i napiętym brzuchem wstań, prowadząc sztangę tuż przy nogach, aż do pełnego wyprostu bioder. Trenuje prostowniki grzbietu, pośladki, uda i siłę chwytu.'),
('Wiosłowanie sztangą w opadzie tułowia', 'plecy', '/static/cwiczenia/wioslowanie-sztanga.svg',
 'Pochyl tułów niemal równolegle do podłogi, plecy trzymaj proste, kolana lekko ugięte. Przyciągaj sztangę do dolnej części brzucha, ściągając łopatki, i powoli ją opuszczaj. Trenuje mięśnie najszersze grzbietu, czworoboczne i równoległoboczne.'),
('Wiosłowanie hantlem jednorącz', 'plecy', '/static/cwiczenia/wioslowanie-hantlem.svg',
 'Oprzyj kolano i dłoń o ławkę, plecy trzymaj równolegle do podłogi. Drugą ręką przyciągaj hantel do biodra, prowadząc łokieć blisko tułowia, i powoli go opuszczaj. Trenuje mięśnie najszersze grzbietu i tylną część barków.'),
('Podciąganie na drążku', 'plecy', '/static/cwiczenia/podciaganie.svg',
 'Chwyć drążek nachwytem nieco szerzej niż barki i zawiśnij na prostych rękach. Podciągnij się, aż broda znajdzie się nad drążkiem, a potem opuść się powoli do pełnego zwisu. Trenuje mięśnie najszersze grzbietu, bicepsy i mięśnie obręczy barkowej.'),
('Szrugsy ze sztangą', 'plecy', '/static/cwiczenia/szrugsy.svg',
 'Stań prosto, trzymając sztangę w opuszczonych rękach przed udami. Unieś barki jak najwyżej w stronę uszu, zatrzymaj ruch na chwilę i powoli je opuść, nie zginając łokci. Trenuje górną część mięśni czworobocznych.'),
('Skłony ze sztangą na karku', 'plecy', '/static/cwiczenia/sklony-ze-sztanga.svg',
 'Stań ze sztangą na górnej części pleców, kolana lekko ugięte. Przesuwając biodra do tyłu, pochyl tułów z prostymi plecami prawie do poziomu i wróć do wyprostu. Trenuje prostowniki grzbietu, pośladki i mięśnie dwugłowe ud.'),
('Wyciskanie sztangi leżąc', 'klatka', '/static/cwiczenia/wyciskanie-lezac.svg',
 'Połóż się na ławce, stopy oprzyj o podłogę, łopatki ściągnij. Opuść sztangę kontrolowanym ruchem do dolnej części klatki piersiowej i wypchnij ją do wyprostu rąk. Trenuje mięśnie piersiowe, przednią część barków i tricepsy.'),
('Wyciskanie sztangi na ławce skośnej', 'klatka', '/static/cwiczenia/wyciskanie-skos.svg',
 'Połóż się na ławce ustawionej pod kątem 30–45 stopni i chwyć sztangę nieco szerzej niż barki. Opuść ją do górnej części klatki piersiowej i wypchnij w górę. Mocniej niż wyciskanie na płasko angażuje górną część mięśni piersiowych.'),
('Wyciskanie hantli leżąc', 'klatka', '/static/cwiczenia/wyciskanie-hantli.svg',
 'Połóż się na ławce z hantlami trzymanymi nad klatką piersiową. Opuść hantle po łuku na boki klatki, aż poczujesz rozciągnięcie mięśni, i wypchnij je z powrotem nad siebie. Hantle pozwalają na większy zakres ruchu i wyrównują siłę obu stron ciała.'),
('Pompki', 'klatka', '/static/cwiczenia/pompki.svg',
 'Oprzyj dłonie o podłogę nieco szerzej niż barki, ciało trzymaj w jednej linii od głowy po pięty. Opuść klatkę piersiową prawie do podłogi i wypchnij się do wyprostu rąk. Trenuje mięśnie piersiowe, tricepsy i mięśnie tułowia.'),
('Przenoszenie hantla za głowę leżąc', 'klatka', '/static/cwiczenia/przenoszenie-hantla.svg',
 'Połóż się na ławce i trzymaj oburącz jeden hantel nad klatką piersiową na lekko ugiętych rękach. Opuść hantel po łuku za głowę, aż poczujesz rozciągnięcie klatki piersiowej i boków tułowia, a potem wróć nad klatkę. Trenuje mięśnie piersiowe i najszersze grzbietu.'),
('Wyciskanie żołnierskie', 'barki', '/static/cwiczenia/wyciskanie-zolnierskie.svg',
 'Stań prosto, trzymając sztangę na wysokości obojczyków. Wypchnij ją pionowo nad głowę do pełnego wyprostu rąk, nie odchylając tułowia, i opuść z powrotem. Trenuje mięśnie naramienne, tricepsy i mięśnie stabilizujące tułów.'),
('Wyciskanie hantli siedząc', 'barki', '/static/cwiczenia/wyciskanie-hantli-siedzac.svg',
 'Usiądź na ławce z oparciem, trzymając hantle na wysokości barków. Wypchnij je nad głowę, aż ręce się wyprostują, i powoli opuść. Oparcie stabilizuje plecy, więc pracują głównie mięśnie naramienne i tricepsy.'),
('Unoszenie hantli bokiem', 'barki', '/static/cwiczenia/unoszenie-bokiem.svg',
 'Stań prosto z hantlami w opuszczonych rękach, łokcie lekko ugięte. Unieś ręce bokiem do wysokości barków i powoli je opuść, bez zamachu tułowiem. Trenuje boczną część mięśni naramiennych.'),
('Unoszenie hantli w przód', 'barki', '/static/cwiczenia/unoszenie-w-przod.svg',
 'Stań prosto z hantlami przed udami. Unoś ręce na przemian przed siebie do wysokości barków i powoli je opuszczaj, trzymając tułów nieruchomo. Trenuje przednią część mięśni naramiennych.'),
('Podciąganie sztangi wzdłuż tułowia', 'barki', '/static/cwiczenia/podciaganie-wzdluz-tulowia.svg',
 'Stań prosto, trzymając sztangę wąskim nachwytem przed udami. Podciągnij ją blisko ciała do wysokości klatki piersiowej, prowadząc łokcie wysoko nad dłońmi, i powoli opuść. Trenuje mięśnie naramienne i górną część mięśni czworobocznych.'),
('Uginanie ramion ze sztangą', 'ramiona', '/static/cwiczenia/uginanie-sztanga.svg',
 'Stań prosto, trzymając sztangę podchwytem na szerokość barków. Zegnij ręce w łokciach, unosząc sztangę do barków, bez odchylania tułowia, i powoli ją opuść. Trenuje bicepsy i mięśnie przedramion.'),
('Uginanie ramion z hantlami chwytem młotkowym', 'ramiona', '/static/cwiczenia/uginanie-mlotkowe.svg',
 'Stań prosto z hantlami trzymanymi chwytem neutralnym, kciukami do przodu. Uginaj ręce w łokciach, trzymając łokcie przy tułowiu, i powoli je prostuj. Trenuje bicepsy, mięsień ramienny i mięśnie przedramion.'),
('Wyciskanie francuskie leżąc', 'ramiona', '/static/cwiczenia/wyciskanie-francuskie.svg',
 'Połóż się na ławce i trzymaj sztangę nad klatką piersiową na prostych rękach. Zginając tylko łokcie, opuść sztangę w stronę czoła, a potem wyprostuj ręce. Trenuje tricepsy.'),
('Prostowanie ramion na wyciągu górnym', 'ramiona', '/static/cwiczenia/prostowanie-na-wyciagu.svg',
 'Stań przodem do wyciągu i chwyć drążek lub linkę na wysokości klatki piersiowej. Trzymając łokcie przy tułowiu, prostuj ręce w dół do pełnego wyprostu i powoli wróć. Trenuje tricepsy.'),
('Prostowanie ramion z hantlem zza głowy', 'ramiona', '/static/cwiczenia/prostowanie-zza-glowy.svg',
 'Chwyć oburącz jeden hantel i unieś go nad głowę. Zginając łokcie, opuść hantel za głowę, trzymając ramiona blisko uszu, i wyprostuj ręce. Trenuje tricepsy, zwłaszcza ich długą głowę.'),
('Brzuszki', 'brzuch', '/static/cwiczenia/brzuszki.svg',
 'Połóż się na plecach, ugnij nogi i oprzyj stopy o podłogę. Oderwij łopatki od podłogi, napinając mięśnie brzucha, i powoli wróć, nie ciągnąc głowy rękami. Trenuje mięsień prosty brzucha.'),
('Deska', 'brzuch', '/static/cwiczenia/deska.svg',
 'Oprzyj się na przedramionach i palcach stóp, ciało trzymaj w jednej prostej linii. Napnij brzuch i pośladki, nie unoś ani nie opuszczaj bioder, i wytrzymaj w tej pozycji określony czas. Wzmacnia mięśnie brzucha i całego tułowia.'),
('Deska bokiem', 'brzuch', '/static/cwiczenia/deska-bokiem.svg',
 'Połóż się na boku i oprzyj na przedramieniu, łokieć trzymaj pod barkiem. Unieś biodra, aż ciało utworzy prostą linię, i wytrzymaj w tej pozycji, a potem zmień stronę. Trenuje mięśnie skośne brzucha i mięśnie stabilizujące tułów.'),
('Unoszenie nóg w zwisie na drążku', 'brzuch', '/static/cwiczenia/unoszenie-nog-w-zwisie.svg',
 'Zawiśnij na drążku na prostych rękach. Unieś proste lub lekko ugięte nogi co najmniej do poziomu, bez bujania się, i powoli je opuść. Trenuje mięśnie brzucha, zwłaszcza jego dolną część, oraz zginacze bioder.'),
('Rosyjskie skręty z obciążeniem', 'brzuch', '/static/cwiczenia/rosyjskie-skrety.svg',
 'Usiądź na podłodze z ugiętymi nogami, odchyl tułów do tyłu i unieś stopy. Trzymając talerz lub hantel przed sobą, skręcaj tułów na przemian w prawo i w lewo. Trenuje mięśnie skośne brzucha.'),
('Skłony boczne z hantlem', 'brzuch', '/static/cwiczenia/sklony-boczne.svg',
 'Stań prosto z hantlem w jednej ręce, drugą dłoń połóż na biodrze. Pochyl tułów w bok w stronę hantla, a następnie wróć do pionu, napinając mięśnie przeciwnej strony. Trenuje mięśnie skośne brzucha.'),
('Rolowanie kółka do ćwiczeń brzucha', 'brzuch', '/static/cwiczenia/rolowanie-kolka.svg',
 'Uklęknij i chwyć kółko oparte o podłogę przed kolanami. Powoli przetaczaj je do przodu, prostując ciało tak daleko, jak pozwala napięty brzuch, i przyciągnij z powrotem do kolan. Intensywnie trenuje mięśnie brzucha i tułowia.');

INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
SELECT w.nazwa, w.opis, w.rodzaj, w.zdjecie, 1
FROM wspolne_cwiczenia AS w
WHERE NOT EXISTS (SELECT 1 FROM cwiczenie AS c WHERE c.nazwa = w.nazwa AND c.uzytkownik = 1);

DROP TEMPORARY TABLE wspolne_cwiczenia;
