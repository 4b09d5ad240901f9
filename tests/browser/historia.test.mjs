// A lifter's log over several days in a real browser, at phone and laptop
// width: today at a glance on the log page (done and last-time marks, the
// landing on the next row after a save), the history of one exercise with
// its records and chart, a correction and a deletion, a target changed in
// place, the stored settings in words with the planner's form pre-filled,
// and a reload after each post that sends nothing again.  Past days are
// stored by SQL.  Screenshots of the new pages go to artifacts/screenshots/.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, sql, q, newUser, contextFor } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, nawigacja, widoczne, obejrzyj, TELEFON, LAPTOP } from './strona.mjs';
import { dzien, pl } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;

const PRZYSIAD = 'Przysiad ze sztangą';
const WYCISKANIE = 'Wyciskanie sztangi leżąc';
const WIOSLOWANIE = 'Wiosłowanie sztangą w opadzie tułowia';


function idCwiczenia(nazwa) {
  return sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa=${q(nazwa)} AND uzytkownik=1`)[0][0];
}

// A user with the progression "weight +5 kg every 3 workouts", three planned
// exercises and workouts of earlier days.
async function przygotuj() {
  const user = await newUser(suite.server, 'historia');
  sql(`UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=0, co_ile_ciezar=3, co_ile_powtorzenie=0,
       rodzaj_treningu='FBW' WHERE id_uzytkownik=${user.id}`);
  for (const [nazwa, p, c, s] of [[PRZYSIAD, 5, 100, 5], [WYCISKANIE, 8, 60, 3], [WIOSLOWANIE, 10, 50, 3]]) {
    sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
         VALUES (${idCwiczenia(nazwa)}, ${user.id}, ${p}, ${c}, ${s})`);
  }
  for (const [nazwa, d, p, c, s] of [[PRZYSIAD, -5, 5, 95, 5], [PRZYSIAD, -3, 5, 97, 5], [WYCISKANIE, -2, 8, 57, 3]]) {
    sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
         VALUES (${idCwiczenia(nazwa)}, ${user.id}, ${p}, ${c}, ${s}, '${dzien(d)}')`);
  }
  return user;
}

function wpisy(user, nazwa) {
  return sql(`SELECT data_t, powtorzenia, ciezar, serie FROM trening_rzeczywisty
              WHERE id_uzytkownik=${user.id} AND id_cwiczenia=${idCwiczenia(nazwa)} ORDER BY data_t`)
    .map((r) => r.join(' '));
}
function cel(user, nazwa) {
  return sql(`SELECT powtorzenia, ciezar, serie, ostatni_wzrost FROM trening_cel
              WHERE id_uzytkownik=${user.id} AND id_cwiczenie=${idCwiczenia(nazwa)}`).map((r) => r.join(' '));
}
function zmiany(user) {
  return sql(`SELECT rodzaj_treningu, ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie
              FROM zmiany WHERE id_uzytkownik=${user.id}`).map((r) => r.join(' '));
}

// Every request method the page sends while `krok` runs.
async function zadania(page, krok) {
  const metody = [];
  const sluchaj = (r) => { if (r.resourceType() === 'document') metody.push(r.method()); };
  page.on('request', sluchaj);
  try {
    await krok();
  } finally {
    page.off('request', sluchaj);
  }
  return metody;
}

// Reloads the page: the reload is a GET, and what is stored stays as it was.
async function przeladuj(page, stan) {
  const przed = stan();
  const metody = await zadania(page, () => page.reload({ waitUntil: 'load' }));
  assert.deepEqual(metody, ['GET'], 'a reload sends no post');
  assert.deepEqual(stan(), przed, 'a reload stores nothing');
}

for (const [szerokosc, rozmiar] of [['360', TELEFON], ['1280', LAPTOP]]) {
  test(`a lifter's log over several days at ${szerokosc} px`, { skip }, async (t) => {
    const user = await przygotuj();
    const context = await contextFor(suite.browser, suite.server, user);
    const page = await otworz(context, suite.server);
    await page.setViewportSize(rozmiar);
    const h1 = () => page.locator('main h1').innerText();
    const wiersz = (nazwa) => page.locator('table.dziennik tbody tr', { has: page.getByRole('rowheader', { name: nazwa }) });
    const znaczniki = async () => {
      const out = {};
      for (const nazwa of [PRZYSIAD, WYCISKANIE, WIOSLOWANIE]) {
        out[nazwa] = (await wiersz(nazwa).locator('.znacznik').allInnerTexts()).map((x) => x.trim());
      }
      return out;
    };
    const stanDnia = () => [wpisy(user, PRZYSIAD), wpisy(user, WYCISKANIE), wpisy(user, WIOSLOWANIE), cel(user, PRZYSIAD),
      cel(user, WYCISKANIE), cel(user, WIOSLOWANIE), zmiany(user)];
    // Screenshots and the layout and accessibility checks once, in the phone run
    // (they take both widths); the page is then put back to this run's width.
    const zobacz = async (nazwa) => {
      if (rozmiar !== TELEFON) return;
      await obejrzyj(page, nazwa);
      await page.setViewportSize(rozmiar);
    };
    const zapisz = async (nazwa, powt, ciezar, serie) => {
      const w = wiersz(nazwa);
      await w.getByLabel('Powtórzenia').fill(powt);
      await w.getByLabel('Ciężar (kg)').fill(ciezar);
      await w.getByLabel('Serie').fill(serie);
      await kliknij(page, w.getByRole('button', { name: `Zapisz dzisiejszy trening: ${nazwa}` }));
      await w.locator('.zrobione-dzis').waitFor();
    };

    // The plan rows in the page's order, and what each save records.
    let kolejnosc = [];
    const ZAPIS = { [PRZYSIAD]: ['5', '100', '5'], [WYCISKANIE]: ['8', '60', '3'], [WIOSLOWANIE]: ['10', '50', '3'] };

    await t.test('the log shows the last entry of each exercise', async () => {
      await page.goto(`${suite.server.url}/wypisz/`);
      kolejnosc = (await page.getByRole('rowheader').allInnerTexts()).map((n) => n.trim());
      assert.deepEqual([...kolejnosc].sort(), [PRZYSIAD, WIOSLOWANIE, WYCISKANIE].sort());
      await page.waitForSelector('.znacznik');
      assert.deepEqual(await znaczniki(), {
        [PRZYSIAD]: [`Ostatnio: 5 × 97 kg, ${pl(dzien(-3))}`],
        [WYCISKANIE]: [`Ostatnio: 8 × 57 kg, ${pl(dzien(-2))}`],
        [WIOSLOWANIE]: [],
      });
      assert.equal(await page.locator('tr.zrobione').count(), 0);
      await zobacz('h01-dziennik-ostatnio');
    });

    await t.test('a save marks the row done, names the exercise and lands on the next row', async () => {
      const [pierwsze, drugie] = kolejnosc;
      const [p, c, s_] = ZAPIS[pierwsze];
      await zapisz(pierwsze, p, c, s_);
      const [potwierdzenie] = await widoczne(page, '.potwierdzenie');
      assert.match(potwierdzenie, /^Trening zapisany z dzisiejszą datą\./);
      assert.ok(potwierdzenie.endsWith(`Zapisano: ${pierwsze}, ${p} × ${c} kg × ${s_}. Następne: ${drugie}.`), potwierdzenie);
      assert.deepEqual((await znaczniki())[pierwsze], [`Zrobione dziś: ${p} × ${c} kg × ${s_} Popraw w historii`]);
      assert.equal(await wiersz(pierwsze).locator('td.zapis form').isVisible(), false, 'a done row offers no fields');
      assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), drugie);
      assert.ok(await wiersz(drugie).evaluate((w) => {
        const r = w.getBoundingClientRect();
        return r.top >= 0 && r.top < window.innerHeight;
      }), 'the next row is on the screen');
      await zobacz('h02-dziennik-zapisano');
      await przeladuj(page, stanDnia);
      assert.deepEqual(await widoczne(page, '.potwierdzenie'), []);
      await page.waitForSelector('tr.zrobione');
      assert.deepEqual((await znaczniki())[pierwsze], [`Zrobione dziś: ${p} × ${c} kg × ${s_} Popraw w historii`]);
    });

    await t.test('the next saves land on the row after, the last one says the day is done', async () => {
      const [, drugie, trzecie] = kolejnosc;
      await zapisz(drugie, ...ZAPIS[drugie]);
      assert.ok((await widoczne(page, '.potwierdzenie'))[0].endsWith(`Następne: ${trzecie}.`));
      assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), trzecie);
      await zapisz(trzecie, ...ZAPIS[trzecie]);
      assert.ok((await widoczne(page, '.potwierdzenie'))[0].endsWith(`Zapisano: ${trzecie}, ${ZAPIS[trzecie].join(' × ').replace(/ × (\d+) × /, ' × $1 kg × ')}. Na dziś wszystko z planu zrobione.`));
      assert.equal(await page.locator('tr.zrobione').count(), 3);
      assert.deepEqual(await znaczniki(), {
        [PRZYSIAD]: ['Zrobione dziś: 5 × 100 kg × 5 Popraw w historii'],
        [WYCISKANIE]: ['Zrobione dziś: 8 × 60 kg × 3 Popraw w historii'],
        [WIOSLOWANIE]: ['Zrobione dziś: 10 × 50 kg × 3 Popraw w historii'],
      });
      // The third workout of the squat raised its target once.
      assert.deepEqual(await wiersz(PRZYSIAD).locator('td.liczba').allInnerTexts(), ['5', '105', '5']);
      await przeladuj(page, stanDnia);
      assert.deepEqual(await wiersz(PRZYSIAD).locator('td.liczba').allInnerTexts(), ['5', '105', '5']);
      assert.deepEqual(cel(user, PRZYSIAD), ['5 105 5 3']);
    });

    await t.test('the history shows every workout newest first, the records and the chart', async () => {
      await kliknij(page, wiersz(PRZYSIAD).getByRole('link', { name: `Historia: ${PRZYSIAD}` }));
      assert.equal(await h1(), `Historia: ${PRZYSIAD}`);
      assert.deepEqual((await nawigacja(page)).biezacy, ['Wyniki']);
      assert.deepEqual(await page.locator('#wpisy tbody tr').evaluateAll((rs) => rs.map((r) =>
        [...r.querySelectorAll('th, td.opis-wpisu, td.liczba')].map((c) => c.textContent.trim()).join(' | '))), [
        `${pl(dzien())} | 5 × 100 kg × 5 | 2500 | 116,5`,
        `${pl(dzien(-3))} | 5 × 97 kg × 5 | 2425 | 113`,
        `${pl(dzien(-5))} | 5 × 95 kg × 5 | 2375 | 111`,
      ]);
      assert.deepEqual(await page.locator('.rekordy-lista dd').allInnerTexts(),
        [`100 kg\n${pl(dzien())}`, `116,5 kg\n${pl(dzien())}`, `2500 kg\n${pl(dzien())}`]);
      await page.waitForFunction(() => typeof window.Chart === 'function');
      assert.ok(await page.locator('.wykres canvas').isVisible());
      const wykres = () => page.locator('.wykres canvas').evaluate((c) => window.Chart.getChart(c).data.datasets.map((d) => d.data.map((p) => p.y)));
      assert.deepEqual(await wykres(), [[95, 97, 100], [111, 113, 116.5]]);
      await zobacz('h03-historia');
    });

    await t.test('a correction changes the entry, its day, the records and the chart', async () => {
      const stary = page.locator('#wpisy tbody tr', { has: page.getByRole('rowheader', { name: pl(dzien(-3)) }) });
      await stary.locator('summary').click();
      await stary.getByLabel('Data').fill(dzien(-2));
      await stary.getByLabel('Ciężar (kg)').fill('102');
      await zobacz('h04-historia-poprawa');
      const tak = page.potwierdz(`Zapisać zmiany wpisu z ${pl(dzien(-3))}?`, true);
      await kliknij(page, stary.getByRole('button', { name: 'Zapisz zmiany' }));
      assert.ok(tak.widziane);
      assert.deepEqual(await widoczne(page, '#komunikat-wpisu'),
        [`Poprawiono wpis z ${pl(dzien(-3))}: teraz ${pl(dzien(-2))}, 5 × 102 kg × 5. Rekordy i wykres są przeliczone.`]);
      assert.deepEqual(wpisy(user, PRZYSIAD), [`${dzien(-5)} 5 95 5`, `${dzien(-2)} 5 102 5`, `${dzien()} 5 100 5`]);
      assert.deepEqual(await page.locator('#wpisy tbody th').allInnerTexts(), [pl(dzien()), pl(dzien(-2)), pl(dzien(-5))]);
      assert.deepEqual((await page.locator('.rekordy-lista dd').allInnerTexts())[0], `102 kg\n${pl(dzien(-2))}`);
      await page.waitForFunction(() => typeof window.Chart === 'function');
      const punkty = await page.locator('.wykres canvas').evaluate((c) => window.Chart.getChart(c).data.datasets[0].data.map((p) => p.y));
      assert.deepEqual(punkty, [95, 102, 100]);
      await zobacz('h05-historia-poprawiono');
      // The reload shows the history as a GET does, without the message.
      await przeladuj(page, stanDnia);
      assert.equal(new URL(page.url()).pathname, '/historia/');
      assert.deepEqual(await widoczne(page, '#komunikat-wpisu'), []);
      assert.equal(await page.locator('#wpisy tbody tr').count(), 3);
    });

    await t.test('a day that already has an entry is refused', async () => {
      const wiersz2 = page.locator('#wpisy tbody tr', { has: page.getByRole('rowheader', { name: pl(dzien(-5)) }) });
      await wiersz2.locator('summary').click();
      await wiersz2.getByLabel('Data').fill(dzien());
      const tak = page.potwierdz('Zapisać zmiany wpisu', true);
      await kliknij(page, wiersz2.getByRole('button', { name: 'Zapisz zmiany' }));
      assert.ok(tak.widziane);
      assert.deepEqual(await widoczne(page, '#komunikat-wpisu'),
        [`W dniu ${pl(dzien())} jest już wpis tego ćwiczenia — nic nie zmieniono. Popraw albo usuń tamten wpis.`]);
      assert.deepEqual(wpisy(user, PRZYSIAD), [`${dzien(-5)} 5 95 5`, `${dzien(-2)} 5 102 5`, `${dzien()} 5 100 5`]);
      await zobacz('h06-historia-zajety-dzien');
    });

    await t.test('a deletion asks first, then the entry leaves the history, records and chart', async () => {
      const najstarszy = page.locator('#wpisy tbody tr', { has: page.getByRole('rowheader', { name: pl(dzien(-5)) }) });
      if (!(await najstarszy.locator('details').evaluate((d) => d.open))) await najstarszy.locator('summary').click();
      const usun = najstarszy.getByRole('button', { name: 'Usuń wpis' });
      const nie = page.potwierdz(`Usunąć wpis z ${pl(dzien(-5))} (5 × 95 kg × 5)?`, false);
      await usun.click();
      assert.ok(nie.widziane);
      assert.equal(wpisy(user, PRZYSIAD).length, 3);
      const tak = page.potwierdz(`Usunąć wpis z ${pl(dzien(-5))} (5 × 95 kg × 5)?`, true);
      await kliknij(page, usun);
      assert.ok(tak.widziane);
      assert.match((await widoczne(page, '#komunikat-wpisu'))[0], new RegExp(`^Usunięto wpis z ${pl(dzien(-5))} \\(5 × 95 kg × 5\\)\\.`));
      assert.deepEqual(wpisy(user, PRZYSIAD), [`${dzien(-2)} 5 102 5`, `${dzien()} 5 100 5`]);
      assert.deepEqual(await page.locator('#wpisy tbody th').allInnerTexts(), [pl(dzien()), pl(dzien(-2))]);
      await page.waitForFunction(() => typeof window.Chart === 'function');
      const punkty = await page.locator('.wykres canvas').evaluate((c) => window.Chart.getChart(c).data.datasets[1].data.map((p) => p.y));
      assert.deepEqual(punkty, [119, 116.5]);
      await przeladuj(page, stanDnia);
      // Two workouts now: the target keeps its one rise.
      await page.goto(`${suite.server.url}/wypisz/`);
      assert.deepEqual(cel(user, PRZYSIAD), ['5 105 5 3']);
    });

    await t.test('the results and the description page lead to the history', async () => {
      await page.goto(`${suite.server.url}/wyniki/`);
      const grupa = page.locator('section.wyniki', { has: page.getByRole('heading', { name: WYCISKANIE }) });
      await kliknij(page, grupa.getByRole('link', { name: /Pełna historia/ }));
      assert.equal(await h1(), `Historia: ${WYCISKANIE}`);
      assert.equal(await page.locator('#wpisy tbody tr').count(), 2);
      await page.goto(`${suite.server.url}/cwiczenie/?Nazwa=${encodeURIComponent(WIOSLOWANIE)}`);
      await kliknij(page, page.getByRole('link', { name: `Historia Twoich treningów: ${WIOSLOWANIE}` }));
      assert.equal(await h1(), `Historia: ${WIOSLOWANIE}`);
      assert.equal(await page.locator('#wpisy tbody tr').count(), 1);
    });

    await t.test('a target changes in place, its history stays', async () => {
      await page.goto(`${suite.server.url}/wypisz/`);
      await kliknij(page, wiersz(WYCISKANIE).getByRole('link', { name: `Zmień cel: ${WYCISKANIE}` }));
      assert.equal(await h1(), `Zmiana celu: ${WYCISKANIE}`);
      assert.deepEqual((await nawigacja(page)).biezacy, ['Dziennik']);
      assert.equal(await page.getByLabel('Powtórzenia').inputValue(), '8');
      assert.equal(await page.getByLabel('Ciężar (kg)').inputValue(), '60');
      assert.equal(await page.getByLabel('Serie').inputValue(), '3');
      await zobacz('h07-zmiana-celu');
      await page.getByLabel('Powtórzenia').fill('10');
      await page.getByLabel('Ciężar (kg)').fill('62,5');
      await page.getByLabel('Serie').fill('4');
      await kliknij(page, page.getByRole('button', { name: 'Zapisz nowy cel' }));
      assert.equal(await h1(), 'Dziennik treningowy');
      assert.deepEqual(await widoczne(page, '.komunikat'),
        [`Nowy cel: ${WYCISKANIE} — 10 × 62,5 kg × 4. Historia ćwiczenia została bez zmian.`]);
      assert.deepEqual(await wiersz(WYCISKANIE).locator('td.liczba').allInnerTexts(), ['10', '62,5', '4']);
      assert.deepEqual(cel(user, WYCISKANIE), ['10 62.5 4 0']);
      assert.equal(wpisy(user, WYCISKANIE).length, 2);
      await page.waitForSelector('tr.zrobione');
      await zobacz('h08-dziennik-nowy-cel');
      // The reload asks the log page itself.
      await przeladuj(page, stanDnia);
      assert.equal(new URL(page.url()).pathname, '/wypisz/');
      assert.deepEqual(await widoczne(page, '.komunikat'), []);
      assert.deepEqual(await wiersz(WYCISKANIE).locator('td.liczba').allInnerTexts(), ['10', '62,5', '4']);
    });

    await t.test('the planner shows the stored settings in words and starts from them', async () => {
      await page.goto(`${suite.server.url}/planer/`);
      await page.waitForSelector('#zapisane-ustawienia');
      assert.equal(await page.locator('#zapisane-ustawienia').innerText(),
        'Zapisany rodzaj treningu: FBW\nZapisana progresja: ciężar rośnie o 5 kg co 3 treningi; powtórzenia nie rosną.\n'
        + 'Formularz pokazuje te wartości: zmień tylko to, co chcesz, i zapisz.');
      const pola = () => page.$$eval('section.ustawienia input', (is) => is.map((i) => `${i.name}=${i.value}`));
      assert.deepEqual(await pola(), ['rodzaj_treningu=FBW', 'co_ile_ciezar=3', 'ciezar_dodaj=5', 'co_ile_powtorzenie=0',
        'powtorzenie_dodaj=0']);
      assert.equal(await page.locator('#dlaczego-brzuch').count(), 0);
      await zobacz('h09-planer-ustawienia');
      // One change, no retyping.
      await page.locator('#co_ile_ciezar').fill('2');
      await kliknij(page, page.getByRole('button', { name: 'Zapisz ustawienia' }));
      assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'),
        ['Ustawienia zapisane. Obowiązują od następnej wizyty w dzienniku.']);
      assert.deepEqual(zmiany(user), ['FBW 5 0 2 0']);
      await page.waitForSelector('#zapisane-ustawienia');
      assert.match(await page.locator('#zapisane-ustawienia').innerText(), /ciężar rośnie o 5 kg co 2 treningi; powtórzenia nie rosną\.\n/);
      await przeladuj(page, stanDnia);
      assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'), []);

      await page.waitForSelector('#zapisane-ustawienia');
      await page.getByLabel('Rodzaj treningu', { exact: true }).fill('ASB');
      await kliknij(page, page.getByRole('button', { name: 'Zapisz ustawienia' }));
      assert.deepEqual(zmiany(user), ['ASB 5 0 2 0']);
      await page.waitForSelector('#dlaczego-brzuch');
      assert.match(await page.locator('#dlaczego-brzuch').innerText(), /„ASB”, dlatego do wyboru są tylko ćwiczenia na brzuch/);
      const oferowane = await page.locator('#Nazwa option:not([disabled])').allInnerTexts();
      assert.ok(oferowane.length > 0 && oferowane.every((n) => sql(`SELECT rodzaj FROM cwiczenie WHERE nazwa=${q(n)} AND uzytkownik=1`)[0][0] === 'brzuch'), oferowane.join(', '));
      await zobacz('h10-planer-asb');
      await przeladuj(page, stanDnia);
    });

    await t.test('nothing left the server, no error and no stray dialog', () => sprawdzCzysto(page));
    await context.close();
  });
}

