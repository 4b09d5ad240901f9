// Shared by the browser tests: the real server binary on a free port against
// the test database, SQL through the mariadb client, accounts made through
// the registration and login forms, and a headless Chromium.
//
// Needs the SZTANGA_DB_* settings of the test database (scripts/database.sh
// writes them; scripts/test.sh sources them).  SZTANGA_BUILD_DIR picks the
// build (default: build); the server runs in its www directory.
// CHROMIUM_PATH overrides the chromium found on PATH.
import { spawn, execFileSync } from 'node:child_process';
import { before, after } from 'node:test';
import { existsSync, accessSync, constants, readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { randomBytes } from 'node:crypto';

export const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const buildDir = path.resolve(repo, process.env.SZTANGA_BUILD_DIR || 'build');

// Why the browser tests cannot run here, or '' when they can.
export function whyNot() {
  if (!process.env.SZTANGA_DB_USER) return 'no test database (SZTANGA_DB_* not set)';
  if (!existsSync(path.join(buildDir, 'sztanga'))) return `no server binary in ${buildDir}`;
  if (!chromiumPath()) return 'no chromium (set CHROMIUM_PATH)';
  if (!existsSync(path.join(repo, 'static/vendor/chart-4.6.3.umd.min.js'))) {
    return 'static/vendor/chart-4.6.3.umd.min.js missing (run scripts/setup.sh)';
  }
  return '';
}

export function chromiumPath() {
  if (process.env.CHROMIUM_PATH) return process.env.CHROMIUM_PATH;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try {
        accessSync(p, constants.X_OK);
        return p;
      } catch {
        // not here
      }
    }
  }
  return '';
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.unref();
    s.on('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

// Starts build/sztanga on a free port.  Resolves to
// { url, port, stdout(), stderr(), stop() } once it answers HTTP.
export async function startServer() {
  const port = await freePort();
  const proc = spawn(path.join(buildDir, 'sztanga'), [], {
    cwd: path.join(buildDir, 'www'),
    env: { ...process.env, SZTANGA_HTTP_PORT: String(port) },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let out = '';
  let err = '';
  proc.stdout.on('data', (d) => { out += d; });
  proc.stderr.on('data', (d) => { err += d; });
  const exited = new Promise((resolve) => proc.on('exit', resolve));
  const url = `http://127.0.0.1:${port}`;

  const deadline = Date.now() + 10000;
  for (;;) {
    if (proc.exitCode !== null) throw new Error(`server exited with ${proc.exitCode}: ${err}`);
    try {
      await fetch(`${url}/logowanie`, { redirect: 'manual' });
      break;
    } catch {
      if (Date.now() > deadline) {
        proc.kill('SIGKILL');
        throw new Error(`server did not answer on ${url}: ${err}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }
  return {
    url,
    port,
    stdout: () => out,
    stderr: () => err,
    async stop() {
      if (proc.exitCode === null) {
        proc.kill('SIGTERM');
        const t = setTimeout(() => proc.kill('SIGKILL'), 3000);
        await exited;
        clearTimeout(t);
      }
    },
  };
}

// Runs SQL on the test database; returns the rows as arrays of texts.
export function sql(statement) {
  const e = process.env;
  const args = ['--no-defaults', '--default-character-set=utf8mb4', '-h', e.SZTANGA_DB_HOST || '127.0.0.1',
    '-P', e.SZTANGA_DB_PORT || '3306', '-u', e.SZTANGA_DB_USER, '-N', '-B', 'baza', '-e', statement];
  const text = execFileSync('mariadb', args, {
    env: { ...e, MYSQL_PWD: e.SZTANGA_DB_PASSWORD || '' },
    encoding: 'utf8',
  });
  // The weights and measurements are DECIMAL(6,2): "62.50" and "60.00" come
  // back as the system writes them, "62.5" and "60" (no text column of the
  // tests holds a number of that shape).
  const liczba = (v) => (/^-?\d+\.\d\d$/.test(v) ? v.replace(/\.?0+$/, '') : v);
  return text.split('\n').filter((l) => l !== '').map((l) => l.split('\t').map(liczba));
}

// The shared catalogue and its owner, loaded again in case an earlier test
// emptied the tables (the seeds add only what is missing).
export function zasiejKatalog() {
  for (const f of ['seed_admin.sql', 'seed_cwiczenia.sql']) sql(readFileSync(path.join(repo, 'db', f), 'utf8'));
}

// A quoted SQL text literal.
export function q(s) {
  return `'${String(s).replace(/\\/g, '\\\\').replace(/'/g, "\\'")}'`;
}

// A login that no other run uses.
export function uniqueLogin(prefix = 'test') {
  return `${prefix}-${Date.now().toString(36)}-${randomBytes(3).toString('hex')}`;
}

async function postForm(url, fields, cookie = '') {
  const headers = { 'Content-Type': 'application/x-www-form-urlencoded' };
  if (cookie) headers.Cookie = cookie;
  return fetch(url, { method: 'POST', body: new URLSearchParams(fields).toString(), headers, redirect: 'manual' });
}

// Registers through the registration form; returns the page's HTML.
export async function register(server, login, haslo) {
  const res = await postForm(`${server.url}/rejestracja/`, { Login: login, Haslo: haslo });
  return res.text();
}

// Logs in through the login form; returns the session cookie "logowanie=..."
// (throws when the login sets no session).
export async function login(server, login, haslo) {
  const res = await postForm(`${server.url}/logowanie`, { Login: login, Haslo: haslo });
  await res.text();
  for (const c of res.headers.getSetCookie()) {
    const m = /^logowanie=([0-9a-f]+);/.exec(c);
    if (m) return `logowanie=${m[1]}`;
  }
  throw new Error(`login of ${login} set no session`);
}

// Registers and logs in a new user; returns { login, haslo, id, cookie }.
export async function newUser(server, prefix = 'test') {
  const name = uniqueLogin(prefix);
  const haslo = `haslo-${randomBytes(6).toString('hex')}`;
  await register(server, name, haslo);
  const cookie = await login(server, name, haslo);
  const [[id]] = sql(`SELECT id_uzytkownik FROM uzytkownicy WHERE login=${q(name)}`);
  return { login: name, haslo, id: Number(id), cookie };
}

// A headless Chromium (Debian's package) through playwright-core.
export async function launchBrowser() {
  const { chromium } = await import('playwright-core');
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
      '--disable-sync'],
  });
}

// The set-up every browser test file shares: the server and a Chromium,
// started before the file's first test and stopped after its last.
//   catalogue: load the shared catalogue first (an earlier file may have
//     emptied the tables);
//   prepare(suite): runs once both are up, for the file's own rows.
// Returns { skip, server, browser }: skip is why the tests cannot run here
// (false when they can; pass it as the tests' `{ skip }`), server and
// browser are set by the time the tests run.
// The server dates what it stores by its own local clock, and the tests
// compute "today" the same way: a file that started just before midnight would
// see two days.  A file is done in well under this margin.
const MIDNIGHT_MARGIN_MS = 120000;
export async function awayFromMidnight(now = new Date()) {
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  const left = midnight - now;
  if (left < MIDNIGHT_MARGIN_MS) await new Promise((r) => setTimeout(r, left + 1000));
}

export function browserSuite({ catalogue = false, prepare } = {}) {
  const suite = { skip: whyNot() || false, server: null, browser: null };
  before(async () => {
    if (suite.skip) return;
    await awayFromMidnight();
    if (catalogue) zasiejKatalog();
    suite.server = await startServer();
    suite.browser = await launchBrowser();
    if (prepare) await prepare(suite);
  });
  after(async () => {
    if (suite.browser) await suite.browser.close();
    if (suite.server) await suite.server.stop();
  });
  return suite;
}

// A browser context that carries the user's session cookie for the server.
export async function contextFor(browser, server, user) {
  const context = await browser.newContext();
  const [name, value] = user.cookie.split('=');
  await context.addCookies([{ name, value, url: server.url }]);
  return context;
}
