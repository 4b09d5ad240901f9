// The history stays the lifter's at 360 px: an exercise leaves the plan and
// comes back with its history and no raise at once, a past day is logged
// from the log page, "Popraw" opens today's entry, "Wszystkie ćwiczenia"
// lists an exercise that is in no plan, and an own exercise is renamed,
// given its kind and merged into a shared one with a folded day, the
// history, results and export following.  Screenshots go to
// artifacts/screenshots/.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, sql, q, newUser, contextFor } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, widoczne, obejrzyj } from './strona.mjs';
import { dzien, pl } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;

const PRZYSIAD = 'Przysiad ze sztangą';

function idWspolnego(nazwa) {
  return sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa=${q(nazwa)} AND uzytkownik=1`)[0][0];
}
function wpis(user, id, d, p, c, s) {
  sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
       VALUES (${id}, ${user.id}, ${p}, ${c}, ${s}, '${dzien(d)}')`);
}
function dni(user, id) {
  return sql(`SELECT data_t, powtorzenia, ciezar + 0, serie FROM trening_rzeczywisty
              WHERE id_uzytkownik=${user.id} AND id_cwiczenia=${id} ORDER BY data_t`).map((r) => r.join(' '));
}
// A refusal answers with its status (400, 409), which the browser reports on
// its console: takes the expected reports out of the page's problems.
function odmowyOczekiwane(page, ...statusy) {
  for (const status of statusy) {
    const i = page.problemy.findIndex((p) => p.includes(`status of ${status}`));
    assert.ok(i >= 0, `a ${status} answer: ${page.problemy}`);
    page.problemy.splice(i, 1);
  }
}
function cel(user, id) {
  return sql(`SELECT powtorzenia, ciezar + 0, serie, ostatni_wzrost FROM trening_cel
              WHERE id_uzytkownik=${user.id} AND id_cwiczenie=${id}`).map((r) => r.join(' '));
}

