// Changing the password in one browser ends the session of another browser
// of the same account; this browser stays logged in, the new password works.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, login, contextFor, sql, q } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

const suite = browserSuite();
const { skip } = suite;

test('a password change ends the other browser\'s session', { skip }, async () => {
  const user = await newUser(suite.server, 'haslo');
  const przed = sql(`SELECT haslo FROM uzytkownicy WHERE login=${q(user.login)}`)[0][0];
  const laptop = await contextFor(suite.browser, suite.server, user);
  const telefon = await contextFor(suite.browser, suite.server, { cookie: await login(suite.server, user.login, user.haslo) });
  const page = await otworz(laptop, suite.server);
  const druga = await otworz(telefon, suite.server);
  await druga.goto(`${suite.server.url}/wyniki/`);
  assert.equal(await druga.locator('main h1').innerText(), 'Wyniki treningów');

  await page.goto(`${suite.server.url}/konto/`);
  assert.match(await page.locator('main').innerText(), new RegExp(`Zalogowano jako ${user.login}\\.`));
  await obejrzyj(page, '62-konto');
  await kliknij(page, page.locator('main').getByRole('link', { name: 'Zmień hasło' }));
  assert.equal(await page.locator('main h1').innerText(), 'Zmiana hasła');
  await obejrzyj(page, '60-zmiana-hasla');

  // Twice different: refused, nothing stored.
  await page.getByLabel('Obecne hasło').fill(user.haslo);
  await page.getByLabel('Nowe hasło', { exact: true }).fill('nowe-haslo-1');
  await page.getByLabel('Powtórz nowe hasło').fill('nowe-haslo-2');
  await kliknij(page, page.getByRole('button', { name: 'Zmień hasło' }));
  assert.match(await page.getByRole('alert').innerText(), /różnią/);
  assert.equal(sql(`SELECT haslo FROM uzytkownicy WHERE login=${q(user.login)}`)[0][0], przed);

  await page.getByLabel('Obecne hasło').fill(user.haslo);
  await page.getByLabel('Nowe hasło', { exact: true }).fill('nowe-haslo-1');
  await page.getByLabel('Powtórz nowe hasło').fill('nowe-haslo-1');
  await kliknij(page, page.getByRole('button', { name: 'Zmień hasło' }));
  assert.match(await page.getByRole('status').innerText(), /^Hasło zmienione\. Inne sesje tego konta zostały zakończone \(1\)/);
  await obejrzyj(page, '61-haslo-zmienione');
  assert.match(sql(`SELECT haslo FROM uzytkownicy WHERE login=${q(user.login)}`)[0][0], /^\$argon2id\$/);

  // The phone is out, the laptop still in.
  await druga.goto(`${suite.server.url}/wyniki/`);
  assert.equal(await druga.locator('main h1').innerText(), 'Brak dostępu');
  await page.goto(`${suite.server.url}/wyniki/`);
  assert.equal(await page.locator('main h1').innerText(), 'Wyniki treningów');

  // The phone logs in with the new password only.
  await druga.goto(`${suite.server.url}/logowanie`);
  await druga.getByLabel('Login').fill(user.login);
  await druga.getByLabel('Hasło').fill(user.haslo);
  await kliknij(druga, druga.getByRole('button', { name: 'Zaloguj się' }));
  assert.match(await druga.getByRole('alert').innerText(), /Nieprawidłowy login lub hasło/);
  await druga.getByLabel('Login').fill(user.login);
  await druga.getByLabel('Hasło').fill('nowe-haslo-1');
  await kliknij(druga, druga.getByRole('button', { name: 'Zaloguj się' }));
  assert.equal(await druga.locator('main h1').innerText(), 'Sztanga');
  sprawdzCzysto(page);
  sprawdzCzysto(druga);
  await laptop.close();
  await telefon.close();
});
