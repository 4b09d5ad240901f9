// The whole journey of a new user in a real browser, one step after another:
// every step asserts what the user sees.  Each page is also screenshotted at
// 360 and 1280 px (artifacts/screenshots/), checked for WCAG A/AA problems and
// for controls too small to tap, and watched for requests leaving the server,
// console errors and unexpected dialogs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, sql, q, uniqueLogin } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, nawigacja, widoczne, obejrzyj } from './strona.mjs';

const suite = browserSuite({ catalogue: true });
const { skip } = suite;

const WSPOLNE = 'Przysiad ze sztangą';
const DRUGIE = 'Wyciskanie sztangi leżąc';
const WLASNE = 'Wiosłowanie na maszynie (moje)';
const GOSC = ['Zaloguj', 'Zarejestruj'];
const MENU = ['Start', 'Plan', 'Dziennik', 'Wyniki', 'Wszystkie ćwiczenia', 'Szukaj', 'Wymiary', 'Moje ćwiczenia', 'Eksport i import', 'Wyloguj'];

// Today as the tables show it, 22.12.2026.
function dzisiaj() {
  const d = new Date();
  const p = (n) => String(n).padStart(2, '0');
  return `${p(d.getDate())}.${p(d.getMonth() + 1)}.${d.getFullYear()}`;
}

