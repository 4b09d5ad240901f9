// The installed app without a network: the browser's install criteria, saves
// kept offline and sent once each with their day, a session that expires in
// the middle of a workout, and the pages the service worker keeps belonging
// to one user only.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import path from 'node:path';

import { browserSuite, newUser, login, sql, q, repo } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

const suite = browserSuite();
const { skip } = suite;

function dzien(przesuniecie = 0) {
  const d = new Date();
  d.setDate(d.getDate() + przesuniecie);
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
}

// A user with two own exercises in the plan: "Wyciskanie" 8 × 60 × 3 and
// "Wiosłowanie" 10 × 50 × 3.
async function lifter(prefix) {
  const user = await newUser(suite.server, prefix);
  for (const [nazwa, p, c] of [['Wyciskanie', 8, 60], ['Wiosłowanie', 10, 50]]) {
    sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES (${q(nazwa)}, '', 'klatka', '', ${user.id});
         INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
           VALUES (LAST_INSERT_ID(), ${user.id}, ${p}, ${c}, 3)`);
  }
  return user;
}

function dziennik(user) {
  return sql(`SELECT c.nazwa, r.powtorzenia, r.ciezar, r.serie, r.data_t FROM trening_rzeczywisty r
              JOIN cwiczenie c ON c.id_cwiczenie = r.id_cwiczenia WHERE r.id_uzytkownik = ${user.id}
              ORDER BY r.data_t, c.nazwa`);
}

async function czekajNa(warunek, ms = 10000) {
  for (const koniec = Date.now() + ms; !warunek();) {
    assert.ok(Date.now() < koniec, `not met in ${ms} ms: ${warunek}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function kontekst(user) {
  const context = await suite.browser.newContext();
  if (user) {
    const [name, value] = user.cookie.split('=');
    await context.addCookies([{ name, value, url: suite.server.url }]);
  }
  return context;
}

// Opens `path` once the worker controls the page, so that the visit is kept.
async function przezPracownika(page, path) {
  await page.goto(`${suite.server.url}${path}`);
  await page.evaluate(() => navigator.serviceWorker.ready);
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) await page.reload();
  await page.goto(`${suite.server.url}${path}`);
}

// What the worker keeps of pages: the paths of its page cache.
async function zachowane(page) {
  return page.evaluate(async () => {
    const c = await caches.open('sztanga-strony');
    return (await c.keys()).map((r) => new URL(r.url).pathname + new URL(r.url).search).sort();
  });
}

function wiersz(page, nazwa) {
  return page.locator('table.dziennik tbody tr').filter({ has: page.locator(`input[name="Nazwa"][value="${nazwa}"]`) });
}

async function wpisz(page, nazwa, [p, c, s]) {
  const w = wiersz(page, nazwa);
  await w.getByLabel('Powtórzenia', { exact: true }).fill(String(p));
  await w.getByLabel('Ciężar (kg)', { exact: true }).fill(String(c));
  await w.getByLabel('Serie', { exact: true }).fill(String(s));
  return w;
}

// Without a network the browser reports the page's own failed fetches
// (the log's marks of today) as console errors: those alone are expected.
function bezBledowSieci(page) {
  page.problemy.splice(0, page.problemy.length,
    ...page.problemy.filter((p) => !/ERR_INTERNET_DISCONNECTED|Failed to fetch/.test(p)));
}

// The one user without a plan, shared by two tests (a server takes five
// registrations an hour from one address).
let druga = null;
async function drugaOsoba() {
  if (!druga) druga = await newUser(suite.server, 'druga');
  return druga;
}

// Her own exercise, in her plan (5 × 70 × 3).
let jejPlan = false;
async function drugaZPlanem() {
  const user = await drugaOsoba();
  if (!jejPlan) {
    sql(`INSERT IGNORE INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('Przysiad bułgarski', '', 'nogi', '', ${user.id});
         INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
           SELECT id_cwiczenie, ${user.id}, 5, 70, 3 FROM cwiczenie WHERE nazwa = 'Przysiad bułgarski' AND uzytkownik = ${user.id}`);
    jejPlan = true;
  }
  return user;
}

test('the browser finds the manifest and the service worker: the app can be installed', { skip }, async () => {
  const context = await kontekst(await drugaOsoba());
  const page = await otworz(context, suite.server);
  await przezPracownika(page, '/wypisz/');
  const cdp = await context.newCDPSession(page);
  // A test's browser context is a private window, where nothing installs;
  // every other criterion holds.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);
  const { url, errors } = await cdp.send('Page.getAppManifest');
  assert.equal(url, `${suite.server.url}/static/sztanga.webmanifest`);
  assert.deepEqual(errors, []);
  const manifest = await (await fetch(url)).json();
  assert.equal(manifest.start_url, '/start/');
  assert.equal(manifest.display, 'standalone');
  assert.match(manifest.name, /^Sztanga/);
  for (const i of manifest.icons.filter((x) => x.type === 'image/png')) {
    const odp = await fetch(`${suite.server.url}${i.src}`);
    assert.equal(odp.headers.get('content-type'), 'image/png', i.src);
    const b = Buffer.from(await odp.arrayBuffer());
    assert.equal(`${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`, i.sizes, i.src);
  }
  assert.deepEqual(context.serviceWorkers().map((w) => new URL(w.url()).pathname), ['/pracownik.js']);

  // Launched as the installed app, it opens on the log; a click on "Start"
  // inside it still shows the start page.
  await page.waitForFunction(() => localStorage.getItem('sztanga-login'));
  // (This Chromium does not emulate display-mode: the page is told so.)
  await context.addInitScript(() => {
    const zwykle = window.matchMedia.bind(window);
    window.matchMedia = (q) => (q === '(display-mode: standalone)' ? { matches: true, media: q } : zwykle(q));
  });
  await page.goto(`${suite.server.url}/start/`);
  await page.waitForURL(`${suite.server.url}/wypisz/`);
  await kliknij(page, page.locator('nav').getByRole('link', { name: 'Start' }));
  assert.equal(new URL(page.url()).pathname, '/start/');
  sprawdzCzysto(page);
  await context.close();
});

test('offline: three saves wait, survive a reload, and are recorded once each with their day', { skip }, async () => {
  const user = await lifter('offline');
  const context = await kontekst(user);
  const page = await otworz(context, suite.server);
  await przezPracownika(page, '/wypisz/');
  await page.waitForFunction(() => localStorage.getItem('sztanga-login'));

  await context.setOffline(true);
  await (await wpisz(page, 'Wyciskanie', [8, 62.5, 3])).getByRole('button', { name: 'Zapisz dzisiejszy trening: Wyciskanie' }).click();
  await (await wpisz(page, 'Wiosłowanie', [10, 52, 4])).getByRole('button', { name: 'Zapisz dzisiejszy trening: Wiosłowanie' }).click();
  const w = await wpisz(page, 'Wyciskanie', [6, 65, 2]);
  await w.locator('summary', { hasText: 'Inny dzień' }).click();
  await w.getByLabel('Dzień').fill(dzien(-1));
  await w.getByRole('button', { name: 'Zapisz z wybranym dniem: Wyciskanie' }).click();
  await page.waitForFunction(() => document.querySelectorAll('#czekajace li[data-stan="czeka"]').length === 3);
  assert.match(await page.locator('#czekajace').innerText(), /Wyciskanie: 6 × 65 kg × 2, \d\d\.\d\d\.\d{4} — czeka na sieć/);

  // Reloaded without a network: the log as last seen, and the three still waiting.
  await page.reload();
  assert.match(await page.locator('#bez-sieci').innerText(), /^Bez sieci — dane z \d\d:\d\d$/);
  assert.equal(await page.locator('main h1').innerText(), 'Dziennik treningowy');
  await page.waitForFunction(() => document.querySelectorAll('#czekajace li').length === 3);
  await obejrzyj(page, '90-bez-sieci');
  assert.deepEqual(dziennik(user), []);

  await context.setOffline(false);
  await page.waitForFunction(() => /Wysłano zapisy: 3/.test(document.querySelector('#czekajace')?.textContent || ''));
  assert.deepEqual(dziennik(user), [
    ['Wyciskanie', '6', '65', '2', dzien(-1)],
    ['Wiosłowanie', '10', '52', '4', dzien(0)],
    ['Wyciskanie', '8', '62.5', '3', dzien(0)],
  ].sort((a, b) => (a[4] + a[0]).localeCompare(b[4] + b[0])));
  assert.equal(sql(`SELECT COUNT(*) FROM klucze_zapisow WHERE id_uzytkownik = ${user.id}`)[0][0], '3');
  // Nothing is left to send again.
  await page.reload();
  await page.waitForLoadState('networkidle');
  assert.equal(await page.locator('#czekajace li').count(), 0);
  assert.equal(dziennik(user).length, 3);
  bezBledowSieci(page);
  sprawdzCzysto(page);
  await context.close();
});

test('offline sets of a past day wait on the day page and are recorded once, for that day', { skip }, async () => {
  // Ola of the other tests, with an exercise of her own.
  const user = await drugaZPlanem();
  const context = await kontekst(user);
  const page = await otworz(context, suite.server);
  const wczoraj = dzien(-1);
  // A set of that day already, so that the day page offers the exercise.
  await fetch(`${suite.server.url}/seria/dodaj`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded', Cookie: user.cookie },
    body: new URLSearchParams({ Nazwa: 'Przysiad bułgarski', Data: wczoraj, Ciezar: '50', Powtorzenia: '10' }).toString(),
  });
  await przezPracownika(page, `/dzien/?Data=${wczoraj}`);
  await page.waitForFunction(() => localStorage.getItem('sztanga-login'));
  await context.setOffline(true);
  const sekcja = page.locator('section.cwiczenie-dnia[data-nazwa="Przysiad bułgarski"]');
  for (const [c, p] of [['60', '8'], ['62,5', '6']]) {
    await sekcja.locator('summary', { hasText: 'Dodaj serię' }).evaluate((s) => { s.parentElement.open = true; });
    const f = sekcja.locator('form[action="/seria/dodaj"]');
    await f.getByLabel('Ciężar (kg)').fill(c);
    await f.getByLabel('Powtórzenia').fill(p);
    await f.getByRole('button', { name: 'Dodaj serię' }).click();
  }
  await page.waitForFunction(() => document.querySelectorAll('#czekajace li[data-stan="czeka"]').length === 2);
  assert.match(await page.locator('#czekajace').innerText(), /Przysiad bułgarski: seria 62,5 kg × 6, \d\d\.\d\d\.\d{4} — czeka na sieć/);
  await page.reload();
  assert.match(await page.locator('#bez-sieci').innerText(), /^Bez sieci — dane z /);
  await context.setOffline(false);
  await page.waitForFunction(() => /Wysłano zapisy: 2/.test(document.querySelector('#czekajace')?.textContent || ''));
  const serie = () => sql(`SELECT data_t, kolejnosc, ciezar, powtorzenia FROM serie WHERE id_uzytkownik = ${user.id} ORDER BY kolejnosc`);
  assert.deepEqual(serie(), [[wczoraj, '1', '50', '10'], [wczoraj, '2', '60', '8'], [wczoraj, '3', '62.5', '6']]);
  await page.reload();
  await page.waitForLoadState('networkidle');
  assert.equal(serie().length, 3);
  bezBledowSieci(page);
  sprawdzCzysto(page);
  await context.close();
});

