// Gym tools of the log: the rest timer (started by a save, counted down
// across the page the save loads, ending with a vibration where allowed) and
// the plate calculator for a 20 kg bar.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor, sql, q } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, widoczne, obejrzyj } from './strona.mjs';

let user;
const suite = browserSuite({
  catalogue: true,
  prepare: async ({ server }) => {
    user = await newUser(server, 'silownia');
    for (const nazwa of ['Przysiad ze sztangą', 'Martwy ciąg']) {
      sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
           SELECT id_cwiczenie, ${user.id}, 5, 100, 5 FROM cwiczenie WHERE nazwa=${q(nazwa)} AND uzytkownik=1`);
    }
  },
});
const { skip } = suite;

test('the rest timer starts after a save, survives the page load and ends with a vibration', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  // Vibrations are recorded instead of felt.
  await context.addInitScript(() => {
    window.wibracje = [];
    navigator.vibrate = (wzor) => { window.wibracje.push(wzor); return true; };
  });
  const page = await otworz(context, suite.server);
  await page.clock.install();
  await page.goto(`${suite.server.url}/wypisz/`);
  const pasek = page.getByRole('timer', { name: 'Przerwa' });
  assert.equal(await pasek.isVisible(), false);
  // The shortest rest the choice offers; the clock is the test's.
  await page.getByLabel('Długość przerwy').selectOption('60');
  await kliknij(page, page.getByRole('button', { name: 'Zapisz dzisiejszy trening: Przysiad ze sztangą' }));
  await pasek.waitFor();
  assert.match(await pasek.innerText(), /Przerwa:\s*(1:00|0:59)/);
  await obejrzyj(page, '40-dziennik-przerwa');

  await page.clock.runFor(25000);
  assert.match(await pasek.innerText(), /0:(2\d|3[0-5])/);
  // Opening the log again keeps counting towards the same end.
  await page.goto(`${suite.server.url}/wypisz/`);
  await pasek.waitFor();
  assert.match(await pasek.innerText(), /0:(2\d|3[0-5])/);
  await page.locator('main h1').click();  // a tap: the page may vibrate now
  await page.clock.runFor(40000);
  assert.match(await pasek.innerText(), /Koniec przerwy/);
  assert.equal(await page.locator('main [role="status"]').last().textContent(), 'Koniec przerwy — czas na następną serię.');
  assert.deepEqual(await page.evaluate(() => window.wibracje), [[300, 150, 300]]);

  // The length is kept; a save refused by a message page starts nothing (the
  // row done today offers no fields: its form is sent as a page opened
  // before the first save would send it).
  await page.goto(`${suite.server.url}/wypisz/`);
  assert.equal(await page.getByLabel('Długość przerwy').inputValue(), '60');
  await Promise.all([page.waitForEvent('load'), page.locator('td.zapis form').first().evaluate((f) => f.requestSubmit())]);
  assert.match((await widoczne(page, '.komunikat'))[0], /już dziś zapisane/);
  assert.equal(await pasek.isVisible(), false);
  // And the button starts one at once; "Zakończ" stops it.
  await page.getByRole('button', { name: 'Zacznij przerwę teraz' }).click();
  assert.ok(await pasek.isVisible());
  await pasek.getByRole('button', { name: 'Zakończ' }).click();
  assert.equal(await pasek.isVisible(), false);
  sprawdzCzysto(page);
  await context.close();
});

test('the plate calculator: plates per side on a 20 kg bar', { skip }, async () => {
  // A row still to do today, so that its weight field is offered.
  sql(`DELETE FROM trening_rzeczywisty WHERE id_uzytkownik=${user.id}`);
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/wypisz/`);
  const pole = page.getByLabel('Ciężar sztangi (kg)');
  const wynik = page.locator('output.talerze-wynik');
  const cases = [
    // weight, plates on each side, what the text says
    ['20', '', /^Sam gryf, bez talerzy\.$/],
    ['60', '20', /^Na każdą stronę: 20 kg\.$/],
    ['62,5', '20 1.25', /^Na każdą stronę: 20 kg \+ 1,25 kg\.$/],
    ['62.5', '20 1.25', /1,25 kg/],
    ['100', '25 15', /^Na każdą stronę: 25 kg \+ 15 kg\.$/],
    ['142,5', '25 25 10 1.25', /^Na każdą stronę: 25 kg × 2 \+ 10 kg \+ 1,25 kg\.$/],
    ['300', '25 25 25 25 25 15', /25 kg × 5 \+ 15 kg/],
    ['27,5', '2.5 1.25', /2,5 kg \+ 1,25 kg/],
    ['61', '20', /Dokładnie 61 kg się nie da: to 60 kg, brakuje 0,5 kg na stronę\./],
    ['21', '', /Bez talerzy: sam gryf\. Dokładnie 21 kg się nie da/],
    ['15', null, /^To mniej niż sam gryf \(20 kg\)\.$/],
    ['abc', null, /^Wpisz ciężar/],
    ['', null, /^Wpisz ciężar/],
  ];
  for (const [ciezar, talerze, tekst] of cases) {
    await pole.fill(ciezar);
    assert.equal(await wynik.getAttribute('data-talerze'), talerze, ciezar);
    assert.match(await wynik.innerText(), tekst, ciezar);
  }
  // The weight of the exercise being filled in comes over.
  await page.getByLabel('Ciężar (kg)', { exact: true }).first().focus();
  assert.equal(await pole.inputValue(), '100');
  await page.getByLabel('Ciężar (kg)', { exact: true }).first().fill('82,5');
  assert.equal(await wynik.getAttribute('data-talerze'), '25 5 1.25');
  await obejrzyj(page, '41-dziennik-talerze');
  sprawdzCzysto(page);
  await context.close();
});
