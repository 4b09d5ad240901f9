// The charts of the results and measurements pages in a real browser: each
// draws one point per table row, ordered by date, and the pages keep all their
// data in the tables when scripts are off.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor, sql, q } from './lib.mjs';

let user;
const suite = browserSuite({
  prepare: async ({ server }) => {
    user = await newUser(server, 'wykresy');
    const id = user.id;

    // Two own exercises in the plan; workouts of the first only, written out of
    // date order.
    for (const [nazwa, cel] of [['Przysiad', 100], ['Wyciskanie', 60]]) {
      sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES (${q(nazwa)}, '', 'nogi', '', ${id});
           INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
             VALUES (LAST_INSERT_ID(), ${id}, 5, ${cel}, 3)`);
    }
    const [[przysiad]] = sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa='Przysiad' AND uzytkownik=${id}`);
    for (const [ciezar, dzien] of [[95, '2019-05-03'], [90, '2019-05-01'], [92, '2019-05-02'], [85, '2019-04-20']]) {
      sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
           VALUES (${przysiad}, ${id}, 5, ${ciezar}, 3, '${dzien}')`);
    }
    // Weight entries out of date order, and waist and hips.
    for (const [wymiar, nazwa, dzien] of [[82, 'waga', '2019-03-08'], [84, 'waga', '2019-03-01'],
      [80, 'waga', '2019-03-15'], [90, 'talia', '2019-03-01'], [100, 'biodra', '2019-03-01']]) {
      sql(`INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (${id}, ${wymiar}, '${nazwa}', '${dzien}')`);
    }
  },
});
const { skip } = suite;

// The datasets of every chart on the page, as [{label, x: [...], y: [...]}].
async function wykresy(page) {
  await page.waitForFunction(() => typeof window.Chart === 'function');
  return page.$$eval('.wykres canvas', (canvases) => canvases.map((c) => {
    const chart = window.Chart.getChart(c);
    if (!chart) return null;
    return chart.data.datasets.map((d) => ({ label: d.label, x: d.data.map((p) => p.x), y: d.data.map((p) => p.y) }));
  }));
}

const dni = (...daty) => daty.map((d) => Date.parse(`${d}T00:00:00Z`) / 86400000);

test('the results chart shows each workout by date against the target', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await context.newPage();
  const bledy = [];
  page.on('pageerror', (e) => bledy.push(String(e)));
  await page.goto(`${suite.server.url}/wyniki/`);

  const charts = await wykresy(page);
  // One chart: the exercise without workouts has none.
  assert.equal(charts.length, 1);
  const [lifted, target] = charts[0];
  assert.equal(lifted.x.length, 4);
  assert.deepEqual(lifted.x, dni('2019-04-20', '2019-05-01', '2019-05-02', '2019-05-03'));
  assert.deepEqual(lifted.y, [85, 90, 92, 95]);
  assert.deepEqual(target.y, [100, 100, 100, 100]);
  assert.equal(await page.locator('.wykres').first().isVisible(), true);
  assert.equal(await page.locator('section', { hasText: 'Wyciskanie' }).locator('canvas').count(), 0);
  // The system turning dark: the chart's text and series take the page's colours.
  const barwy = () => page.$eval('.wykres canvas', (c) => {
    const o = window.Chart.getChart(c).options;
    const css = getComputedStyle(document.documentElement);
    return { os: o.scales.x.ticks.color, tekst: css.getPropertyValue('--tekst').trim(),
      seria: window.Chart.getChart(c).data.datasets[0].borderColor, wykres: css.getPropertyValue('--wykres-seria').trim() };
  });
  await page.emulateMedia({ colorScheme: 'dark' });
  // Wait for the chart's redraw in the new colours, not only the page's.
  await page.waitForFunction(() => {
    const c = document.querySelector('.wykres canvas');
    const tekst = getComputedStyle(document.documentElement).getPropertyValue('--tekst').trim();
    const chart = c && window.Chart.getChart(c);
    return tekst === '#e7eaee' && !!chart && chart.options.scales.x.ticks.color === tekst;
  });
  const ciemne = await barwy();
  assert.equal(ciemne.os, ciemne.tekst);
  assert.equal(ciemne.seria, ciemne.wykres);
  assert.equal(ciemne.tekst, '#e7eaee');
  assert.deepEqual(bledy, []);
  await context.close();
});

test('the weight chart shows weight entries only, by date, and grows with the form', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await context.newPage();
  const bledy = [];
  page.on('pageerror', (e) => bledy.push(String(e)));
  await page.goto(`${suite.server.url}/wymiary/`);

  // The weight, then the waist and hips history that its script brings in.
  await page.locator('#biodra').waitFor();
  let charts = await wykresy(page);
  assert.equal(charts.length, 3);
  assert.deepEqual(charts.map((c) => c.length), [1, 1, 1]);
  assert.deepEqual(charts[0][0].x, dni('2019-03-01', '2019-03-08', '2019-03-15'));
  assert.deepEqual(charts[0][0].y, [84, 82, 80]);
  assert.deepEqual(charts.slice(1).map((c) => c[0].y), [[90], [100]]);

  // The form posts a new measurement dated today by the server.
  await page.getByLabel('Talia (cm)').fill('88');
  await page.getByLabel('Biodra (cm)').fill('99');
  await page.getByLabel('Waga (kg)').fill('79.4');
  await Promise.all([page.waitForURL(`${suite.server.url}/wymiary/`), page.getByRole('button', { name: 'Zapisz pomiar' }).click()]);
  await page.locator('#biodra').waitFor();
  charts = await wykresy(page);
  assert.equal(charts[0][0].y.length, 4);
  assert.equal(charts[0][0].y.at(-1), 79.4);  // stored as typed
  assert.deepEqual(charts.slice(1).map((c) => c[0].y), [[90, 88], [100, 99]]);
  assert.deepEqual(bledy, []);
  await context.close();
});

test('without scripts the tables carry the data and no empty chart shows', { skip }, async () => {
  const context = await suite.browser.newContext({ javaScriptEnabled: false });
  const [name, value] = user.cookie.split('=');
  await context.addCookies([{ name, value, url: suite.server.url }]);
  const page = await context.newPage();
  const [[wag]] = sql(`SELECT COUNT(*) FROM wymiary WHERE nazwa='waga' AND id_uzytkownik=${user.id}`);
  for (const [strona, wierszy] of [['/wyniki/', 4], ['/wymiary/', Number(wag)]]) {
    await page.goto(`${suite.server.url}${strona}`);
    assert.equal(await page.locator('table tbody tr').count(), wierszy, strona);
    assert.equal(await page.locator('.wykres').first().isVisible(), false, strona);
  }
  await context.close();
});

// Date labels of a chart's time axis: Polish form, and no two overlapping,
// on a phone and on a laptop.
async function etykietyOsi(page) {
  return page.$eval('.wykres canvas', (c) => {
    const chart = window.Chart.getChart(c);
    const s = chart.scales.x;
    const ctx = chart.ctx;
    ctx.save();
    ctx.font = window.Chart.helpers.toFont(s.options.ticks.font).string;
    const out = s.ticks.map((t, i) => {
      const w = ctx.measureText(String(t.label)).width;
      const x = s.getPixelForTick(i);
      return { tekst: String(t.label), od: x - w / 2, do: x + w / 2 };
    });
    ctx.restore();
    return out;
  });
}

test('chart dates are Polish and never overlap, from 360 px up', { skip }, async () => {
  const dlugi = await newUser(suite.server, 'os');
  sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('Wiosło', '', 'plecy', '', ${dlugi.id});
       INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
         VALUES (LAST_INSERT_ID(), ${dlugi.id}, 5, 70, 3)`);
  const [[c]] = sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa='Wiosło' AND uzytkownik=${dlugi.id}`);
  const wartosci = [];
  for (let d = 0; d < 90; d += 3) {
    const dzien = new Date(Date.UTC(2026, 8, 1) + d * 86400000).toISOString().slice(0, 10);
    wartosci.push(`(${c}, ${dlugi.id}, 5, ${60 + d / 3}, 3, '${dzien}')`);
  }
  sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) VALUES ${wartosci.join(',')}`);
  const context = await contextFor(suite.browser, suite.server, dlugi);
  const page = await context.newPage();
  for (const width of [360, 1280]) {
    await page.setViewportSize({ width, height: 800 });
    await page.goto(`${suite.server.url}/wyniki/`);
    await page.waitForFunction(() => document.querySelector('.wykres:not([hidden]) canvas'));
    const et = await etykietyOsi(page);
    assert.ok(et.length >= 2, `${width}: ${JSON.stringify(et)}`);
    for (const e of et) assert.match(e.tekst, /^\d\d\.\d\d$/, `${width}`);
    for (let i = 1; i < et.length; i++) {
      assert.ok(et[i].od >= et[i - 1].do + 4, `${width} px: "${et[i - 1].tekst}" and "${et[i].tekst}" overlap`);
    }
    // The table: newest first, Polish dates.
    const daty = await page.locator('tbody tr td:first-child').allInnerTexts();
    assert.equal(daty[0], '27.11.2026');
    assert.equal(daty.at(-1), '01.09.2026');
  }
  await context.close();
});