test('a session that expires mid-workout: the save waits, a login in place sends it and restores the page', { skip }, async () => {
  const user = await lifter('sesja');
  const context = await kontekst(user);
  const page = await otworz(context, suite.server);
  await przezPracownika(page, '/wypisz/');
  await page.waitForFunction(() => localStorage.getItem('sztanga-login'));
  // The session is gone: another value in the cookie, as after two hours.
  await context.addCookies([{ name: 'logowanie', value: 'f'.repeat(64), url: suite.server.url }]);

  await wpisz(page, 'Wiosłowanie', [12, 55, 3]);
  const w = await wpisz(page, 'Wyciskanie', [7, 70, 3]);
  await kliknij(page, w.getByRole('button', { name: 'Zapisz dzisiejszy trening: Wyciskanie' }));
  assert.equal(await page.locator('main h1').innerText(), 'Brak dostępu');
  const form = page.locator('form.logowanie-w-miejscu');
  await form.waitFor();
  assert.match(await page.locator('#czekajace').innerText(), /Wyciskanie: 7 × 70 kg × 3, .* — czeka na zalogowanie/);
  assert.equal(await form.getByLabel('Login').inputValue(), user.login);
  await obejrzyj(page, '91-sesja-wygasla');
  assert.deepEqual(dziennik(user), []);

  // A wrong password says so and keeps everything.
  await form.getByLabel('Hasło').fill('zle-haslo');
  await form.getByRole('button', { name: 'Zaloguj i wyślij' }).click();
  await page.getByRole('alert').filter({ hasText: 'Nieprawidłowy login lub hasło' }).waitFor();

  await form.getByLabel('Hasło').fill(user.haslo);
  await Promise.all([page.waitForURL(`${suite.server.url}/wypisz/`), form.getByRole('button', { name: 'Zaloguj i wyślij' }).click()]);
  await page.waitForLoadState('load');
  assert.equal(await page.locator('main h1').innerText(), 'Dziennik treningowy');
  assert.deepEqual(dziennik(user), [['Wyciskanie', '7', '70', '3', dzien(0)]]);
  // What was typed in the other row is there again.
  const drugi = wiersz(page, 'Wiosłowanie');
  await page.waitForFunction(() => document.querySelector('input[name="Nazwa"][value="Wiosłowanie"]')
    ?.form.querySelector('input[name="Powtorzenia"]').value === '12');
  assert.equal(await drugi.getByLabel('Ciężar (kg)', { exact: true }).inputValue(), '55');
  assert.equal(await page.locator('#czekajace li').count(), 0);
  sprawdzCzysto(page);
  await context.close();
});

