// A page under watch for the browser tests: every request must stay on the
// server, the console must show no error, scripts must raise no exception,
// and a dialog may open only where a step expects a confirmation.  Also
// screenshots at phone and laptop width, an accessibility check (axe-core,
// WCAG 2.x A and AA) and the layout checks for narrow screens.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import { repo } from './lib.mjs';

export const screenshots = path.join(repo, 'artifacts/screenshots');
const axeSource = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

export const TELEFON = { width: 360, height: 740 };
export const LAPTOP = { width: 1280, height: 900 };

// Opens a watched page in `context`.  Returns the page with
//   problemy: what went wrong so far (asserted empty by sprawdzCzysto),
//   potwierdz(text, accept): expects the next dialog to be a confirmation
//     whose question contains `text`, and accepts or dismisses it.
export async function otworz(context, server) {
  const page = await context.newPage();
  await page.setViewportSize(TELEFON);
  const problemy = [];
  const oczekiwane = [];
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(`${server.url}/`)) problemy.push(`request outside the server: ${u}`);
  });
  page.on('console', (m) => {
    if (m.type() === 'error') problemy.push(`console error: ${m.text()} (${page.url()})`);
  });
  page.on('pageerror', (e) => problemy.push(`page error: ${e} (${page.url()})`));
  page.on('dialog', async (d) => {
    const next = oczekiwane.shift();
    if (next && d.type() === 'confirm' && d.message().includes(next.tekst)) {
      next.widziane = true;
      await (next.akceptuj ? d.accept() : d.dismiss());
    } else {
      problemy.push(`unexpected ${d.type()} dialog: ${d.message()} (${page.url()})`);
      await d.dismiss();
    }
  });
  page.problemy = problemy;
  page.potwierdz = (tekst, akceptuj) => {
    const o = { tekst, akceptuj, widziane: false };
    oczekiwane.push(o);
    return o;
  };
  return page;
}

export function sprawdzCzysto(page) {
  assert.deepEqual(page.problemy, []);
}

// Clicks `locator` and waits for the page it submits or follows to load.
export async function kliknij(page, locator) {
  await Promise.all([page.waitForEvent('load'), locator.click()]);
}

// The texts of the main navigation's links that show, and the one marked current.
export async function nawigacja(page) {
  return page.$$eval('nav[aria-label="Menu główne"] a', (all) => {
    const as = all.filter((a) => a.getClientRects().length > 0);
    return {
      linki: as.map((a) => a.textContent.trim()),
      biezacy: as.filter((a) => a.getAttribute('aria-current') === 'page').map((a) => a.textContent.trim()),
    };
  });
}

// Texts that the user sees in `selector` (rendered, not hidden).
export async function widoczne(page, selector) {
  const all = page.locator(selector);
  const out = [];
  for (let i = 0; i < await all.count(); i++) {
    if (await all.nth(i).isVisible()) out.push((await all.nth(i).innerText()).trim());
  }
  return out;
}

// Layout at phone width: nothing wider than the screen, and every control
// that is not a link inside running text is at least 44 px tall and wide.
async function ukladTelefonu(page, nazwa) {
  const szerokosc = await page.evaluate(() => document.documentElement.scrollWidth);
  assert.ok(szerokosc <= TELEFON.width, `${nazwa}: page is ${szerokosc}px wide at ${TELEFON.width}px`);
  const male = await page.$$eval(
    'button, input:not([type="hidden"]), select, textarea, summary, nav a, .kafelki li > a, .lista-cwiczen li > a, .przycisk',
    (els) => els.filter((e) => e.getClientRects().length > 0).map((e) => {
      const r = e.getBoundingClientRect();
      return { el: e.outerHTML.slice(0, 80), w: Math.round(r.width), h: Math.round(r.height) };
    }).filter((r) => r.w < 44 || r.h < 44));
  assert.deepEqual(male, [], `${nazwa}: controls smaller than 44 px`);
}

// On a phone the header takes at most a quarter of the screen, and the
// page's first control (its main action or the form that leads to it)
// starts within the first screen.
async function naglowekTelefonu(page, nazwa) {
  const m = await page.evaluate(() => {
    const h = document.querySelector('header.naglowek').getBoundingClientRect();
    const kontrolki = [...document.querySelectorAll('main button, main a.przycisk, main input:not([type="hidden"]), main select, main textarea')]
      .filter((e) => e.getClientRects().length > 0 && !e.closest('.minutnik'));
    const pierwsza = kontrolki.length ? kontrolki[0].getBoundingClientRect().top + window.scrollY : 0;
    return { naglowek: h.height, ekran: window.innerHeight, pierwsza };
  });
  assert.ok(m.naglowek <= m.ekran / 4, `${nazwa}: header ${m.naglowek}px of a ${m.ekran}px screen`);
  assert.ok(m.pierwsza < m.ekran, `${nazwa}: the first control starts at ${m.pierwsza}px, below the first screen`);
}

// WCAG 2.x A/AA rules of axe-core: labels, contrast, names, lang, ...
async function dostepnosc(page, nazwa) {
  await page.evaluate(axeSource);
  const wynik = await page.evaluate(() => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa'] },
  }));
  const bledy = wynik.violations.map((v) => `${v.id}: ${v.help} — ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`);
  assert.deepEqual(bledy, [], `${nazwa}: accessibility`);
}

// Screenshots of the page as it is now at both widths (full page) and in the
// dark scheme at phone width, with the layout and accessibility checks in
// both schemes; the page is left at phone width, light.
export async function obejrzyj(page, nazwa) {
  mkdirSync(screenshots, { recursive: true });
  await page.evaluate(() => document.fonts.ready);
  await page.setViewportSize(LAPTOP);
  await page.screenshot({ path: path.join(screenshots, `${nazwa}-1280.png`), fullPage: true });
  await page.setViewportSize(TELEFON);
  await page.screenshot({ path: path.join(screenshots, `${nazwa}-360.png`), fullPage: true });
  await ukladTelefonu(page, nazwa);
  await naglowekTelefonu(page, nazwa);
  await dostepnosc(page, nazwa);
  // The same page in the dark scheme that the system may ask for.
  await page.emulateMedia({ colorScheme: 'dark' });
  const tlo = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
  const [r, g, b] = tlo.match(/\d+/g).map(Number);
  assert.ok(r + g + b < 150, `${nazwa}: the dark scheme shows a light background (${tlo})`);
  await page.screenshot({ path: path.join(screenshots, `${nazwa}-360-ciemny.png`), fullPage: true });
  await dostepnosc(page, `${nazwa} (dark)`);
  await page.emulateMedia({ colorScheme: 'light' });
}

// The day `przesuniecie` days from today in local time, as the server dates
// what it stores ("2026-12-22"), and an ISO day in Polish form ("22.12.2026").
export function dzien(przesuniecie = 0) {
  const d = new Date();
  d.setDate(d.getDate() + przesuniecie);
  const p = (n) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}`;
}
export function pl(iso) {
  const [r, m, d] = iso.split('-');
  return `${d}.${m}.${r}`;
}