test('a new user goes through the whole application', { skip }, async (t) => {
  const login = uniqueLogin('podroz');
  const haslo = 'Silne-haslo-123';
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  const h1 = () => page.locator('main h1').innerText();
  const menu = () => page.getByRole('navigation', { name: 'Menu główne' });

  await t.test('registration', async () => {
    await page.goto(`${suite.server.url}/rejestracja/`);
    assert.equal(await h1(), 'Rejestracja');
    assert.deepEqual(await nawigacja(page), { linki: GOSC, biezacy: ['Zarejestruj'] });
    await obejrzyj(page, '01-rejestracja');
    await page.getByLabel('Login').fill(login);
    await page.getByLabel('Hasło').fill(haslo);
    await kliknij(page, page.getByRole('button', { name: 'Załóż konto' }));
    // The login page, with the note above the form.
    assert.equal(await h1(), 'Logowanie');
    const nota = page.getByText('Konto zostało utworzone.');
    assert.ok(await nota.isVisible());
    const yNoty = (await nota.boundingBox()).y;
    assert.ok(yNoty < (await page.getByLabel('Login').boundingBox()).y, 'the note stands above the form');
    await obejrzyj(page, '02-logowanie-po-rejestracji');

    // The same login again is refused with a message that says what to do.
    await page.goto(`${suite.server.url}/rejestracja/`);
    await page.getByLabel('Login').fill(login.toUpperCase());
    await page.getByLabel('Hasło').fill('inne');
    await kliknij(page, page.getByRole('button', { name: 'Załóż konto' }));
    assert.match(await page.getByRole('alert').innerText(), /Ten login jest już zajęty.*Wybierz inny login/s);
    await obejrzyj(page, '03-rejestracja-zajety');
  });

  await t.test('a wrong password keeps the user out', async () => {
    await page.goto(`${suite.server.url}/logowanie`);
    assert.deepEqual(await nawigacja(page), { linki: GOSC, biezacy: ['Zaloguj'] });
    assert.equal(await page.getByText('Konto zostało utworzone').count(), 0);
    await obejrzyj(page, '04-logowanie');
    // The keyboard reaches the skip link first; it shows, with a focus ring.
    await page.keyboard.press('Tab');
    const fokus = await page.evaluate(() => {
      const el = document.activeElement;
      const s = getComputedStyle(el);
      return { tekst: el.textContent, x: el.getBoundingClientRect().left, obrys: parseFloat(s.outlineWidth), styl: s.outlineStyle };
    });
    assert.equal(fokus.tekst, 'Przejdź do treści');
    assert.ok(fokus.x >= 0 && fokus.obrys >= 2 && fokus.styl !== 'none', JSON.stringify(fokus));
    await page.getByLabel('Login').fill(login);
    await page.getByLabel('Hasło').fill('zle-haslo');
    await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
    assert.equal(await h1(), 'Logowanie');
    await page.goto(`${suite.server.url}/wypisz/`);
    assert.equal(await h1(), 'Brak dostępu');
    assert.deepEqual((await nawigacja(page)).linki, GOSC);
    await obejrzyj(page, '05-brak-dostepu');
  });

  await t.test('logging in shows the start page with the full menu', async () => {
    await page.goto(`${suite.server.url}/logowanie`);
    await page.getByLabel('Login').fill(login);
    await page.getByLabel('Hasło').fill(haslo);
    await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
    assert.equal(await h1(), 'Sztanga');
    assert.deepEqual(await nawigacja(page), { linki: MENU, biezacy: ['Start'] });
    assert.ok(await page.getByRole('link', { name: 'Dziennik' }).first().isVisible());
    await obejrzyj(page, '06-start');
  });

  await t.test('an own exercise joins the catalogue', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Moje ćwiczenia' }));
    assert.equal(await h1(), 'Moje ćwiczenia');
    assert.deepEqual((await nawigacja(page)).biezacy, ['Moje ćwiczenia']);
    assert.ok(await page.getByText('Nie masz jeszcze własnych ćwiczeń.').isVisible());
    await obejrzyj(page, '07-moje-cwiczenia-puste');
    await page.getByLabel('Nazwa').fill(WLASNE);
    await page.getByLabel('Partia mięśni').fill('plecy');
    await page.getByLabel('Opis').fill('Usiądź przodem do maszyny.\nCiągnij uchwyty do brzucha.');
    await page.getByLabel('Adres ilustracji').fill('/static/cwiczenia/wioslowanie-hantlem.svg');
    await kliknij(page, page.getByRole('button', { name: 'Dodaj ćwiczenie' }));
    assert.deepEqual(await page.locator('.wlasne li > a').allInnerTexts(), [WLASNE]);
    await obejrzyj(page, '08-moje-cwiczenia');
  });

  await t.test('the planner stores the training type and the progression', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Plan' }));
    assert.equal(await h1(), 'Planowanie treningu');
    assert.deepEqual((await nawigacja(page)).biezacy, ['Plan']);
    // The rule in one sentence, with "0 means never".
    assert.match(await page.locator('#zasada-progresji').innerText(), /wielokrotności.*0 oznacza „nigdy”/s);
    await obejrzyj(page, '09-planer');
    await page.getByLabel('Rodzaj treningu', { exact: true }).fill('FBW');
    await page.locator('#co_ile_ciezar').fill('1');
    await page.locator('#ciezar_dodaj').fill('5');
    await page.locator('#co_ile_powtorzenie').fill('0');
    await page.locator('#powtorzenie_dodaj').fill('0');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz ustawienia' }));
    assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'),
      ['Ustawienia zapisane. Obowiązują od następnej wizyty w dzienniku.']);
    await obejrzyj(page, '10-planer-ustawienia-zapisane');
  });

  await t.test('three exercises go into the plan, a second time is refused', async () => {
    for (const [nazwa, powt, ciezar, serie] of [[WSPOLNE, '5', '100', '5'], [DRUGIE, '8', '60', '3'],
      [WLASNE, '12', '40', '3']]) {
      await page.getByLabel('Ćwiczenie', { exact: true }).selectOption(nazwa);
      await page.getByLabel('Powtórzenia').fill(powt);
      await page.getByLabel('Ciężar (kg)').fill(ciezar);
      await page.getByLabel('Serie').fill(serie);
      await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
      assert.deepEqual(await widoczne(page, '.komunikat, .potwierdzenie'),
        ['Ćwiczenie dodane do planu. Dodaj kolejne albo przejdź do dziennika.'], nazwa);
    }
    await page.getByLabel('Ćwiczenie', { exact: true }).selectOption(WSPOLNE);
    await page.getByLabel('Powtórzenia').fill('5');
    await page.getByLabel('Ciężar (kg)').fill('90');
    await page.getByLabel('Serie').fill('5');
    await kliknij(page, page.getByRole('button', { name: 'Dodaj do planu' }));
    const [tekst] = await widoczne(page, '.komunikat');
    assert.match(tekst, /^To ćwiczenie już jest w Twoim planie — nic nie dodano\./);
    assert.equal((await widoczne(page, '.komunikat p')).length, 1, 'only the planner text shows');
    assert.deepEqual(await widoczne(page, '.potwierdzenie'), []);
    const naglowek = await page.locator('header').boundingBox();
    const komunikat = await page.locator('.komunikat').boundingBox();
    assert.ok(komunikat.y >= naglowek.y + naglowek.height, 'the message shows below the navigation');
    await obejrzyj(page, '11-planer-juz-w-planie');
  });

  await t.test('the log shows the plan and records a workout once a day', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Dziennik' }));
    assert.equal(await h1(), 'Dziennik treningowy');
    assert.deepEqual((await nawigacja(page)).biezacy, ['Dziennik']);
    assert.equal(await page.getByRole('heading', { name: 'Trening FBW' }).count(), 1);
    const wiersz = (nazwa) => page.locator('tbody tr', { has: page.getByRole('rowheader', { name: nazwa }) });
    // Targets, and today's fields filled in from them.
    for (const [nazwa, powt, ciezar, serie] of [[WSPOLNE, '5', '100', '5'], [DRUGIE, '8', '60', '3'], [WLASNE, '12', '40', '3']]) {
      const w = wiersz(nazwa);
      assert.deepEqual(await w.locator('td.liczba').allInnerTexts(), [powt, ciezar, serie], nazwa);
      assert.equal(await w.getByLabel('Powtórzenia').inputValue(), powt);
      assert.equal(await w.getByLabel('Ciężar (kg)').inputValue(), ciezar);
      assert.equal(await w.getByLabel('Serie').inputValue(), serie);
    }
    await obejrzyj(page, '12-dziennik');

    await wiersz(WSPOLNE).getByLabel('Ciężar (kg)').fill('97.5');
    await kliknij(page, wiersz(WSPOLNE).getByRole('button', { name: `Zapisz dzisiejszy trening: ${WSPOLNE}` }));
    assert.equal((await widoczne(page, '.potwierdzenie'))[0].startsWith('Trening zapisany z dzisiejszą datą.'), true);
    assert.deepEqual(await widoczne(page, '.komunikat'), []);
    // One workout of a weight interval of 1: the target rose by 5.
    assert.deepEqual(await wiersz(WSPOLNE).locator('td.liczba').allInnerTexts(), ['5', '105', '5']);
    await obejrzyj(page, '13-dziennik-zapisano');

    // A row done today offers no fields; a second save (from a page opened
    // before the first) is refused with a message.
    await page.waitForSelector('tr.zrobione');
    assert.equal(await wiersz(WSPOLNE).locator('td.zapis form').isVisible(), false);
    await Promise.all([page.waitForEvent('load'), wiersz(WSPOLNE).locator('td.zapis form').evaluate((f) => f.submit())]);
    const [tekst] = await widoczne(page, '.komunikat');
    assert.match(tekst, /^To ćwiczenie jest już dziś zapisane — nic nie zmieniono\..*jutro/s);
    assert.equal((await widoczne(page, '.komunikat p')).length, 1, 'only the log text shows');
    assert.deepEqual(await widoczne(page, '.potwierdzenie'), []);
    await obejrzyj(page, '14-dziennik-drugi-zapis');
  });

  await t.test('an exercise leaves the plan only after the user confirms', async () => {
    const usun = page.getByRole('button', { name: `Usuń z planu: ${DRUGIE}` });
    const nie = page.potwierdz(`Usunąć „${DRUGIE}” z planu?`, false);
    await usun.click();
    assert.ok(nie.widziane);
    assert.equal(await page.getByRole('rowheader', { name: DRUGIE }).count(), 1);
    const tak = page.potwierdz(`Usunąć „${DRUGIE}” z planu?`, true);
    await kliknij(page, usun);
    assert.ok(tak.widziane);
    assert.deepEqual(await widoczne(page, '.potwierdzenie'),
      ['Ćwiczenie usunięte z planu; jego historia, rekordy i wykresy zostały. Dodane ponownie w planerze, będzie je kontynuować.']);
    assert.deepEqual((await page.getByRole('rowheader').allInnerTexts()).sort(), [WSPOLNE, WLASNE].sort());
    await obejrzyj(page, '15-dziennik-usunieto');
  });

  await t.test('results compare the lifted weight with the target, in a table and a chart', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Wyniki' }));
    assert.equal(await h1(), 'Wyniki treningów');
    assert.deepEqual((await nawigacja(page)).biezacy, ['Wyniki']);
    const grupa = page.locator('section', { has: page.getByRole('heading', { name: WSPOLNE }) });
    // 97.5 is stored as typed and shown with a comma; the target shows once, above.
    assert.deepEqual(await grupa.locator('tbody td').allInnerTexts(), [dzisiaj(), '97,5']);
    assert.equal(await grupa.locator('.cel').innerText(), 'Obecny cel: 105 kg');
    await page.waitForFunction(() => typeof window.Chart === 'function');
    assert.ok(await grupa.locator('canvas').isVisible());
    const punkty = await grupa.locator('canvas').evaluate((c) => window.Chart.getChart(c).data.datasets.map((d) => d.data.map((p) => p.y)));
    assert.deepEqual(punkty, [[97.5], [105]]);
    const bez = page.locator('section', { has: page.getByRole('heading', { name: WLASNE }) });
    assert.match(await bez.innerText(), /Brak zapisanych treningów tego ćwiczenia/);
    await obejrzyj(page, '16-wyniki');
  });

  await t.test('measurements are stored and the weight is charted', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Wymiary' }));
    assert.equal(await h1(), 'Wymiary ciała');
    assert.ok(await page.getByText('Nie masz jeszcze zapisanych pomiarów wagi.').isVisible());
    await obejrzyj(page, '17-wymiary-puste');
    await page.getByLabel('Talia (cm)').fill('84');
    await page.getByLabel('Biodra (cm)').fill('98.5');
    await page.getByLabel('Waga (kg)').fill('81.2');
    await kliknij(page, page.getByRole('button', { name: 'Zapisz pomiar' }));
    assert.deepEqual(await page.locator('#waga tbody td').allInnerTexts(), [dzisiaj(), '81,2']);
    await page.waitForFunction(() => typeof window.Chart === 'function');
    assert.ok(await page.locator('.historia-wagi .wykres canvas').isVisible());
    // Waist and hips below the weight, with the date in Polish form.
    await page.locator('#talia').waitFor();
    assert.deepEqual(await page.locator('#talia tbody td').allInnerTexts(), [dzisiaj(), '84']);
    assert.deepEqual(await page.locator('#biodra tbody td').allInnerTexts(), [dzisiaj(), '98,5']);
    await obejrzyj(page, '18-wymiary');
  });

  await t.test('an exercise description shows its text and picture', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Plan' }));
    await kliknij(page, page.locator('.katalog').getByRole('link', { name: WSPOLNE, exact: true }));
    assert.equal(await h1(), 'Opis ćwiczenia');
    assert.equal(await page.locator('article h2').innerText(), WSPOLNE);
    assert.match(await page.locator('article .opis').innerText(), /Trenuje mięśnie czworogłowe ud/);
    const img = page.getByRole('img', { name: `Ilustracja: ${WSPOLNE}` });
    assert.ok(await img.evaluate((i) => i.complete && i.naturalWidth > 0), 'the picture loaded');
    await obejrzyj(page, '19-opis-cwiczenia');

    await page.goto(`${suite.server.url}/cwiczenie/?Nazwa=${encodeURIComponent('Nie ma takiego')}`);
    assert.ok(await page.getByText('Nie ma w katalogu ćwiczenia o takiej nazwie.').isVisible());
    await obejrzyj(page, '20-opis-brak');
  });

  await t.test('an own exercise is deleted after a confirmation', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Moje ćwiczenia' }));
    const tak = page.potwierdz(`Usunąć ćwiczenie „${WLASNE}”?`, true);
    await kliknij(page, page.getByRole('button', { name: `Usuń ćwiczenie ${WLASNE}` }));
    assert.ok(tak.widziane);
    assert.deepEqual(await nawigacja(page).then((n) => n.biezacy), ['Moje ćwiczenia']);
    assert.ok(await page.getByText('Nie masz jeszcze własnych ćwiczeń.').isVisible());
    assert.equal(await page.locator('.wlasne li').count(), 0);
  });

  await t.test('logging out closes the gated pages', async () => {
    await kliknij(page, menu().getByRole('link', { name: 'Wyloguj' }));
    assert.equal(await h1(), 'Logowanie');
    assert.deepEqual((await nawigacja(page)).linki, GOSC);
    for (const strona of ['/planer/', '/wyniki/', '/wymiary/', '/dodajcwiczenie/']) {
      await page.goto(`${suite.server.url}${strona}`);
      assert.equal(await h1(), 'Brak dostępu', strona);
      assert.ok(await page.getByRole('link', { name: 'Zaloguj się' }).isVisible());
    }
  });

  await t.test('nothing left the server, no error and no stray dialog', () => sprawdzCzysto(page));
  await context.close();
});