test('the worker keeps the log, plan and history of the user only, and a logout clears them', { skip }, async () => {
  const user = await lifter('wylogowanie');
  const context = await kontekst(user);
  const page = await otworz(context, suite.server);
  await przezPracownika(page, '/wypisz/');
  for (const p of ['/planer/', '/historia/?Nazwa=Wyciskanie', '/import/', '/wyniki/', '/konto/']) {
    await page.goto(`${suite.server.url}${p}`);
  }
  await page.waitForFunction(async () => (await (await caches.open('sztanga-strony')).keys()).length === 3);
  assert.deepEqual(await zachowane(page), ['/historia/?Nazwa=Wyciskanie', '/planer/', '/wypisz/']);

  await page.goto(`${suite.server.url}/konto/`);
  await kliknij(page, page.locator('main').getByRole('link', { name: 'Wyloguj się' }));
  assert.deepEqual(await zachowane(page), []);
  await context.setOffline(true);
  for (const p of ['/wypisz/', '/planer/', '/historia/?Nazwa=Wyciskanie']) {
    await page.goto(`${suite.server.url}${p}`);
    assert.equal(await page.locator('main h1').innerText(), 'Bez sieci', p);
    assert.doesNotMatch(await page.locator('body').innerText(), /Wyciskanie|Wiosłowanie/, p);
  }
  bezBledowSieci(page);
  sprawdzCzysto(page);
  await context.close();
});

