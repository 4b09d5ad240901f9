// Another site's page against a visitor of Sztanga, in the real browser: a
// form that logs the visitor into the attacker's account (login CSRF) opens
// no session, and a frame of a Sztanga page stays empty.  The other site is
// a small server of its own under another host name (localhost against
// 127.0.0.1), so that the browser sees it as another site.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';

import { browserSuite, newUser } from './lib.mjs';

let obca;
let strony = {};
const suite = browserSuite();
const { skip } = suite;

before(async () => {
  if (skip) return;
  obca = createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    res.end(strony[req.url] || '');
  });
  await new Promise((resolve) => obca.listen(0, '127.0.0.1', resolve));
});

after(async () => {
  if (obca) await new Promise((resolve) => obca.close(resolve));
});

const obcyUrl = (p) => `http://localhost:${obca.address().port}${p}`;

async function sesja(context) {
  const c = (await context.cookies(suite.server.url)).find((x) => x.name === 'logowanie');
  return c ? c.value : '';
}

test('a login form posted from another site opens no session', { skip }, async () => {
  const napastnik = await newUser(suite.server, 'napastnik');
  strony['/logowanie'] = `<!doctype html><form method="post" action="${suite.server.url}/logowanie">
<input name="Login" value="${napastnik.login}"><input name="Haslo" value="${napastnik.haslo}"></form>
<script>document.forms[0].submit()</script>`;
  const context = await suite.browser.newContext();
  try {
    const page = await context.newPage();
    await Promise.all([
      page.waitForURL(`${suite.server.url}/logowanie`),
      page.goto(obcyUrl('/logowanie')),
    ]);
    await page.waitForLoadState('load');
    assert.equal(await sesja(context), '', 'the cross-site login set a session');
    await page.goto(`${suite.server.url}/planer/`);
    assert.equal(await page.locator('.brak-dostepu').count(), 1, 'the planner is not behind the gate');

    // The same account through the site's own login form does log in.
    await page.goto(`${suite.server.url}/logowanie`);
    await page.fill('#logowanie-login', napastnik.login);
    await page.fill('#logowanie-haslo', napastnik.haslo);
    await Promise.all([page.waitForNavigation(), page.locator('form button[type=submit], form input[type=submit]').first().click()]);
    assert.match(await sesja(context), /^[0-9a-f]{64}$/);
  } finally {
    await context.close();
  }
});

test('a page of Sztanga in another site\'s frame stays empty', { skip }, async () => {
  strony['/ramka'] = `<!doctype html><iframe name="cel" src="${suite.server.url}/start/"></iframe>`;
  const context = await suite.browser.newContext();
  try {
    const page = await context.newPage();
    await page.goto(obcyUrl('/ramka'));
    await page.waitForTimeout(500);
    const ramka = page.frames().find((f) => f !== page.mainFrame());
    assert.ok(ramka, 'no frame');
    const html = await ramka.content().catch(() => '');
    assert.ok(!html.includes('start-tytul'), 'the start page showed inside the frame');
  } finally {
    await context.close();
  }
});
