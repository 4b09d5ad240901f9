// The way in: the login page says when a password is wrong and when the
// user has logged out, a missing page is a Polish page with status 404, and
// the pages open to everybody show a visitor the way in instead of the
// member menu, and a logged-in user no invitation to register.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, nawigacja, widoczne, obejrzyj } from './strona.mjs';

let user;
const suite = browserSuite({
  prepare: async ({ server }) => {
    user = await newUser(server, 'wejscie');
  },
});
const { skip } = suite;

// The browser reports the 404 that a step asks for as a console error.
function oczekiwany404(page, sciezka) {
  const i = page.problemy.findIndex((p) => p.includes('status of 404') && p.includes(sciezka));
  assert.ok(i >= 0, `no 404 reported for ${sciezka}`);
  page.problemy.splice(i, 1);
}

const MENU = ['Start', 'Plan', 'Dziennik', 'Wyniki', 'Wszystkie ćwiczenia', 'Szukaj', 'Wymiary', 'Moje ćwiczenia', 'Eksport i import', 'Wyloguj'];
const GOSC = ['Zaloguj', 'Zarejestruj'];

test('a visitor: the start page shows the way in, no member menu', { skip }, async () => {
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/start/`);
  await page.waitForFunction(() => document.documentElement.dataset.stan === 'gosc');
  assert.deepEqual((await nawigacja(page)).linki, GOSC);
  assert.ok(await page.locator('main').getByRole('link', { name: 'Załóż konto' }).isVisible());
  assert.ok(await page.locator('main').getByRole('link', { name: 'Zaloguj się' }).first().isVisible());
  assert.equal(await page.getByRole('search').isVisible(), false);
  // The tiles describe the parts but lead nowhere that says "Brak dostępu".
  assert.deepEqual(await page.locator('main a').evaluateAll((as) => as.filter((a) => a.getClientRects().length > 0)
    .map((a) => a.getAttribute('href'))), ['/logowanie', '/rejestracja/']);
  assert.equal(await page.locator('.kafelki li').count(), 6);
  assert.deepEqual(await widoczne(page, '.konto'), []);
  await obejrzyj(page, '30-start-gosc');

  // A missing page: 404, Polish, in the layout, with the way back.
  const odp = await page.goto(`${suite.server.url}/nie-ma-takiej`);
  assert.equal(odp.status(), 404);
  assert.equal(await page.locator('main h1').innerText(), 'Nie ma takiej strony');
  await page.waitForFunction(() => document.documentElement.dataset.stan === 'gosc');
  assert.deepEqual((await nawigacja(page)).linki, GOSC);
  assert.ok(await page.locator('main').getByRole('link', { name: 'Zaloguj się' }).isVisible());
  await obejrzyj(page, '31-nie-ma-strony');
  oczekiwany404(page, '/nie-ma-takiej');
  await kliknij(page, page.locator('main').getByRole('link', { name: 'Strona startowa' }));
  assert.equal(await page.locator('main h1').innerText(), 'Sztanga');
  sprawdzCzysto(page);
  await context.close();
});

test('a wrong password says so; logging in and out says so too', { skip }, async () => {
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/logowanie`);
  assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'), []);
  await page.getByLabel('Login').fill(user.login);
  await page.getByLabel('Hasło').fill('to nie jest hasło');
  await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
  assert.equal(await page.locator('main h1').innerText(), 'Logowanie');
  const [blad] = await widoczne(page, '.komunikat');
  assert.match(blad, /^Nieprawidłowy login lub hasło\./);
  const y = (await page.getByRole('alert').boundingBox()).y;
  assert.ok(y < (await page.getByLabel('Login').boundingBox()).y, 'the message stands above the form');
  await obejrzyj(page, '32-logowanie-zle-haslo');

  // The right password from the same page: the start page, no message,
  // the member menu and no invitation to register.
  await page.getByLabel('Login').fill(user.login);
  await page.getByLabel('Hasło').fill(user.haslo);
  await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
  assert.equal(await page.locator('main h1').innerText(), 'Sztanga');
  await page.waitForFunction(() => document.documentElement.dataset.stan === 'zalogowany');
  assert.deepEqual(await widoczne(page, '.komunikat'), []);
  assert.deepEqual((await nawigacja(page)).linki, MENU);
  assert.equal(await page.getByRole('link', { name: /Zarejestruj|Załóż konto/ }).filter({ visible: true }).count(), 0);
  assert.deepEqual(await widoczne(page, '.konto'), [`Zalogowano jako ${user.login}. Twoje konto · Zmień hasło · Wyloguj się`]);
  assert.ok(await page.getByRole('link', { name: 'Zapisz dzisiejszy trening' }).isVisible());
  await obejrzyj(page, '33-start-zalogowany');

  // A missing page for a logged-in user offers no login (which would log out).
  await page.goto(`${suite.server.url}/wypisz-cos`);
  await page.waitForFunction(() => document.documentElement.dataset.stan === 'zalogowany');
  assert.deepEqual((await nawigacja(page)).linki, MENU);
  assert.equal(await page.locator('main').getByRole('link', { name: 'Zaloguj się' }).isVisible(), false);
  assert.ok(await page.locator('main').getByRole('link', { name: 'Dziennik' }).isVisible());
  oczekiwany404(page, '/wypisz-cos');

  await page.goto(`${suite.server.url}/wyniki/`);
  await kliknij(page, page.getByRole('navigation', { name: 'Menu główne' }).getByRole('link', { name: 'Wyloguj' }));
  assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'), ['Wylogowano. Do zobaczenia na następnym treningu.']);
  await obejrzyj(page, '34-wylogowano');
  await page.goto(`${suite.server.url}/wyniki/`);
  assert.equal(await page.locator('main h1').innerText(), 'Brak dostępu');
  sprawdzCzysto(page);
  await context.close();
});

test('deleting an own exercise says it leaves the plan and the results', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, await newUser(suite.server, 'usun'));
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/dodajcwiczenie/`);
  await page.getByLabel('Nazwa').fill('Moje wiosło');
  await kliknij(page, page.getByRole('button', { name: 'Dodaj ćwiczenie' }));
  const tak = page.potwierdz('Usunąć ćwiczenie „Moje wiosło”? Zniknie też z Twojego planu i z wyników', true);
  await kliknij(page, page.getByRole('button', { name: 'Usuń ćwiczenie Moje wiosło' }));
  assert.ok(tak.widziane);
  sprawdzCzysto(page);
  await context.close();
});