test('another user on the same browser sees nothing of the first: pages nor waiting saves', { skip }, async () => {
  const ala = await lifter('pierwsza');
  const ola = await drugaOsoba();
  const context = await kontekst(null);
  let wyslane = 0;
  for (const [sposob, nazwa, wejdz] of [
    ['the login form', 'Wyciskanie', async (page) => {
      await page.goto(`${suite.server.url}/logowanie`);
      await page.getByLabel('Login').fill(ola.login);
      await page.getByLabel('Hasło').fill(ola.haslo);
      await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
    }],
    ['her session\'s cookie put in place of Ala\'s', 'Wiosłowanie', async () => {
      const [name, value] = (await login(suite.server, ola.login, ola.haslo)).split('=');
      await context.addCookies([{ name, value, url: suite.server.url }]);
    }],
  ]) {
    // Ala's pages kept, and a save of hers waiting when the browser closes.
    const [name, value] = (await login(suite.server, ala.login, ala.haslo)).split('=');
    await context.addCookies([{ name, value, url: suite.server.url }]);
    let page = await otworz(context, suite.server);
    await przezPracownika(page, '/wypisz/');
    await page.waitForFunction((l) => localStorage.getItem('sztanga-login') === l, ala.login);
    for (const p of ['/planer/', '/historia/?Nazwa=Wyciskanie', '/wypisz/']) await page.goto(`${suite.server.url}${p}`);
    // The save left waiting the time before has gone by now.
    await czekajNa(() => dziennik(ala).length === wyslane);
    await page.waitForFunction(() => !document.querySelector('#czekajace li'), null, { timeout: 5000 }).catch(async (e) => {
      throw new Error(`${sposob}: ${await page.locator('#czekajace').innerText()} ${JSON.stringify(dziennik(ala))} ${e}`);
    });
    wyslane++;
    await context.setOffline(true);
    await (await wpisz(page, nazwa, [5, 80, 5])).getByRole('button', { name: `Zapisz dzisiejszy trening: ${nazwa}` }).click();
    await page.locator('#czekajace li').waitFor();
    bezBledowSieci(page);
    sprawdzCzysto(page);
    await page.close();
    await context.setOffline(false);

    page = await otworz(context, suite.server);
    await wejdz(page);
    await page.goto(`${suite.server.url}/wypisz/`);
    await page.waitForFunction((l) => localStorage.getItem('sztanga-login') === l, ola.login);
    await page.waitForLoadState('networkidle');
    assert.equal(await page.locator('#czekajace li').count(), 0, sposob);
    assert.doesNotMatch(await page.locator('main').innerText(), /Wyciskanie|Wiosłowanie/, sposob);
    await context.setOffline(true);
    for (const p of ['/wypisz/', '/planer/', '/historia/?Nazwa=Wyciskanie']) {
      await page.goto(`${suite.server.url}${p}`);
      assert.doesNotMatch(await page.locator('body').innerText(), /Wyciskanie|Wiosłowanie/, `${sposob} ${p}`);
    }
    await context.setOffline(false);
    bezBledowSieci(page);
    sprawdzCzysto(page);
    await page.close();
  }
  // The first waiting save went when Ala came back the second time.
  assert.deepEqual(dziennik(ala), [['Wyciskanie', '5', '80', '5', dzien(0)]]);
  assert.deepEqual(dziennik(ola).filter((r) => r[0] !== 'Przysiad bułgarski'), []);

  // Ala logs in again: her save waiting since goes as hers.
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/logowanie`);
  await page.getByLabel('Login').fill(ala.login);
  await page.getByLabel('Hasło').fill(ala.haslo);
  await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
  await page.waitForFunction(() => /Wysłano 1 zapis/.test(document.querySelector('#czekajace')?.textContent || ''));
  assert.deepEqual(dziennik(ala).map((r) => r[0]).sort(), ['Wiosłowanie', 'Wyciskanie']);
  assert.deepEqual(dziennik(ola).filter((r) => r[0] !== 'Przysiad bułgarski'), []);
  sprawdzCzysto(page);
  await context.close();
});

test('a save clicked before the queue\'s script has come is kept too', { skip }, async () => {
  const user = await drugaZPlanem();
  const context = await suite.browser.newContext({ serviceWorkers: 'block' });
  const [name, value] = user.cookie.split('=');
  await context.addCookies([{ name, value, url: suite.server.url }]);
  let pusc;
  const puszczony = new Promise((r) => { pusc = r; });
  await context.route('**/static/kolejka.js', async (route) => {
    await puszczony;
    await route.fulfill({ path: path.join(repo, 'static/kolejka.js'), contentType: 'text/javascript; charset=utf-8' });
  });
  const page = await otworz(context, suite.server);
  // The page's load waits for the held script: its content is enough.
  await page.goto(`${suite.server.url}/wypisz/`, { waitUntil: 'domcontentloaded' });
  await context.setOffline(true);
  await (await wpisz(page, 'Przysiad bułgarski', [4, 75, 2])).getByRole('button', { name: 'Zapisz dzisiejszy trening: Przysiad bułgarski' }).click();
  await page.waitForTimeout(300);
  assert.equal(new URL(page.url()).pathname, '/wypisz/');
  pusc();
  await page.waitForFunction(() => document.querySelectorAll('#czekajace li[data-stan="czeka"]').length === 1);
  assert.match(await page.locator('#czekajace').innerText(), /Przysiad bułgarski: 4 × 75 kg × 2/);
  await page.locator('#czekajace').getByRole('button', { name: /^Odrzuć zapis: Przysiad bułgarski/ }).click();
  await page.waitForFunction(() => !document.querySelector('#czekajace li'));
  bezBledowSieci(page);
  sprawdzCzysto(page);
  await context.close();
});

test('without scripts a save on the log goes as it always did: no worker, nothing kept', { skip }, async () => {
  const user = await drugaZPlanem();
  const context = await suite.browser.newContext({ javaScriptEnabled: false });
  const [name, value] = user.cookie.split('=');
  await context.addCookies([{ name, value, url: suite.server.url }]);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/wypisz/`);
  const w = await wpisz(page, 'Przysiad bułgarski', [5, 72, 3]);
  await kliknij(page, w.getByRole('button', { name: 'Zapisz dzisiejszy trening: Przysiad bułgarski' }));
  assert.equal(await page.locator('main h1').innerText(), 'Dziennik treningowy');
  assert.ok(dziennik(user).some((r) => r.join(' ') === `Przysiad bułgarski 5 72 3 ${dzien(0)}`), JSON.stringify(dziennik(user)));
  assert.deepEqual(context.serviceWorkers(), []);
  sprawdzCzysto(page);
  await context.close();
});
