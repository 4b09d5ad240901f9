// The set log on a phone (360 px): a warm-up and three working sets recorded
// one by one on the log page, one corrected and one removed in place; after
// each step the day's record, the log's "Zrobione dziś" mark, the history and
// the results agree, and the new record is named on save.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, sql, q, contextFor } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;
const NAZWA = 'Przysiad ze sztangą';

function dzisiaj() {
  const d = new Date();
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}

test('sets recorded, corrected and removed in place keep the day, the marks, the history and the results in step', { skip }, async () => {
  const user = await newUser(suite.server, 'serie');
  sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
       SELECT id_cwiczenie, ${user.id}, 5, 100, 3 FROM cwiczenie WHERE nazwa=${q(NAZWA)} AND uzytkownik=1`);
  // Last week's best: 5 × 100 kg × 3 (estimate 116,5 kg).
  sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
       SELECT id_cwiczenie, ${user.id}, 5, 100, 3, CURDATE() - INTERVAL 7 DAY FROM cwiczenie
       WHERE nazwa=${q(NAZWA)} AND uzytkownik=1`);
  const dzis = dzisiaj();
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/wypisz/`);
  const wiersz = page.locator('table.dziennik tbody tr').filter({ hasText: NAZWA });
  const formularz = wiersz.locator('.dodaj-serie');
  await formularz.waitFor();
  // Pre-filled from the last set, and without one from the target.
  assert.equal(await formularz.getByLabel('Ciężar serii (kg)', { exact: true }).inputValue(), '100');
  assert.equal(await formularz.getByLabel('Ile powtórzeń', { exact: true }).inputValue(), '5');

  const rekordDnia = () => sql(`SELECT R.powtorzenia, R.ciezar, R.serie FROM trening_rzeczywisty R
    WHERE R.id_uzytkownik=${user.id} AND R.data_t=${q(dzis)}`);
  const stan = wiersz.locator('.stan-serii');

  // Every view of the day agrees with the record `oczekiwany` ("5 × 100 kg × 3") or with none.
  async function zgodne(oczekiwany) {
    const rekord = rekordDnia();
    assert.deepEqual(rekord.length ? `${rekord[0][0]} × ${rekord[0][1]} kg × ${rekord[0][2]}` : null, oczekiwany);
    const znak = wiersz.locator('p.zrobione-dzis');
    if (oczekiwany) assert.match(await znak.innerText(), new RegExp(`Zrobione dziś: ${oczekiwany}`));
    else assert.equal(await znak.count(), 0);
    const inna = await context.newPage();
    await inna.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(NAZWA)}`);
    const opisy = await inna.locator('#wpisy td.opis-wpisu').evaluateAll((td) => td.map((t) => t.firstChild.textContent));
    assert.equal(opisy.includes(oczekiwany), Boolean(oczekiwany), `history: ${opisy}`);
    await inna.goto(`${suite.server.url}/wyniki/`);
    const dzisiejsze = await inna.locator(`tr[data-data="${dzis}"]`).evaluateAll((tr) => tr.map((t) => t.getAttribute('data-wartosc')));
    assert.deepEqual(dzisiejsze, oczekiwany ? [rekord[0][1]] : []);
    await inna.close();
  }

  async function dodaj(ciezar, powt, rodzaj = 'robocza') {
    await formularz.getByLabel('Ciężar serii (kg)', { exact: true }).fill(ciezar);
    await formularz.getByLabel('Ile powtórzeń', { exact: true }).fill(powt);
    if (rodzaj !== 'robocza') {
      await formularz.locator('summary').click();
      await formularz.getByLabel('Rodzaj serii', { exact: true }).selectOption(rodzaj);
    }
    const odp = page.waitForResponse((r) => r.url().endsWith('/seria/dodaj'));
    await formularz.getByRole('button', { name: `Dodaj serię: ${NAZWA}` }).click();
    await odp;
    await page.waitForFunction((el) => el.textContent.length > 0, await stan.elementHandle());
  }

  await dodaj('60', '8', 'rozgrzewka');
  assert.match(await stan.innerText(), /Zapisano serię: 60 kg × 8 \(rozgrzewka\)/);
  assert.equal(await wiersz.locator('.dzisiejsze-serie li.rozgrzewka').count(), 1);
  // The rest timer started with the set.
  assert.equal(await page.locator('.minutnik').isVisible(), true);
  await zgodne(null);

  await dodaj('100', '5');
  await zgodne('5 × 100 kg × 1');
  await dodaj('100', '5');
  await zgodne('5 × 100 kg × 2');
  await dodaj('105', '5');
  assert.match(await stan.innerText(), /Nowy rekord: 105 kg × 5 — szacowany maks\. 122,5 kg/);
  await zgodne('5 × 105 kg × 3');
  assert.deepEqual(await wiersz.locator('.dzisiejsze-serie li .opis-serii').allInnerTexts(),
    ['60 kg × 8 (rozgrzewka)', '100 kg × 5', '100 kg × 5', '105 kg × 5']);

  // The second working set was one repetition short.
  await wiersz.getByRole('button', { name: 'Popraw serię 3' }).click();
  await wiersz.getByLabel('Ile powtórzeń po poprawce', { exact: true }).fill('4');
  await Promise.all([page.waitForResponse((r) => r.url().endsWith('/seria/popraw')),
    wiersz.getByRole('button', { name: 'Zapisz serię' }).click()]);
  await page.waitForFunction(() => document.querySelectorAll('.dzisiejsze-serie li .opis-serii').length === 4);
  assert.match(await stan.innerText(), /Poprawiono serię: teraz 100 kg × 4/);
  await zgodne('5 × 105 kg × 3');

  // The heaviest removed: the record falls back to 5 × 100 kg.
  await Promise.all([page.waitForResponse((r) => r.url().endsWith('/seria/usun')),
    wiersz.getByRole('button', { name: 'Usuń serię 4' }).click()]);
  await page.waitForFunction(() => document.querySelectorAll('.dzisiejsze-serie li').length === 3);
  await zgodne('5 × 100 kg × 2');
  await obejrzyj(page, 'serie-dziennik');

  // A reload shows the same sets; the day page from the history lists them, warm-up greyed.
  await page.reload();
  await formularz.waitFor();
  assert.deepEqual(await wiersz.locator('.dzisiejsze-serie li .opis-serii').allInnerTexts(),
    ['60 kg × 8 (rozgrzewka)', '100 kg × 5', '100 kg × 4']);
  // The results lead to the same day.
  await page.goto(`${suite.server.url}/wyniki/`);
  assert.equal(await page.locator(`a[href="/dzien/?Data=${dzis}"]`).count(), 1);
  await page.goto(`${suite.server.url}/historia/?Nazwa=${encodeURIComponent(NAZWA)}`);
  assert.deepEqual(await page.locator(`#dzien-${dzis} .serie-wpisu li`).allInnerTexts(),
    ['60 kg × 8 rozgrzewka', '100 kg × 5', '100 kg × 4']);
  assert.equal(await page.locator(`#dzien-${dzis} .serie-wpisu li.rozgrzewka`).count(), 1);
  await kliknij(page, page.locator(`a[href="/dzien/?Data=${dzis}"]`).first());
  const [r, m, d] = dzis.split('-');
  assert.equal(await page.locator('h1').innerText(), `Trening z ${d}.${m}.${r}`);
  assert.deepEqual(await page.locator('.serie-dnia li.rozgrzewka .opis-serii').allInnerTexts(), ['60 kg × 8']);
  assert.equal(await page.locator('.wpis-dnia').innerText(), '5 × 100 kg × 2');
  assert.equal(await page.locator('.objetosc').innerText(), '900');
  await obejrzyj(page, 'serie-dzien');
  sprawdzCzysto(page);
  await context.close();
});
