// The service worker (served as /pracownik.js, so that it controls the whole
// site).  It keeps
//   - the shell: styles, scripts, Chart.js and the icons, answered from the
//     cache at once and refreshed behind;
//   - the last version of the logged-in user's log, day, plan and history pages,
//     fetched from the network first and answered from the cache only when
//     the network fails, with the strip "Bez sieci — dane z HH:MM".
// Nothing else is kept: no answer to a POST, no login or import page, no
// access-denied page.  The pages go whenever anything passes /logowanie
// (a login or a logout: the next pages may be another user's) and when a
// page says the user changed (message {rodzaj: 'wyczysc'}).
'use strict';

var WERSJA = '1';
var POWLOKA = 'sztanga-powloka-' + WERSJA;
var STRONY = 'sztanga-strony';
var SKLEPY = [POWLOKA, STRONY];

var PLIKI = [
  '/static/sztanga.css', '/static/dziennik.css', '/static/historia.css', '/static/serie.css',
  '/static/siec.js', '/static/kolejka.js', '/static/nawigacja.js', '/static/potwierdz.js', '/static/odswiezanie.js',
  '/static/dziennik.js', '/static/liczby.js', '/static/talerze.js', '/static/przerwa.js',
  '/static/historia.js', '/static/planer.js', '/static/tabele.js', '/static/stan.js',
  '/static/vendor/chart-4.6.3.umd.min.js',
  '/static/favicon.svg', '/static/ikona-192.png', '/static/ikona-512.png', '/static/ikona-maskowalna-512.png',
  '/static/sztanga.webmanifest',
];

// The pages kept: the log, one day of it (where sets are added), the plan
// and one exercise's history (each day and name its own page).
function zapamietywana(url) {
  return url.pathname === '/wypisz/' || url.pathname === '/dzien/' || url.pathname === '/planer/' ||
    url.pathname === '/historia/';
}

// Raised by every clearing: a page fetched before it is not stored after it.
var pokolenie = 0;

// Never fails: a storage error must not stand between the user and a login.
function wyczysc() {
  pokolenie++;
  return caches.delete(STRONY).catch(function () { return false; });
}

self.addEventListener('install', function (e) {
  // One file that cannot be fetched does not keep the worker out.
  e.waitUntil(caches.open(POWLOKA).then(function (c) {
    return Promise.all(PLIKI.map(function (p) { return c.add(p).catch(function () {}); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (nazwy) {
    return Promise.all(nazwy.filter(function (n) { return SKLEPY.indexOf(n) < 0; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('message', function (e) {
  if (e.data && e.data.rodzaj === 'wyczysc') e.waitUntil(wyczysc());
});

function dwieCyfry(n) { return (n < 10 ? '0' : '') + n; }

function bezSieci(html, kiedy) {
  var d = new Date(kiedy);
  var pasek = '<p class="bez-sieci" id="bez-sieci" role="status">Bez sieci — dane z ' +
    dwieCyfry(d.getHours()) + ':' + dwieCyfry(d.getMinutes()) + '</p>\n';
  var znacznik = '<main id="tresc">\n';
  var i = html.indexOf(znacznik);
  return i < 0 ? html : html.slice(0, i + znacznik.length) + pasek + html.slice(i + znacznik.length);
}

var NAGLOWKI = { 'Content-Type': 'text/html; charset=utf-8' };

// When a page was never kept: a short page of our own in the shared look.
function brakStrony() {
  var html = '<!DOCTYPE html>\n<html lang="pl">\n<head>\n<meta charset="utf-8">\n' +
    '<meta name="viewport" content="width=device-width, initial-scale=1">\n<title>Bez sieci — Sztanga</title>\n' +
    '<link rel="stylesheet" href="/static/sztanga.css">\n<script src="/static/siec.js" defer></script>\n</head>\n' +
    '<body>\n<main id="tresc">\n<p class="bez-sieci" id="bez-sieci" role="status">Bez sieci</p>\n' +
    '<h1>Bez sieci</h1>\n<p>Tej strony nie ma jeszcze w pamięci urządzenia. Dziennik, plan i historie ćwiczeń ' +
    'otwarte wcześniej działają bez sieci.</p>\n<p><a class="przycisk" href="/wypisz/">Dziennik</a></p>\n</main>\n' +
    '</body>\n</html>\n';
  return new Response(html, { headers: NAGLOWKI });
}

function zPamieci(klucz) {
  return caches.open(STRONY).then(function (c) { return c.match(klucz); }).then(function (odp) {
    if (!odp) return brakStrony();
    var kiedy = Number(odp.headers.get('X-Sztanga-Zapisano')) || Date.now();
    return odp.text().then(function (html) { return new Response(bezSieci(html, kiedy), { headers: NAGLOWKI }); });
  }).catch(brakStrony);
}

// The access-denied page (an expired session) is never kept.
function doZapamietania(html) {
  return html.indexOf('id="brak-dostepu-tytul"') < 0;
}

function strona(e, url) {
  var klucz = url.pathname + url.search;
  var przed = pokolenie;
  return fetch(e.request).then(function (odp) {
    var typ = odp.headers.get('Content-Type') || '';
    if (odp.status === 200 && typ.indexOf('text/html') === 0) {
      var kopia = odp.clone();
      e.waitUntil(kopia.text().then(function (html) {
        if (!doZapamietania(html) || przed !== pokolenie) return undefined;
        return caches.open(STRONY).then(function (c) {
          if (przed !== pokolenie) return undefined;
          var h = { 'Content-Type': typ, 'X-Sztanga-Zapisano': String(Date.now()) };
          return c.put(klucz, new Response(html, { headers: h }));
        });
      }));
    }
    return odp;
  }).catch(function () { return zPamieci(klucz); });
}

function plik(e) {
  return caches.open(POWLOKA).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (zapisany) {
      var sciezka = new URL(e.request.url).pathname;
      var siec = fetch(e.request).then(function (odp) {
        if (odp.status === 200 && PLIKI.indexOf(sciezka) >= 0) return c.put(e.request, odp.clone()).then(function () { return odp; });
        return odp;
      });
      if (zapisany) {
        e.waitUntil(siec.catch(function () {}));
        return zapisany;
      }
      return siec;
    });
  }, function () { return fetch(e.request); });
}

self.addEventListener('fetch', function (e) {
  var req = e.request;
  var url = new URL(req.url);
  if (url.origin !== self.location.origin) return;
  if (url.pathname === '/logowanie') {
    e.respondWith(wyczysc().then(function () { return fetch(req); }));
    return;
  }
  if (req.method !== 'GET') {
    // A save posted from the log when the network is gone: the page keeps
    // it (siec.js), and the log as last seen stands in for the answer.
    if (req.mode === 'navigate' && (url.pathname === '/wypisz/' || url.pathname === '/zapiszdzien/' ||
        url.pathname === '/seria/dodaj')) {
      e.respondWith(fetch(req).catch(function () { return zPamieci('/wypisz/'); }));
    }
    return;
  }
  if (url.pathname.indexOf('/static/') === 0) {
    e.respondWith(plik(e));
    return;
  }
  if (req.mode !== 'navigate') return;
  if (zapamietywana(url)) {
    e.respondWith(strona(e, url));
  } else if (url.pathname === '/start/') {
    // The installed app opens here: without a network, on the log.
    e.respondWith(fetch(req).catch(function () { return zPamieci('/wypisz/'); }));
  }
});