test('leaving the plan keeps the history, and coming back raises nothing at once', { skip }, async (t) => {
  const user = await newUser(suite.server, 'plan');
  const przysiad = idWspolnego(PRZYSIAD);
  sql(`UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=0, co_ile_ciezar=3, co_ile_powtorzenie=0,
       rodzaj_treningu='FBW' WHERE id_uzytkownik=${user.id}`);
  // Three workouts, and the target that rose at the third.
  sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie, ostatni_wzrost)
       VALUES (${przysiad}, ${user.id}, 5, 105, 5, 3)`);
  for (const [d, c] of [[-9, 95], [-7, 97], [-5, 100]]) wpis(user, przysiad, d, 5, c, 5);
  const historia = dni(user, przysiad);

  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  const wiersz = () => page.locator('table.dziennik tbody tr', { has: page.getByRole('rowheader', { name: PRZYSIAD }) });

  await t.test('"Usuń z planu" asks, takes the row and keeps the workouts', async () => {
    await page.goto(`${suite.server.url}/wypisz/`);
    assert.equal(await wiersz().getByRole('button', { name: `Usuń z planu i całą historię: ${PRZYSIAD}` }).count(), 1);
    await obejrzyj(page, 'p01-dziennik-dwa-usuniecia');
    const tak = page.potwierdz(`Usunąć „${PRZYSIAD}” z planu? Historia, rekordy i wykresy zostają.`, true);
    await kliknij(page, wiersz().getByRole('button', { name: `Usuń z planu: ${PRZYSIAD}`, exact: true }));
    assert.ok(tak.widziane);
    assert.deepEqual(await widoczne(page, '.potwierdzenie'),
      ['Ćwiczenie usunięte z planu; jego historia, rekordy i wykresy zostały. Dodane ponownie w planerze, będzie je kontynuować.']);
    assert.equal(await wiersz().count(), 0);
    assert.deepEqual(dni(user, przysiad), historia);
  });

  await t.test('"Wszystkie ćwiczenia" in the menu lists it outside the plan and leads to its history', async () => {
    const menu = page.getByRole('navigation', { name: 'Menu główne' });
    assert.equal(await menu.getByRole('link', { name: 'Szukaj', exact: true }).count(), 1);
    await kliknij(page, menu.getByRole('link', { name: 'Wszystkie ćwiczenia' }));
    assert.equal(await page.locator('main h1').innerText(), 'Wszystkie ćwiczenia');
    assert.deepEqual(await page.locator('.lista-historii li').allInnerTexts(),
      [`${PRZYSIAD}\n3 treningi · ostatnio ${pl(dzien(-5))} · najlepszy: 100 kg`]);
    await obejrzyj(page, 'p02-wszystkie-cwiczenia');
    await kliknij(page, page.getByRole('link', { name: PRZYSIAD }));
    assert.equal(await page.locator('#wpisy tbody tr').count(), 3);
  });

  await t.test('planned again, the target starts where it is put and the count goes on', async () => {
    await page.goto(`${suite.server.url}/planer/`);
    await page.getByLabel('Ćwiczenie', { exact: true }).selectOption(PRZYSIAD);
    await page.getByLabel('Powtórzenia').fill('5');
    await page.getByLabel('Ciężar (kg)').fill('105');
    await page.getByLabel('Serie').fill('5');
    await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
    await page.goto(`${suite.server.url}/wypisz/`);
    assert.deepEqual(await wiersz().locator('td.liczba').allInnerTexts(), ['5', '105', '5']);
    assert.deepEqual(cel(user, przysiad), ['5 105 5 3']);
  });

  await t.test('a past day is logged from the row, and the fourth workout raises nothing', async () => {
    await wiersz().locator('summary', { hasText: 'Inny dzień' }).click();
    const data = wiersz().getByLabel('Dzień');
    assert.equal(await data.getAttribute('max'), dzien());
    assert.equal(await data.inputValue(), dzien(-1));
    await data.fill(dzien(-2));
    await wiersz().getByLabel('Ciężar (kg)').fill('102,5');
    await obejrzyj(page, 'p03-dziennik-inny-dzien');
    await kliknij(page, wiersz().getByRole('button', { name: `Zapisz z wybranym dniem: ${PRZYSIAD}` }));
    assert.deepEqual(await widoczne(page, '.komunikat'), [`Zapisano „${PRZYSIAD}” z dnia ${pl(dzien(-2))}: 5 × 102,5 kg × 5.`]);
    assert.deepEqual(dni(user, przysiad).at(-1), `${dzien(-2)} 5 102.5 5`);
    assert.deepEqual(await wiersz().locator('td.liczba').allInnerTexts(), ['5', '105', '5']);
    // The same day again is refused with its reason.
    await page.goto(`${suite.server.url}/wypisz/`);
    await wiersz().locator('summary', { hasText: 'Inny dzień' }).click();
    await wiersz().getByLabel('Dzień').fill(dzien(-2));
    await kliknij(page, wiersz().getByRole('button', { name: `Zapisz z wybranym dniem: ${PRZYSIAD}` }));
    assert.match((await widoczne(page, '.komunikat'))[0], new RegExp(`^W dniu ${pl(dzien(-2)).replace(/\./g, '\\.')} jest już wpis`));
    assert.equal(dni(user, przysiad).length, 4);
  });

  await t.test('after today\'s save "Popraw w historii" opens today\'s entry', async () => {
    await page.goto(`${suite.server.url}/wypisz/`);
    await kliknij(page, wiersz().getByRole('button', { name: `Zapisz dzisiejszy trening: ${PRZYSIAD}` }));
    await kliknij(page, wiersz().getByRole('link', { name: 'Popraw w historii' }));
    const dzis = page.locator(`#dzien-${dzien()}`);
    assert.ok(await dzis.evaluate((w) => w.classList.contains('wskazany') && w.querySelector('details').open));
    const miejsce = await dzis.evaluate((w) => ({ top: w.getBoundingClientRect().top, y: window.scrollY, h: window.innerHeight }));
    assert.ok(miejsce.top > -1 && miejsce.top < miejsce.h, `today's entry is on the screen: ${JSON.stringify(miejsce)}`);
    // Five workouts: still no raise (the next step is the sixth).
    assert.deepEqual(cel(user, przysiad), ['5 105 5 3']);
    await obejrzyj(page, 'p04-historia-popraw');
  });

  await t.test('a row done today still takes another day', async () => {
    await page.goto(`${suite.server.url}/wypisz/`);
    await wiersz().locator('.zrobione-dzis').waitFor();
    assert.equal(await wiersz().locator('td.zapis form').isVisible(), false);
    await wiersz().getByRole('button', { name: 'Zapisz inny dzień' }).click();
    assert.equal(await wiersz().getByRole('button', { name: `Zapisz dzisiejszy trening: ${PRZYSIAD}` }).isVisible(), false);
    await wiersz().getByLabel('Dzień').fill(dzien(-3));
    await obejrzyj(page, 'p05-dziennik-zrobione-inny-dzien');
    await kliknij(page, wiersz().getByRole('button', { name: `Zapisz z wybranym dniem: ${PRZYSIAD}` }));
    assert.deepEqual(await widoczne(page, '.komunikat'), [`Zapisano „${PRZYSIAD}” z dnia ${pl(dzien(-3))}: 5 × 105 kg × 5.`]);
    // The sixth workout reaches the step: the target rises once.
    assert.deepEqual(await wiersz().locator('td.liczba').allInnerTexts(), ['5', '110', '5']);
  });

  await t.test('no dialog opened unasked, nothing left the server, no error', () => {
    odmowyOczekiwane(page, 409);
    sprawdzCzysto(page);
  });
  await context.close();
});

