// Finding exercises: by part of a name, whatever the case and the Polish
// letters, and by kind; results lead to the description.  An own exercise
// whose picture does not load shows no empty frame.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

let user;
const suite = browserSuite({
  catalogue: true,
  prepare: async ({ server }) => {
    user = await newUser(server, 'katalog');
  },
});
const { skip } = suite;

test('search by part of a name and browse by kind', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/start/`);
  await page.getByLabel('Szukaj ćwiczenia').fill('przysiad');
  await kliknij(page, page.getByRole('search').getByRole('button', { name: 'Szukaj' }));
  assert.equal(await page.locator('main h1').innerText(), 'Katalog ćwiczeń');
  const wyniki = () => page.locator('.znalezione li > a').allInnerTexts();
  assert.deepEqual(await wyniki(), ['Przysiad przedni', 'Przysiad ze sztangą']);
  await obejrzyj(page, '50-szukaj-przysiad');

  // Every result holds every word (case and Polish letters aside), and the
  // shared exercises that do are all there.
  const bez = (t) => t.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/ł/g, 'l');
  for (const [fraza, oczekiwane] of [['SZTANGĄ przysiad', ['Przysiad ze sztangą']],
    ['wioslowanie', ['Wiosłowanie hantlem jednorącz', 'Wiosłowanie sztangą w opadzie tułowia']], ['nie ma takiego', []]]) {
    await page.getByLabel('Fragment nazwy').fill(fraza);
    await kliknij(page, page.getByRole('button', { name: 'Szukaj', exact: true }));
    const w = await wyniki();
    for (const o of oczekiwane) assert.ok(w.includes(o), `${fraza}: ${o} missing from ${w}`);
    for (const n of w) assert.ok(bez(fraza).split(' ').every((s) => bez(n).includes(s)), `${fraza}: ${n}`);
    if (oczekiwane.length === 0) assert.deepEqual(w, []);
  }
  assert.match(await page.locator('.znalezione').innerText(), /Nic nie znaleziono/);

  // Browse by kind; the chosen kind is marked, the phrase narrows it.
  await kliknij(page, page.getByRole('navigation', { name: 'Partie mięśni' }).getByRole('link', { name: /^brzuch/ }));
  assert.equal((await page.locator('.rodzaje [aria-current="page"]').textContent()).replace(/\s+/g, ' '), 'brzuch (7)');
  assert.equal((await wyniki()).length, 7);
  await page.getByLabel('Fragment nazwy').fill('deska');
  await kliknij(page, page.getByRole('button', { name: 'Szukaj', exact: true }));
  assert.deepEqual(await wyniki(), ['Deska', 'Deska bokiem']);
  await obejrzyj(page, '51-szukaj-brzuch');

  await kliknij(page, page.getByRole('link', { name: 'Deska bokiem' }));
  assert.equal(await page.locator('article h2').innerText(), 'Deska bokiem');
  sprawdzCzysto(page);
  await context.close();
});

test('an own exercise with a broken picture shows no empty frame', { skip }, async () => {
  const nazwa = `Moje z obrazkiem ${user.id}`;
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/dodajcwiczenie/`);
  await page.getByLabel('Nazwa').fill(nazwa);
  await page.getByLabel('Partia mięśni').fill('nogi');
  await page.getByLabel('Opis').fill('Opis ćwiczenia.');
  await page.getByLabel('Adres ilustracji').fill('/static/nie-ma-obrazka.png');
  await kliknij(page, page.getByRole('button', { name: 'Dodaj ćwiczenie' }));
  await page.goto(`${suite.server.url}/szukaj/?Fraza=${encodeURIComponent(`z obrazkiem ${user.id}`)}`);
  assert.match(await page.locator('.znalezione li').innerText(), /Moje z obrazkiem \d+\s+nogi · własne/);
  await kliknij(page, page.getByRole('link', { name: nazwa }));
  await page.waitForFunction(() => !document.querySelector('article img'));
  const opis = await page.locator('article .opis').boundingBox();
  const artykul = await page.locator('article').boundingBox();
  assert.ok(opis.x - artykul.x < 40, 'the description takes the place of the picture');
  await obejrzyj(page, '52-opis-bez-obrazka');
  // The browser reports the missing picture itself.
  for (let i = page.problemy.length - 1; i >= 0; i--) {
    if (page.problemy[i].includes('status of 404')) page.problemy.splice(i, 1);
  }
  sprawdzCzysto(page);
  await context.close();
});
