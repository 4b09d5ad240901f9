// Weights with a decimal comma in a browser of either language: "62,5" is
// sent as 62.5 and stored as typed; − / + on the log step by the
// progression's increments.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, sql, q } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;

// A user with "Przysiad ze sztangą" in the plan (5 × 100 kg × 5) and a
// progression of +5 kg, repetitions not rising; a browser context in `locale`.
async function przygotuj(locale, prefix) {
  const user = await newUser(suite.server, prefix);
  sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
       SELECT id_cwiczenie, ${user.id}, 5, 100, 5 FROM cwiczenie WHERE nazwa=${q('Przysiad ze sztangą')} AND uzytkownik=1`);
  sql(`UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=0, co_ile_ciezar=0, co_ile_powtorzenie=0 WHERE id_uzytkownik=${user.id}`);
  const context = await suite.browser.newContext({ locale });
  const [name, value] = user.cookie.split('=');
  await context.addCookies([{ name, value, url: suite.server.url }]);
  return { user, context, page: await otworz(context, suite.server) };
}

// Submits with `locator` and returns the posted body's fields.
async function wyslij(page, locator) {
  const [zadanie] = await Promise.all([
    page.waitForRequest((r) => r.method() === 'POST'),
    kliknij(page, locator),
  ]);
  return Object.fromEntries(new URLSearchParams(zadanie.postData() || ''));
}

for (const locale of ['en-US', 'pl-PL']) {
  test(`a decimal comma in a ${locale} browser goes out as a dot everywhere a weight is asked`, { skip }, async () => {
    const { user, context, page } = await przygotuj(locale, `przecinek-${locale}`);
    assert.equal(await page.evaluate(() => navigator.language), locale);

    // The log.
    await page.goto(`${suite.server.url}/wypisz/`);
    const ciezar = page.getByLabel('Ciężar (kg)', { exact: true });
    // A text that is not a number is stopped by the field, with a reason
    // (checked before the save: a row done today offers no fields).
    await ciezar.fill('62,,5');
    assert.match(await ciezar.evaluate((i) => i.validationMessage), /Wpisz liczbę od 0 do 2000/);
    await ciezar.fill('2000,5');
    assert.equal(await ciezar.evaluate((i) => i.checkValidity()), false);

    await ciezar.fill('62,5');
    let pola = await wyslij(page, page.getByRole('button', { name: 'Zapisz dzisiejszy trening: Przysiad ze sztangą' }));
    assert.equal(pola.Ciezar, '62.5');
    assert.deepEqual(sql(`SELECT ciezar FROM trening_rzeczywisty WHERE id_uzytkownik=${user.id}`), [['62.5']]);
    assert.match(await page.locator('#o-ciezarze').innerText(), /tak, jak go wpiszesz, do setnych części kilograma/);

    // The planner.
    await page.goto(`${suite.server.url}/planer/`);
    await page.getByLabel('Ćwiczenie', { exact: true }).selectOption('Martwy ciąg');
    await page.getByLabel('Powtórzenia').fill('5');
    await page.getByLabel('Ciężar (kg)').fill('62,5');
    await page.getByLabel('Serie').fill('3');
    pola = await wyslij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
    assert.equal(pola.Ciezar, '62.5');
    assert.deepEqual(sql(`SELECT T.ciezar FROM trening_cel T JOIN cwiczenie C ON C.id_cwiczenie=T.id_cwiczenie
                          WHERE T.id_uzytkownik=${user.id} AND C.nazwa='Martwy ciąg'`), [['62.5']]);

    // The measurements.
    await page.goto(`${suite.server.url}/wymiary/`);
    await page.getByLabel('Talia (cm)').fill('84,6');
    await page.getByLabel('Biodra (cm)').fill('99');
    await page.getByLabel('Waga (kg)').fill('81,4');
    pola = await wyslij(page, page.getByRole('button', { name: 'Zapisz pomiar' }));
    assert.deepEqual([pola.talia, pola.biodra, pola.waga], ['84.6', '99', '81.4']);
    assert.deepEqual(sql(`SELECT nazwa, wymiar FROM wymiary WHERE id_uzytkownik=${user.id} ORDER BY nazwa`),
      [['biodra', '99'], ['talia', '84.6'], ['waga', '81.4']]);
    // The waist and hips page of its own, as without scripts.
    await page.goto(`${suite.server.url}/obwody/`);
    assert.equal(await page.locator('#talia tbody td').first().innerText(), await page.locator('#biodra tbody td').first().innerText());
    await obejrzyj(page, `63-obwody-${locale}`);
    sprawdzCzysto(page);
    await context.close();
  });
}

test('− / + on the log step by the progression: 5 kg and 1 repetition', { skip }, async () => {
  const { user, context, page } = await przygotuj('pl-PL', 'kroki');
  await page.goto(`${suite.server.url}/wypisz/`);
  const wiecej = page.getByRole('button', { name: 'Więcej ciężaru (+5 kg)' });
  await wiecej.click();
  await wiecej.click();
  assert.equal(await page.getByLabel('Ciężar (kg)', { exact: true }).inputValue(), '110');
  await page.getByRole('button', { name: 'Mniej ciężaru (−5 kg)' }).click();
  await page.getByRole('button', { name: 'Mniej powtórzeń (−1)' }).click();
  await page.getByRole('button', { name: 'Mniej powtórzeń (−1)' }).click();
  await page.getByRole('button', { name: 'Więcej powtórzeń (+1)' }).click();
  assert.equal(await page.getByLabel('Powtórzenia', { exact: true }).inputValue(), '4');
  // A comma value keeps its comma; nothing goes below 0.
  await page.getByLabel('Ciężar (kg)', { exact: true }).fill('2,5');
  await wiecej.click();
  assert.equal(await page.getByLabel('Ciężar (kg)', { exact: true }).inputValue(), '7,5');
  for (let i = 0; i < 3; i++) await page.getByRole('button', { name: 'Mniej ciężaru (−5 kg)' }).click();
  assert.equal(await page.getByLabel('Ciężar (kg)', { exact: true }).inputValue(), '0');
  await page.getByLabel('Ciężar (kg)', { exact: true }).fill('105');
  const pola = await wyslij(page, page.getByRole('button', { name: 'Zapisz dzisiejszy trening: Przysiad ze sztangą' }));
  assert.deepEqual([pola.Powtorzenia, pola.Ciezar], ['4', '105']);
  assert.deepEqual(sql(`SELECT powtorzenia, ciezar FROM trening_rzeczywisty WHERE id_uzytkownik=${user.id}`), [['4', '105']]);

  // Without a weight increment the step is 2.5 kg (on a row still to do today).
  sql(`UPDATE zmiany SET ciezar_dodaj=0 WHERE id_uzytkownik=${user.id}`);
  sql(`DELETE FROM trening_rzeczywisty WHERE id_uzytkownik=${user.id}`);
  await page.goto(`${suite.server.url}/wypisz/`);
  await page.getByRole('button', { name: 'Więcej ciężaru (+2,5 kg)' }).first().waitFor();
  sprawdzCzysto(page);
  await context.close();
});
