// Bringing a log from another app: a Hevy file uploaded on a phone, two
// names the catalogue lacks mapped (one to a shared exercise, one created as
// an own exercise), the commit, and the records on the log and the results
// page; the export page gives the same records back as CSV.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { browserSuite, newUser, contextFor, sql } from './lib.mjs';
import { otworz, sprawdzCzysto, kliknij, obejrzyj } from './strona.mjs';

let user;
const suite = browserSuite({
  catalogue: true,
  prepare: async ({ server }) => {
    user = await newUser(server, 'import');
    // The results page lists the planned exercises.
    sql(`INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
         SELECT id_cwiczenie, ${user.id}, 8, 85, 3 FROM cwiczenie WHERE uzytkownik=1 AND nazwa IN ('Wyciskanie sztangi leżąc', 'Wiosłowanie sztangą w opadzie tułowia')`);
  },
});
const { skip } = suite;

const hevy = [
  '"title","start_time","end_time","description","exercise_title","superset_id","exercise_notes","set_index","set_type","weight_kg","reps","distance_km","duration_seconds","rpe"',
  '"Push","15 Sep 2025, 07:48","15 Sep 2025, 08:55","","Bench Press (Barbell)",,"ciężko, ale ""dobrze""\nnowa linia",0,"warmup",40,10,,,',
  '"Push","15 Sep 2025, 07:48","15 Sep 2025, 08:55","","Bench Press (Barbell)",,"",1,"normal",80,8,,,',
  '"Push","15 Sep 2025, 07:48","15 Sep 2025, 08:55","","Cable Crossover",,"",0,"normal",15.000000000000002,12,,,',
  '"Push","15 Sep 2025, 07:48","15 Sep 2025, 08:55","","Landmine Row",,"",0,"normal",30,10,,,',
  '"Push","16 Sep 2025, 07:48","16 Sep 2025, 08:55","","Landmine Row",,"",0,"normal",32.5,10,,,',
].join('\n');

test('import a Hevy file on a phone: preview, mapping, commit, results', { skip }, async () => {
  const context = await contextFor(suite.browser, suite.server, user);
  const page = await otworz(context, suite.server);
  await page.goto(`${suite.server.url}/wypisz/`);
  await kliknij(page, page.getByRole('navigation', { name: 'Menu główne' }).getByRole('link', { name: 'Eksport i import' }));
  await obejrzyj(page, '60-eksport');
  await kliknij(page, page.getByRole('main').getByRole('link', { name: 'Import', exact: true }));
  await obejrzyj(page, '61-import');

  // A file over 10 MiB is refused before it is sent.
  const plik = page.getByLabel('Plik do importu');
  await plik.setInputFiles({ name: 'duzy.csv', mimeType: 'text/csv', buffer: Buffer.alloc(10 * 1024 * 1024 + 1, 'a') });
  assert.equal(await plik.evaluate((e) => e.validationMessage), 'Plik jest większy niż 10 MiB; podziel go na mniejsze części.');
  await page.getByRole('button', { name: 'Wczytaj i pokaż podgląd' }).click();
  assert.equal(await page.locator('#podglad-tytul').count(), 0);

  await plik.setInputFiles({ name: 'hevy.csv', mimeType: 'text/csv', buffer: Buffer.from(hevy) });
  await kliknij(page, page.getByRole('button', { name: 'Wczytaj i pokaż podgląd' }));
  assert.equal(await page.locator('#podglad-tytul').innerText(), 'Podgląd — nic jeszcze nie zapisano');
  assert.equal(await page.locator('#podglad-dni').innerText(), '2 (15.09.2025 – 16.09.2025)');
  assert.equal(await page.locator('#podglad-dodac').innerText(), '4');
  assert.deepEqual(sql(`SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=${user.id}`), [['0']]);
  // Bench Press is the table's match; the other two wait for a choice.
  assert.equal(await page.getByLabel('Ćwiczenie w Sztandze').first().inputValue(), 'Wyciskanie sztangi leżąc');
  await obejrzyj(page, '62-import-podglad');
  // On a phone the commit button is on the first screen, above the names to map.
  const zapisz = await page.getByRole('button', { name: 'Zapisz import' }).boundingBox();
  const pierwsza = await page.getByRole('group', { name: /Landmine Row/ }).boundingBox();
  assert.ok(zapisz.y + zapisz.height <= 740 && zapisz.y < pierwsza.y, JSON.stringify({ zapisz, pierwsza }));

  const landmine = page.getByRole('group', { name: /Landmine Row/ });
  await landmine.getByLabel('Ćwiczenie w Sztandze').selectOption('Wiosłowanie sztangą w opadzie tułowia');
  const cable = page.getByRole('group', { name: /Cable Crossover/ });
  await cable.getByLabel('Ćwiczenie w Sztandze').selectOption('+');
  await cable.getByLabel('Partia mięśni nowego ćwiczenia').fill('klatka');
  await kliknij(page, page.getByRole('button', { name: 'Przelicz podgląd' }));
  assert.equal(await page.locator('#podglad-dodac').innerText(), '4');
  assert.equal(await page.getByRole('group', { name: /Landmine Row/ }).getByLabel('Ćwiczenie w Sztandze').inputValue(),
    'Wiosłowanie sztangą w opadzie tułowia');
  await kliknij(page, page.getByRole('button', { name: 'Zapisz import' }));
  assert.match(await page.getByRole('status').innerText(), /Import zapisany\. Dodano 4 zapisów treningów, 1 nowych ćwiczeń własnych\. Zachowane serie: 5, notatki dni: 1\./);
  await obejrzyj(page, '63-import-zapisany');

  await kliknij(page, page.getByRole('link', { name: 'Zobacz wyniki' }));
  const wyniki = await page.locator('main').innerText();
  assert.match(wyniki, /Wyciskanie sztangi leżąc/);
  assert.match(wyniki, /15\.09\.2025/);
  assert.match(wyniki, /16\.09\.2025/);
  assert.deepEqual(sql(`SELECT c.nazwa, t.data_t, t.ciezar, t.powtorzenia, t.serie FROM trening_rzeczywisty t
       JOIN cwiczenie c ON c.id_cwiczenie=t.id_cwiczenia WHERE t.id_uzytkownik=${user.id} ORDER BY t.data_t, c.nazwa`), [
    ['Cable Crossover', '2025-09-15', '15', '12', '1'],
    ['Wiosłowanie sztangą w opadzie tułowia', '2025-09-15', '30', '10', '1'],
    ['Wyciskanie sztangi leżąc', '2025-09-15', '80', '8', '1'],
    ['Wiosłowanie sztangą w opadzie tułowia', '2025-09-16', '32.5', '10', '1'],  // as the file has it
  ]);

  // The export gives them back.
  const res = await page.request.get(`${suite.server.url}/eksport/dziennik.csv`);
  assert.match(res.headers()['content-disposition'], /^attachment; filename="sztanga-dziennik-\d{4}-\d\d-\d\d\.csv"$/);
  assert.equal((await res.text()).split('\r\n')[1], '2025-09-15,Cable Crossover,12,15,1');
  sprawdzCzysto(page);
  await context.close();
});
