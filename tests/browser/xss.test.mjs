// Script entered through the forms never runs: an exercise name, a
// description and picture addresses built to break out of their places, and
// a login of the same kind, travel through every page that shows them.  A
// dialog other than the expected confirmation fails the test (strona.mjs),
// and no injected element or handler attribute may exist in the DOM.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij } from './strona.mjs';

const suite = browserSuite();
const { skip } = suite;

const LOGIN = `<img src=x onerror=alert('login')>"'${Date.now().toString(36)}`;
const NAZWA1 = `<script>alert('nazwa')</script><img src=x onerror=alert('nazwa2')>"'&amp;`;
const NAZWA2 = `"><svg onload=alert('nazwa3')></svg><a href="javascript:alert('nazwa4')">x</a>`;
const OPIS = `</p><img src=x onerror=alert('opis')><script>alert('opis2')</script>\n<b onmouseover=alert('opis3')>b</b>`;
// Rows come in the database's order.
const posortowane = (a) => [...a].sort();
const PRZYKLADY = [
  { nazwa: NAZWA1, zdjecie: "javascript:alert('zdjecie')" },
  { nazwa: NAZWA2, zdjecie: `x" onerror="alert('zdjecie2')` },
];

// Nothing the payloads could have created: no inline script, no handler
// attribute, no element the payloads name, no javascript: link.
async function nicWstrzyknietego(page, gdzie) {
  const znalezione = await page.evaluate(() => {
    const out = [];
    for (const el of document.querySelectorAll('*')) {
      if (el.tagName === 'SCRIPT' && !el.src) out.push('inline script');
      if (el.tagName === 'svg' || el.tagName === 'B') out.push(el.tagName);
      if (el.tagName === 'IMG' && el.getAttribute('src') === 'x') out.push('img src=x');
      for (const a of el.attributes) {
        if (a.name.startsWith('on')) out.push(`${el.tagName} ${a.name}`);
        if (/^\s*javascript:/i.test(a.value)) out.push(`${el.tagName} ${a.name}=${a.value}`);
      }
    }
    return out;
  });
  assert.deepEqual(znalezione, [], gdzie);
}

test('payloads typed into the forms are shown as text and never run', { skip }, async (t) => {
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  const odwiedz = async (sciezka) => {
    await page.goto(`${suite.server.url}${sciezka}`);
    await nicWstrzyknietego(page, sciezka);
  };

  await t.test('a login made of markup', async () => {
    await odwiedz('/rejestracja/');
    await page.getByLabel('Login').fill(LOGIN);
    await page.getByLabel('Hasło').fill('haslo');
    await kliknij(page, page.getByRole('button', { name: 'Załóż konto' }));
    await nicWstrzyknietego(page, 'after registration');
    await page.getByLabel('Login').fill(LOGIN);
    await page.getByLabel('Hasło').fill('haslo');
    await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
    assert.equal(await page.locator('main h1').innerText(), 'Sztanga');
    await nicWstrzyknietego(page, 'start page');
  });

  await t.test('own exercises with markup in every field', async () => {
    await odwiedz('/dodajcwiczenie/');
    for (const p of PRZYKLADY) {
      await page.getByLabel('Nazwa', { exact: true }).fill(p.nazwa);
      await page.getByLabel('Partia mięśni').fill(`<i>${p.nazwa}</i>`);
      await page.getByLabel('Opis', { exact: true }).fill(OPIS);
      await page.getByLabel('Adres ilustracji').fill(p.zdjecie);
      await kliknij(page, page.getByRole('button', { name: 'Dodaj ćwiczenie' }));
      await nicWstrzyknietego(page, `own exercises after adding ${p.nazwa}`);
    }
    assert.deepEqual(posortowane(await page.locator('.wlasne li > a').allInnerTexts()), posortowane(PRZYKLADY.map((p) => p.nazwa)));
  });

  await t.test('the planner, the log and the results show the names as text', async () => {
    await odwiedz('/planer/');
    await page.locator('#co_ile_ciezar').fill('1');
    await page.locator('#ciezar_dodaj').fill('1');
    await page.locator('#co_ile_powtorzenie').fill('0');
    await page.locator('#powtorzenie_dodaj').fill('0');
    await page.getByLabel('Rodzaj treningu', { exact: true }).fill('<b>FBW</b>');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz ustawienia' }));
    for (const p of PRZYKLADY) {
      await page.getByLabel('Ćwiczenie', { exact: true }).selectOption(p.nazwa);
      await page.getByLabel('Powtórzenia').fill('5');
      await page.getByLabel('Ciężar (kg)').fill('50');
      await page.getByLabel('Serie').fill('3');
      await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
      await nicWstrzyknietego(page, `planner after adding ${p.nazwa}`);
    }
    assert.ok(await page.locator('.katalog').getByRole('link', { name: NAZWA2, exact: true }).isVisible());

    await odwiedz('/wypisz/');
    assert.equal(await page.locator('section.plan h2').innerText(), 'Trening <b>FBW</b>');
    assert.deepEqual(posortowane(await page.getByRole('rowheader').allInnerTexts()), posortowane(PRZYKLADY.map((p) => p.nazwa)));
    await kliknij(page, page.getByRole('button', { name: `Zapisz dzisiejszy trening: ${NAZWA1}` }));
    await nicWstrzyknietego(page, 'log after recording');

    await odwiedz('/wyniki/');
    const naglowki = await page.locator('section.wyniki h2').allInnerTexts();
    assert.deepEqual(posortowane(naglowki.map((h) => h.replace(/^\d+\. /, ''))), posortowane(PRZYKLADY.map((p) => p.nazwa)));
  });

  await t.test('the description pages show the text, and the picture addresses go nowhere', async () => {
    for (const p of PRZYKLADY) {
      await odwiedz(`/cwiczenie/?Nazwa=${encodeURIComponent(p.nazwa)}`);
      assert.equal(await page.locator('article h2').innerText(), p.nazwa);
      assert.equal(await page.locator('article .rodzaj strong').innerText(), `<i>${p.nazwa}</i>`);
      assert.equal(await page.locator('article .opis').innerText(), OPIS);
      // As served: a picture that does not load is removed from the page.
      const src = await page.evaluate(async () => {
        const html = await (await fetch(location.href)).text();
        return new DOMParser().parseFromString(html, 'text/html').querySelector('article img').getAttribute('src');
      });
      assert.ok(!/^\s*javascript:/i.test(src) && !src.includes('"'), src);
    }
  });

  await t.test('deleting asks with the name as text', async () => {
    await odwiedz('/dodajcwiczenie/');
    for (const p of PRZYKLADY) {
      const tak = page.potwierdz(`Usunąć ćwiczenie „${p.nazwa}”?`, true);
      await kliknij(page, page.getByRole('button', { name: `Usuń ćwiczenie ${p.nazwa}` }));
      assert.ok(tak.widziane, p.nazwa);
      await nicWstrzyknietego(page, `after deleting ${p.nazwa}`);
    }
  });

  await t.test('no dialog opened, nothing left the server, no error', () => sprawdzCzysto(page));
  await context.close();
});
