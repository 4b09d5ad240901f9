// What the results page costs to load: compressed text files, and vendor
// files kept by the browser, so that a first visit with Chart.js stays under
// 100 KB and a repeat visit loads no static file again.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor, sql, q } from './lib.mjs';

let user;
const suite = browserSuite({
  prepare: async ({ server }) => {
    user = await newUser(server, 'zasoby');
    const id = user.id;
    sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('Martwy', '', 'plecy', '', ${id});
         INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
           VALUES (LAST_INSERT_ID(), ${id}, 5, 120, 3)`);
    const [[c]] = sql(`SELECT id_cwiczenie FROM cwiczenie WHERE nazwa='Martwy' AND uzytkownik=${id}`);
    for (const dzien of ['2026-11-02', '2026-11-05', '2026-11-09']) {
      sql(`INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
           VALUES (${c}, ${id}, 5, 110, 3, ${q(dzien)})`);
    }
  },
});
const { skip } = suite;

// Bytes that came over the network per URL while `fn` ran (headers and the
// body as sent), from the browser's own accounting.
async function przeslane(page, fn) {
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Network.enable');
  const adresy = new Map();
  const bajty = new Map();
  cdp.on('Network.requestWillBeSent', (e) => adresy.set(e.requestId, e.request.url));
  cdp.on('Network.loadingFinished', (e) => {
    const u = adresy.get(e.requestId);
    if (u) bajty.set(u, (bajty.get(u) || 0) + e.encodedDataLength);
  });
  await fn();
  await page.waitForLoadState('networkidle');
  await cdp.detach();
  return bajty;
}

test('the results page with its chart: under 100 KB first, no static file again', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await context.newPage();
  const wyniki = `${suite.server.url}/wyniki/`;

  const pierwsza = await przeslane(page, () => page.goto(wyniki));
  await page.waitForFunction(() => typeof window.Chart === 'function' && document.querySelector('.wykres:not([hidden])'));
  const razem = [...pierwsza.values()].reduce((a, b) => a + b, 0);
  const opis = [...pierwsza].map(([u, b]) => `${u.replace(suite.server.url, '')} ${b}`).join('\n');
  assert.ok([...pierwsza.keys()].some((u) => u.includes('/static/vendor/chart-')), opis);
  assert.ok(razem < 100 * 1024, `first visit ${razem} bytes:\n${opis}`);
  console.log(`first visit of /wyniki/: ${razem} bytes\n${opis}`);

  const druga = await przeslane(page, () => page.goto(wyniki));
  const statyczne = [...druga].filter(([u, b]) => u.includes('/static/') && b > 0);
  assert.deepEqual(statyczne, [], 'static files loaded again on a repeat visit');
  await context.close();
});

test('text files go out compressed only to clients that take gzip', { skip }, async () => {
  const chart = `${suite.server.url}/static/vendor/chart-4.6.3.umd.min.js`;
  const z = await fetch(chart, { headers: { 'Accept-Encoding': 'gzip' } });
  const skompresowany = (await z.arrayBuffer()).byteLength;  // fetch decodes; the length is the header's
  assert.equal(z.headers.get('content-encoding'), 'gzip');
  assert.equal(z.headers.get('cache-control'), 'public, max-age=31536000, immutable');
  assert.equal(z.headers.get('vary'), 'Accept-Encoding');
  assert.ok(Number(z.headers.get('content-length')) < 90 * 1024, z.headers.get('content-length'));
  assert.ok(skompresowany > 150 * 1024, 'the decoded body is the whole file');

  const bez = await fetch(chart, { headers: { 'Accept-Encoding': 'identity' } });
  assert.equal(bez.headers.get('content-encoding'), null);
  assert.equal((await bez.arrayBuffer()).byteLength, Number(bez.headers.get('content-length')));

  const css = await fetch(`${suite.server.url}/static/sztanga.css`, { headers: { 'Accept-Encoding': 'gzip' } });
  await css.arrayBuffer();
  assert.equal(css.headers.get('content-encoding'), 'gzip');
  assert.equal(css.headers.get('cache-control'), 'public, max-age=3600');
});
