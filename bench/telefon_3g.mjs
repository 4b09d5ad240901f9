// A phone on a 3G link: the log page's first visit (nothing cached, no
// service worker yet) and a repeat visit (the worker and its shell in place),
// at 360 px in Chromium with its network throttling: 1.6 Mbit/s each way and
// 150 ms of latency, on the page and on the service worker alike (the
// worker fetches the page itself on a repeat visit).
// Goals: the first visit usable (DOMContentLoaded: the fields and buttons
// work) in under 2 s, a repeat visit in under 0.5 s.
//   node bench/telefon_3g.mjs [ROUNDS]        (3)
// with the test database's settings (scripts/database.sh start ... && . DIR/env)
// and a built server (SZTANGA_BUILD_DIR, default build).
import { whyNot, startServer, launchBrowser, newUser, sql, q } from '../tests/browser/lib.mjs';

const rounds = Number(process.argv[2] || 3);
const LINK = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 1.6e6 / 8 };

const why = whyNot();
if (why) {
  console.error(`telefon_3g: ${why}`);
  process.exit(1);
}

const server = await startServer();
const browser = await launchBrowser();
let failed = false;
try {
  const user = await newUser(server, 'telefon');
  // A plan of eight rows, as a real lifter's log.
  for (let i = 1; i <= 8; i++) {
    sql(`INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES (${q(`Ćwiczenie ${i}`)}, '', 'nogi', '', ${user.id});
         INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (LAST_INSERT_ID(), ${user.id}, 8, ${40 + i * 5}, 3)`);
  }
  const cdpBrowser = await browser.newBrowserCDPSession();
  let nextId = 1;
  // Throttles every service worker target of the browser as the page is.
  async function throttleWorkers() {
    const { targetInfos } = await cdpBrowser.send('Target.getTargets');
    for (const t of targetInfos.filter((x) => x.type === 'service_worker')) {
      const { sessionId } = await cdpBrowser.send('Target.attachToTarget', { targetId: t.targetId, flatten: false });
      for (const [method, params] of [['Network.enable', {}], ['Network.emulateNetworkConditions', LINK]]) {
        await cdpBrowser.send('Target.sendMessageToTarget', { sessionId, message: JSON.stringify({ id: nextId++, method, params }) });
      }
    }
  }

  async function visit(page) {
    await page.goto(`${server.url}/wypisz/`, { waitUntil: 'load' });
    return page.evaluate(() => {
      const n = performance.getEntriesByType('navigation')[0];
      const bytes = performance.getEntriesByType('resource').reduce((a, r) => a + r.transferSize, n.transferSize);
      return { dcl: n.domContentLoadedEventEnd, load: n.loadEventEnd, bytes };
    });
  }

  const first = [];
  const repeat = [];
  for (let r = 0; r < rounds; r++) {
    const context = await browser.newContext({ viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true });
    const [name, value] = user.cookie.split('=');
    await context.addCookies([{ name, value, url: server.url }]);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', LINK);
    first.push(await visit(page));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(500);  // the shell stored
    await throttleWorkers();
    await visit(page);               // now controlled: the worker's own first fetch of the page
    repeat.push(await visit(page));
    await context.close();
  }
  const show = (label, xs) => {
    const f = (k) => xs.map((x) => Math.round(x[k])).join(' ');
    console.log(`${label}: DOMContentLoaded ${f('dcl')} ms, load ${f('load')} ms, bytes ${f('bytes')}`);
  };
  console.log(`3G (1.6 Mbit/s, 150 ms), log page of 8 rows, ${rounds} rounds; load average ${(await import('node:os')).loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  show('first visit ', first);
  show('repeat visit', repeat);
  const worst = (xs) => Math.max(...xs.map((x) => x.dcl));
  if (worst(first) >= 2000) { console.log(`telefon_3g: FAIL first visit ${worst(first)} ms`); failed = true; }
  if (worst(repeat) >= 500) { console.log(`telefon_3g: FAIL repeat visit ${worst(repeat)} ms`); failed = true; }
  if (!failed) console.log('telefon_3g: all goals met');
} finally {
  await browser.close();
  await server.stop();
}
process.exit(failed ? 1 : 0);