test('a reload after any other form post sends nothing again', { skip }, async (t) => {
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  const login = `przeladuj-${Date.now().toString(36)}`;
  const haslo = 'haslo-przeladuj';
  const liczby = () => sql(`SELECT (SELECT COUNT(*) FROM uzytkownicy), (SELECT COUNT(*) FROM trening_cel),
    (SELECT COUNT(*) FROM trening_rzeczywisty), (SELECT COUNT(*) FROM wymiary), (SELECT COUNT(*) FROM cwiczenie)`);

  await t.test('registration and login', async () => {
    await page.goto(`${suite.server.url}/rejestracja/`);
    await page.getByLabel('Login').fill(login);
    await page.getByLabel('Hasło').fill(haslo);
    await kliknij(page, page.getByRole('button', { name: 'Załóż konto' }));
    assert.ok(await page.getByText('Konto zostało utworzone.').isVisible());
    await przeladuj(page, liczby);
    assert.equal(new URL(page.url()).pathname, '/logowanie');
    await page.getByLabel('Login').fill(login);
    await page.getByLabel('Hasło').fill(haslo);
    await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
    assert.equal(await page.locator('main h1').innerText(), 'Sztanga');
    // The reload shows the start page, still logged in.
    await przeladuj(page, liczby);
    assert.equal(new URL(page.url()).pathname, '/start/');
    await page.goto(`${suite.server.url}/wypisz/`);
    assert.equal(await page.locator('main h1').innerText(), 'Dziennik treningowy');
  });

  await t.test('the planner, the log, the measurements and own exercises', async () => {
    await page.goto(`${suite.server.url}/planer/`);
    await page.getByLabel('Ćwiczenie', { exact: true }).selectOption(PRZYSIAD);
    await page.getByLabel('Powtórzenia').fill('5');
    await page.getByLabel('Ciężar (kg)').fill('80');
    await page.getByLabel('Serie').fill('5');
    await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
    await przeladuj(page, liczby);
    assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'), []);

    await page.goto(`${suite.server.url}/wypisz/`);
    await kliknij(page, page.getByRole('button', { name: `Zapisz dzisiejszy trening: ${PRZYSIAD}` }));
    await przeladuj(page, liczby);
    assert.deepEqual(await widoczne(page, '.komunikat'), [], 'no "already recorded" message: nothing was posted');

    const tak = page.potwierdz(`Usunąć „${PRZYSIAD}” z planu?`, true);
    await kliknij(page, page.getByRole('button', { name: `Usuń z planu: ${PRZYSIAD}` }));
    assert.ok(tak.widziane);
    await przeladuj(page, liczby);

    await page.goto(`${suite.server.url}/wymiary/`);
    await page.getByLabel('Talia (cm)').fill('84');
    await page.getByLabel('Biodra (cm)').fill('98');
    await page.getByLabel('Waga (kg)').fill('81');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz pomiar' }));
    await przeladuj(page, liczby);

    await page.goto(`${suite.server.url}/dodajcwiczenie/`);
    await page.getByLabel('Nazwa').fill(`Moje ${login}`);
    await kliknij(page, page.getByRole('button', { name: 'Dodaj ćwiczenie' }));
    await przeladuj(page, liczby);
    const usun = page.potwierdz(`Usunąć ćwiczenie „Moje ${login}”?`, true);
    await kliknij(page, page.getByRole('button', { name: `Usuń ćwiczenie Moje ${login}` }));
    assert.ok(usun.widziane);
    await przeladuj(page, liczby);
  });

  await t.test('the password change and the deletion of the settings', async () => {
    const haslo2 = `${haslo}-nowe`;
    const skrot = () => sql(`SELECT haslo FROM uzytkownicy WHERE login=${q(login)}`);
    await page.goto(`${suite.server.url}/haslo/`);
    await page.getByLabel('Obecne hasło').fill(haslo);
    await page.getByLabel('Nowe hasło', { exact: true }).fill(haslo2);
    await page.getByLabel('Powtórz nowe hasło').fill(haslo2);
    await kliknij(page, page.getByRole('button', { name: 'Zmień hasło' }));
    const poZmianie = skrot();
    await przeladuj(page, () => [liczby(), skrot()]);
    assert.deepEqual(skrot(), poZmianie, 'the new password is not stored a second time');

    const ustawienia = () => sql(`SELECT COUNT(*) FROM zmiany WHERE id_uzytkownik=(SELECT id_uzytkownik FROM uzytkownicy WHERE login=${q(login)})`);
    await page.goto(`${suite.server.url}/wypisz/`);
    await page.locator('details.strefa-niebezpieczna summary').click();
    const tak = page.potwierdz('Usunąć rodzaj treningu i ustawienia progresji?', true);
    await kliknij(page, page.getByRole('button', { name: 'Usuń ustawienia treningu' }));
    assert.ok(tak.widziane);
    assert.deepEqual(ustawienia(), [['0']]);
    await przeladuj(page, () => [liczby(), ustawienia()]);
  });

  await t.test('nothing left the server, no error and no stray dialog', () => sprawdzCzysto(page));
  await context.close();
});