test('an own exercise renamed, given its kind and merged: the history, results and export follow', { skip }, async (t) => {
  const user = await newUser(suite.server, 'wlasne');
  const przysiad = idWspolnego(PRZYSIAD);
  const stara = `Squat (Barbell) ${user.id}`;
  const nowa = `Przysiad importowany ${user.id}`;
  sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES (${q(stara)}, 'z importu', 'ramiona', '', ${user.id})`);
  const [[wlasne]] = sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa=${q(stara)} AND uzytkownik=${user.id}`);
  sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (${wlasne}, ${user.id}, 5, 100, 5)`);
  for (const [d, c, s] of [[-6, 100, 5], [-4, 105, 3], [-2, 110, 5]]) wpis(user, wlasne, d, 5, c, s);
  wpis(user, przysiad, -4, 8, 90, 2);  // the day both have
  wpis(user, przysiad, -1, 8, 95, 3);

  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  const wiersz = () => page.locator('.wlasne li', { has: page.getByRole('link', { name: stara, exact: true }) });

  await t.test('the list says how many workouts it holds, and its deletion offers the merge', async () => {
    await page.goto(`${suite.server.url}/dodajcwiczenie/`);
    await wiersz().locator('.ma-historie').waitFor();
    assert.equal(await wiersz().locator('.ma-historie').innerText(), '3 zapisane treningi — zamiast usuwać, połącz je z innym w „Edytuj”');
    const nie = page.potwierdz(`Usunąć ćwiczenie „${stara}”? Ma 3 zapisane treningi`, false);
    await wiersz().getByRole('button', { name: `Usuń ćwiczenie ${stara}` }).click();
    assert.ok(nie.widziane);
    await obejrzyj(page, 'p06-moje-cwiczenia');
    await kliknij(page, wiersz().getByRole('link', { name: `Edytuj ćwiczenie ${stara}` }));
    assert.equal(await page.locator('main h1').innerText(), `Edycja: ${stara}`);
  });

  await t.test('renamed and given its kind, it keeps its history and plan row', async () => {
    assert.equal(await page.getByLabel('Partia mięśni').inputValue(), 'ramiona');
    await page.getByLabel('Nazwa').fill(PRZYSIAD.toUpperCase());
    await kliknij(page, page.getByRole('button', { name: 'Zapisz zmiany' }));
    assert.match((await widoczne(page, '.komunikat'))[0], /masz już ćwiczenie o tej nazwie/);
    await page.getByLabel('Nazwa').fill(nowa);
    await page.getByLabel('Partia mięśni').fill('nogi');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz zmiany' }));
    assert.deepEqual(await widoczne(page, '.komunikat'),
      [`Zapisano zmiany: „${stara}” nazywa się teraz „${nowa}”. Historia, plan i wyniki idą za nim.`]);
    assert.equal(await page.locator('main h1').innerText(), `Edycja: ${nowa}`);
    await obejrzyj(page, 'p07-edycja-cwiczenia');
    await page.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(nowa)}`);
    assert.equal(await page.locator('#wpisy tbody tr').count(), 3);
    await page.goto(`${suite.server.url}/wyniki/`);
    assert.ok((await page.locator('section.wyniki h2').allInnerTexts()).some((h) => h.endsWith(nowa)));
    await page.goto(`${suite.server.url}/cwiczenie/?Nazwa=${encodeURIComponent(nowa)}`);
    assert.equal(await page.locator('article .rodzaj strong').innerText(), 'nogi');
  });

  await t.test('merged into the shared exercise, a day both had is folded into one', async () => {
    await page.goto(`${suite.server.url}/edytujcwiczenie/?Nazwa=${encodeURIComponent(nowa)}`);
    await page.getByLabel('Połącz z', { exact: true }).selectOption(PRZYSIAD);
    const tak = page.potwierdz(`Połączyć „${nowa}” z wybranym ćwiczeniem?`, true);
    await kliknij(page, page.getByRole('button', { name: 'Połącz', exact: true }));
    assert.ok(tak.widziane);
    assert.deepEqual(await widoczne(page, '.komunikat'), [`Połączono „${nowa}” z „${PRZYSIAD}”: przeniesiono 3 zapisane treningi, `
      + `z czego 1 dzień miało już wpis „${PRZYSIAD}” i złożono je w jeden wpis; plan wskazuje teraz „${PRZYSIAD}”. „${nowa}” usunięto.`]);
    assert.equal(await page.locator('.wlasne li').count(), 0);
    assert.deepEqual(dni(user, przysiad), [`${dzien(-6)} 5 100 5`, `${dzien(-4)} 5 105 5`, `${dzien(-2)} 5 110 5`,
      `${dzien(-1)} 8 95 3`]);
    assert.deepEqual(cel(user, przysiad), ['5 100 5 4']);

    await page.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(PRZYSIAD)}`);
    assert.equal(await page.locator('#wpisy tbody tr').count(), 4);
    await obejrzyj(page, 'p08-historia-po-polaczeniu');
    await page.goto(`${suite.server.url}/wyniki/`);
    const naglowki = await page.locator('section.wyniki h2').allInnerTexts();
    assert.ok(naglowki.some((h) => h.endsWith(PRZYSIAD)) && !naglowki.some((h) => h.endsWith(nowa)), naglowki.join(', '));
    const csv = await page.evaluate(async () => (await fetch('/eksport/dziennik.csv')).text());
    assert.ok(csv.includes(`${dzien(-4)},${PRZYSIAD},5,105,5`), csv);
    assert.ok(!csv.includes('importowany') && !csv.includes('Squat'), csv);
    await page.goto(`${suite.server.url}/wszystkie/`);
    assert.deepEqual(await page.locator('.lista-historii li > a').allInnerTexts(), [PRZYSIAD]);
  });

  await t.test('no dialog opened unasked, nothing left the server, no error', () => {
    odmowyOczekiwane(page, 400);
    sprawdzCzysto(page);
  });
  await context.close();
});

test('the chart shows 3 months, a year or all, with the year on the axis when the range crosses one', { skip }, async () => {
  const user = await newUser(suite.server, 'wykres');
  const przysiad = idWspolnego(PRZYSIAD);
  for (const [d, c] of [[-500, 80], [-200, 90], [-30, 100], [-2, 102]]) wpis(user, przysiad, d, 5, c, 5);
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(PRZYSIAD)}`);
  await page.waitForFunction(() => typeof window.Chart === 'function');
  const wykres = () => page.locator('.wykres canvas').evaluate((c) => {
    const w = window.Chart.getChart(c);
    return { ciezar: w.data.datasets[0].data.map((p) => p.y), etykiety: w.scales.x.ticks.map((t) => t.label) };
  });
  const zakres = page.getByRole('group', { name: 'Zakres wykresu' });
  assert.equal(await zakres.getByRole('button', { name: 'Wszystko' }).getAttribute('aria-pressed'), 'true');
  let w = await wykres();
  assert.deepEqual(w.ciezar, [80, 90, 100, 102]);
  assert.ok(w.etykiety.every((e) => /^\d{2}\.\d{2}\.\d{4}$/.test(e)), w.etykiety.join(' '));
  await zakres.getByRole('button', { name: 'Rok' }).click();
  w = await wykres();
  assert.deepEqual(w.ciezar, [90, 100, 102]);
  assert.ok(w.etykiety.every((e) => /^\d{2}\.\d{2}\.\d{4}$/.test(e)), w.etykiety.join(' '));
  await zakres.getByRole('button', { name: '3 miesiące' }).click();
  assert.equal(await zakres.getByRole('button', { name: '3 miesiące' }).getAttribute('aria-pressed'), 'true');
  assert.equal(await zakres.getByRole('button', { name: 'Wszystko' }).getAttribute('aria-pressed'), 'false');
  w = await wykres();
  assert.deepEqual(w.ciezar, [100, 102]);
  // The year shows exactly when these three months cross one.
  const przelom = dzien(-91).slice(0, 4) !== dzien().slice(0, 4);
  assert.ok(w.etykiety.every((e) => (przelom ? /^\d{2}\.\d{2}\.\d{4}$/ : /^\d{2}\.\d{2}$/).test(e)), w.etykiety.join(' '));
  sprawdzCzysto(page);
  await context.close();
});