test('a log post without any number says what to do', { skip }, async () => {
  // The form's own checks stop an empty entry; the message is for a
  // browser that sends one anyway.
  const context = await suite.browser.newContext();
  const page = await otworz(context, suite.server);
  const login = uniqueLogin('bezliczb');
  await page.goto(`${suite.server.url}/rejestracja/`);
  await page.getByLabel('Login').fill(login);
  await page.getByLabel('Hasło').fill('haslo');
  await kliknij(page, page.getByRole('button', { name: 'Załóż konto' }));
  await page.getByLabel('Login').fill(login);
  await page.getByLabel('Hasło').fill('haslo');
  await kliknij(page, page.getByRole('button', { name: 'Zaloguj się' }));
  const [[id]] = sql(`SELECT id_uzytkownik FROM uzytkownicy WHERE login=${q(login)}`);
  sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
       SELECT id_cwiczenie, ${id}, 10, 20, 3 FROM cwiczenie WHERE nazwa=${q('Brzuszki')} AND uzytkownik=1`);
  await page.goto(`${suite.server.url}/wypisz/`);
  await Promise.all([page.waitForEvent('load'), page.locator('td.zapis form').evaluate((f) => {
    for (const i of f.querySelectorAll('input[data-min]')) i.value = '';
    f.submit();
  })]);
  const [tekst] = await widoczne(page, '.komunikat');
  assert.match(tekst, /^Nic nie zapisano — brakuje liczby\./);
  assert.deepEqual(await widoczne(page, '.potwierdzenie'), []);
  assert.equal(sql(`SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=${id}`)[0][0], '0');
  await obejrzyj(page, '21-dziennik-bez-liczb');
  sprawdzCzysto(page);
  await context.close();
});
