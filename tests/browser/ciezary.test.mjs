// Weights stored as typed, on a phone, in a Polish and an English browser:
// a progression step of 2,5 kg, 62,5 kg in the log, 80,4 kg of body weight;
// a count field refuses a fraction instead of changing it; a weight far above
// the exercise's best is asked about once before it is saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, sql, q } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, widoczne, obejrzyj, TELEFON } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;

const PRZYSIAD = 'Przysiad ze sztangą';
const MARTWY = 'Martwy ciąg';

for (const locale of ['pl-PL', 'en-US']) {
  test(`weights as typed in a ${locale} browser at 360 px`, { skip }, async () => {
    const user = await newUser(suite.server, `ciezary-${locale}`);
    const context = await suite.browser.newContext({ locale, viewport: TELEFON });
    const [name, value] = user.cookie.split('=');
    await context.addCookies([{ name, value, url: suite.server.url }]);
    const page = await otworz(context, suite.server);

    // The planner: two exercises, then the progression with a step of 2,5 kg.
    await page.goto(`${suite.server.url}/planer/`);
    for (const [nazwa, ciezar] of [[PRZYSIAD, '60'], [MARTWY, '100']]) {
      await page.locator('#Nazwa').selectOption(nazwa);
      await page.locator('#Powtorzenia').fill('5');
      await page.locator('#Ciezar').fill(ciezar);
      await page.locator('#Serie').fill('3');
      await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
    }
    // A count takes no fraction: the field says so and keeps what was typed.
    const coIle = page.locator('#co_ile_ciezar');
    await coIle.fill('2,5');
    assert.equal(await coIle.inputValue(), '2,5');
    assert.equal(await coIle.evaluate((i) => i.checkValidity()), false);
    assert.match(await coIle.evaluate((i) => i.validationMessage), /liczbę całkowitą/);
    await coIle.fill('3');
    await page.locator('#ciezar_dodaj').fill('2,5');
    await page.locator('#co_ile_powtorzenie').fill('0');
    await page.locator('#powtorzenie_dodaj').fill('0');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz ustawienia' }));
    assert.deepEqual(sql(`SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie FROM zmiany
                          WHERE id_uzytkownik=${user.id}`), [['2.5', '0', '3', '0']]);
    await page.goto(`${suite.server.url}/planer/`);
    await page.getByText('ciężar rośnie o 2,5 kg co 3 treningi').first().waitFor();
    assert.equal(await page.locator('#ciezar_dodaj').inputValue(), '2,5');
    await obejrzyj(page, `ciezary-planer-${locale}`);

    // The log: 62,5 kg stored and shown as typed.
    await page.goto(`${suite.server.url}/wypisz/`);
    const wiersz = (nazwa) => page.locator('tbody tr', { has: page.getByRole('rowheader', { name: nazwa }) });
    await wiersz(PRZYSIAD).getByLabel('Ciężar (kg)', { exact: true }).fill('62,5');
    await kliknij(page, wiersz(PRZYSIAD).getByRole('button', { name: `Zapisz dzisiejszy trening: ${PRZYSIAD}` }));
    assert.deepEqual(sql(`SELECT R.ciezar FROM trening_rzeczywisty R JOIN cwiczenie C ON C.id_cwiczenie=R.id_cwiczenia
                          WHERE R.id_uzytkownik=${user.id} AND C.nazwa=${q(PRZYSIAD)}`), [['62.5']]);
    await page.waitForSelector('tr.zrobione');
    assert.match(await wiersz(PRZYSIAD).innerText(), /Zrobione dziś:\s*5 × 62,5 kg × 3/);
    await obejrzyj(page, `ciezary-dziennik-${locale}`);

    // A weight far above the best asks once: dismissed, nothing is sent.
    sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
         SELECT id_cwiczenie, ${user.id}, 5, 102.5, 3, CURDATE() - INTERVAL 2 DAY FROM cwiczenie
         WHERE nazwa=${q(MARTWY)} AND uzytkownik=1`);
    await page.goto(`${suite.server.url}/wypisz/`);
    await wiersz(MARTWY).locator('.ostatnio').waitFor();
    await wiersz(MARTWY).getByLabel('Ciężar (kg)', { exact: true }).fill('210');
    const nie = page.potwierdz('210 kg to ponad 2× Twój rekord 102,5 kg — zapisać?', false);
    await wiersz(MARTWY).getByRole('button', { name: `Zapisz dzisiejszy trening: ${MARTWY}` }).click();
    assert.ok(nie.widziane);
    const dzis = () => sql(`SELECT R.ciezar FROM trening_rzeczywisty R JOIN cwiczenie C ON C.id_cwiczenie=R.id_cwiczenia
                            WHERE R.id_uzytkownik=${user.id} AND C.nazwa=${q(MARTWY)} AND R.data_t=CURDATE()`);
    assert.deepEqual(dzis(), []);
    // Accepted, it is saved as typed.
    await wiersz(MARTWY).getByLabel('Ciężar (kg)', { exact: true }).fill('155,25');
    const tak = page.potwierdz('155,25 kg to ponad 1,5× Twój rekord 102,5 kg — zapisać?', true);
    await kliknij(page, wiersz(MARTWY).getByRole('button', { name: `Zapisz dzisiejszy trening: ${MARTWY}` }));
    assert.ok(tak.widziane);
    assert.deepEqual(dzis(), [['155.25']]);

    // Body weight 80,4 kg, a waist of 81,5 cm.
    await page.goto(`${suite.server.url}/wymiary/`);
    await page.getByLabel('Talia (cm)').fill('81,5');
    await page.getByLabel('Biodra (cm)').fill('99');
    await page.getByLabel('Waga (kg)').fill('80,45');
    assert.match(await page.getByLabel('Waga (kg)').evaluate((i) => i.validationMessage), /jedno miejsce po przecinku/);
    await page.getByLabel('Waga (kg)').fill('80,4');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz pomiar' }));
    assert.deepEqual(sql(`SELECT nazwa, wymiar FROM wymiary WHERE id_uzytkownik=${user.id} ORDER BY nazwa`),
      [['biodra', '99'], ['talia', '81.5'], ['waga', '80.4']]);
    assert.deepEqual((await page.locator('#waga tbody td').allInnerTexts()).slice(1), ['80,4']);
    await obejrzyj(page, `ciezary-wymiary-${locale}`);

    // The history shows the entry as typed.
    await page.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(PRZYSIAD)}`);
    assert.deepEqual(await widoczne(page, 'td.opis-wpisu'), ['5 × 62,5 kg × 3']);
    sprawdzCzysto(page);
    await context.close();
  });
}

