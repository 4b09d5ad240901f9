// Saves that wait for the network: loaded by siec.js on the log, on the
// pages the service worker keeps, on the access-denied page and wherever
// saves wait.
//
// - A save of the log (the day's record: "Zapisz", or "Zapisz z tym dniem")
//   or of a set (the day page's "Dodaj serię") is first kept in IndexedDB
//   with its day and a random key, which the form then carries too.  Without a
//   network it stays there, shown as "czeka na sieć"; with one the form is
//   posted as without this script, and the page that answers tells what
//   happened: the log (saved or refused by the server: the entry goes), the
//   access-denied page (the session expired: the entry waits, and a login
//   form in place sends it and brings the user back to the page as typed),
//   or the log as last seen, without a network (the entry waits).
// - Waiting saves go, oldest first, to "/zapiszdzien/" or "/seria/dodaj"
//   with their day and key (the server records a key once) whenever a page loads with a
//   network, the network returns, or the user logs in in place.
// - Every page lists the waiting saves of the logged-in user; each can be
//   discarded.  Saves are kept per login and only that login sends them.
// A response that starts with a message page carries the page's head twice,
// so the script may load twice: the second run does nothing.
(function () {
  'use strict';
  if (window.sztangaKolejka) return;
  window.sztangaKolejka = true;

  var BAZA = 'sztanga';
  var SKLEP = 'zapisy';
  var LOGIN = 'sztanga-login';          // localStorage: who was last seen logged in
  var W_DRODZE = 'sztanga-w-drodze';    // sessionStorage: the key of the save being posted
  var WPISANE = 'sztanga-wpisane';      // sessionStorage: what the page's fields held
  var PRZYWROC = 'sztanga-przywroc';    // sessionStorage: fill them in on the next page
  var STARY_W_DRODZE = 2 * 60 * 1000;   // a post with no page after it for this long waits again
  var DZIEN = '/zapiszdzien/';          // where a day's record is sent
  var SERIA = '/seria/dodaj';           // where a set is sent

  function czytaj(gdzie, klucz) {
    try { return window[gdzie].getItem(klucz); } catch (e) { return null; }
  }
  function pisz(gdzie, klucz, wartosc) {
    try {
      if (wartosc === null) window[gdzie].removeItem(klucz);
      else window[gdzie].setItem(klucz, wartosc);
    } catch (e) { /* storage refused: the page works as without it */ }
  }

  // ---------------------------------------------------------------- IndexedDB

  var polaczenie = null;
  function baza() {
    if (polaczenie) return polaczenie;
    polaczenie = new Promise(function (ok, blad) {
      if (!window.indexedDB) return blad(new Error('brak IndexedDB'));
      var r = indexedDB.open(BAZA, 1);
      r.onupgradeneeded = function () { r.result.createObjectStore(SKLEP, { keyPath: 'klucz' }); };
      r.onsuccess = function () { ok(r.result); };
      r.onerror = function () { blad(r.error); };
    });
    return polaczenie;
  }

  function sklep(tryb, praca) {
    return baza().then(function (db) {
      return new Promise(function (ok, blad) {
        var t = db.transaction(SKLEP, tryb);
        var wynik = praca(t.objectStore(SKLEP));
        t.oncomplete = function () { ok(wynik && 'result' in wynik ? wynik.result : undefined); };
        t.onerror = function () { blad(t.error); };
        t.onabort = function () { blad(t.error); };
      });
    });
  }

  function wszystkie() {
    return sklep('readonly', function (s) { return s.getAll(); }).then(function (lista) {
      return (lista || []).sort(function (a, b) { return a.kiedy - b.kiedy; });
    });
  }
  function zapisz(w) { return sklep('readwrite', function (s) { s.put(w); }); }
  function usun(klucz) { return sklep('readwrite', function (s) { s.delete(klucz); }); }
  function zmien(klucz, zmiany) {
    return sklep('readwrite', function (s) {
      var r = s.get(klucz);
      r.onsuccess = function () {
        if (!r.result) return;
        Object.keys(zmiany).forEach(function (k) { r.result[k] = zmiany[k]; });
        s.put(r.result);
      };
    });
  }

  // ---------------------------------------------------------------- helpers

  function nowyKlucz() {
    var b = new Uint8Array(16);
    crypto.getRandomValues(b);
    return Array.prototype.map.call(b, function (x) { return (x < 16 ? '0' : '') + x.toString(16); }).join('');
  }

  function dzisiaj() {
    var d = new Date();
    return d.getFullYear() + '-' + ('0' + (d.getMonth() + 1)).slice(-2) + '-' + ('0' + d.getDate()).slice(-2);
  }

  // The day picker's first choice (dziennik.js sets it when it can).
  function wczoraj() {
    var d = new Date();
    d.setDate(d.getDate() - 1);
    return d.getFullYear() + '-' + ('0' + (d.getMonth() + 1)).slice(-2) + '-' + ('0' + d.getDate()).slice(-2);
  }

  function dataPolska(d) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(d || '');
    return m ? m[3] + '.' + m[2] + '.' + m[1] : d;
  }

  function ktoZalogowany() { return czytaj('localStorage', LOGIN) || ''; }

  function bezSieci() {
    return navigator.onLine === false || !!document.getElementById('bez-sieci');
  }

  function stronaOdmowy(doc) { return !!(doc || document).getElementById('brak-dostepu-tytul'); }

  // Who is logged in now: the login, '' for nobody, null without a network.
  function sprawdzKonto() {
    return fetch('/konto/', { credentials: 'same-origin', cache: 'no-store' })
      .then(function (odp) { return odp.text(); })
      .then(function (html) {
        var konto = new DOMParser().parseFromString(html, 'text/html').getElementById('konto');
        var login = konto ? konto.getAttribute('data-login') || '' : '';
        var byl = ktoZalogowany();
        if (login && byl && login !== byl) wyczyscStrony();
        if (login) pisz('localStorage', LOGIN, login);
        return login;
      })
      .catch(function () { return null; });
  }

  function wyczyscStrony() {
    if (navigator.serviceWorker && navigator.serviceWorker.controller) {
      navigator.serviceWorker.controller.postMessage({ rodzaj: 'wyczysc' });
    }
  }

  // ---------------------------------------------------------------- the list

  var OPIS_STANU = {
    czeka: 'czeka na sieć',
    sesja: 'czeka na zalogowanie',
    wysylany: 'wysyłanie…',
    odrzucony: 'nie zapisano',
  };

  var sekcja = null;

  function lista() {
    var login = ktoZalogowany();
    return wszystkie().then(function (w) {
      return w.filter(function (x) { return x.uzytkownik === login; });
    }).catch(function () { return []; });
  }

  function pokaz() {
    return lista().then(function (w) {
      var main = document.querySelector('main');
      if (!main) return;
      if (!sekcja) {
        sekcja = document.createElement('section');
        sekcja.className = 'czekajace';
        sekcja.id = 'czekajace';
        sekcja.setAttribute('aria-labelledby', 'czekajace-tytul');
        var pasek = document.getElementById('bez-sieci');
        main.insertBefore(sekcja, pasek ? pasek.nextSibling : main.firstChild);
      }
      sekcja.hidden = w.length === 0 && !logowanieWMiejscu;
      sekcja.textContent = '';
      if (w.length) {
        var h = document.createElement('h2');
        h.id = 'czekajace-tytul';
        h.textContent = w.length === 1 ? 'Zapis czekający na wysłanie' : 'Zapisy czekające na wysłanie (' + w.length + ')';
        sekcja.appendChild(h);
        var ul = document.createElement('ul');
        w.forEach(function (x) { ul.appendChild(pozycja(x)); });
        sekcja.appendChild(ul);
      }
      if (logowanieWMiejscu) sekcja.appendChild(logowanieWMiejscu);
    });
  }

  function pozycja(x) {
    var li = document.createElement('li');
    li.setAttribute('data-klucz', x.klucz);
    var stanTeraz = wTrakcie[x.klucz] ? 'wysylany' : x.stan;
    li.setAttribute('data-stan', stanTeraz);
    var opis = document.createElement('span');
    var p = x.pola;
    var kg = String(p.Ciezar).replace('.', ',');  // as the pages write weights
    opis.textContent = p.Nazwa + ': ' + (x.trasa === SERIA ? 'seria ' + kg + ' kg × ' + p.Powtorzenia
      : p.Powtorzenia + ' × ' + kg + ' kg × ' + p.Serie) + ', ' + dataPolska(x.dzien) + ' — ';
    var stan = document.createElement('strong');
    stan.className = 'stan';
    stan.textContent = OPIS_STANU[stanTeraz] || stanTeraz;
    opis.appendChild(stan);
    if (x.powod) opis.appendChild(document.createTextNode(': ' + x.powod));
    li.appendChild(opis);
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'drugorzedny';
    b.textContent = 'Odrzuć';
    b.setAttribute('aria-label', 'Odrzuć zapis: ' + p.Nazwa + ', ' + dataPolska(x.dzien));
    b.addEventListener('click', function () { usun(x.klucz).then(pokaz); });
    li.appendChild(b);
    return li;
  }

  // ---------------------------------------------------------------- keeping a save

  var ponownie = typeof WeakSet === 'function' ? new WeakSet() : null;

  // The save forms of the page (the log's rows, the day page's sets), each
  // named by its action and exercise.
  function formularzeZapisu(cb) {
    document.querySelectorAll('table.dziennik td.zapis form, form[action^="/seria/dodaj"]').forEach(function (f) {
      var n = f.querySelector('input[name="Nazwa"]');
      if (n) cb(f, (f.getAttribute('action') || '') + '|' + n.value);
    });
  }

  function polaWidoczne(f) {
    return Array.prototype.filter.call(f.elements, function (p) {
      return p.name && p.type !== 'hidden' && p.type !== 'submit' && p.type !== 'button';
    });
  }

  function zapamietajWpisane() {
    var pola = {};
    formularzeZapisu(function (f, nazwa) {
      var wartosci = {};
      polaWidoczne(f).forEach(function (p) { wartosci[p.name] = p.value; });
      pola[nazwa] = wartosci;
    });
    pisz('sessionStorage', WPISANE, JSON.stringify({ strona: location.pathname + location.search, pola: pola }));
  }

  function przywrocWpisane() {
    if (czytaj('sessionStorage', PRZYWROC) !== '1') return;
    pisz('sessionStorage', PRZYWROC, null);
    var zapis = null;
    try { zapis = JSON.parse(czytaj('sessionStorage', WPISANE) || 'null'); } catch (e) { zapis = null; }
    pisz('sessionStorage', WPISANE, null);
    if (!zapis || !zapis.pola) return;
    formularzeZapisu(function (f, nazwa) {
      var wartosci = zapis.pola[nazwa];
      if (!wartosci) return;
      polaWidoczne(f).forEach(function (p) {
        if (wartosci[p.name] !== undefined && wartosci[p.name] !== '') p.value = wartosci[p.name];
      });
    });
  }

  // What a submitted form saves: DZIEN, SERIA, or '' for any other form.
  function trasaZapisu(f, przycisk) {
    var akcja = (przycisk && przycisk.getAttribute('formaction')) || f.getAttribute('action') || '';
    if (f.closest('table.dziennik') && f.querySelector('input[name="Akcja"][value="zatwierdz"]')) return DZIEN;
    return akcja.indexOf(SERIA) === 0 ? SERIA : '';
  }

  document.addEventListener('submit', function (e) {
    var f = e.target;
    if (!(f instanceof HTMLFormElement)) return;
    if (ponownie && ponownie.has(f)) {
      ponownie.delete(f);
      return;
    }
    var przycisk = e.submitter || null;
    var trasa = trasaZapisu(f, przycisk);
    if (!trasa || !window.indexedDB) return;
    var inny = trasa === SERIA || (przycisk && (przycisk.getAttribute('formaction') || '').indexOf(DZIEN) === 0);
    var pole = function (n) { var p = f.querySelector('[name="' + n + '"]'); return p ? p.value.trim() : ''; };
    var pola = {};
    if (trasa === DZIEN) {
      ['Nazwa', 'Powtorzenia', 'Ciezar', 'Serie'].forEach(function (n) { pola[n] = pole(n); });
    } else {
      new FormData(f).forEach(function (v, k) { if (k !== 'Klucz' && typeof v === 'string') pola[k] = v.trim(); });
    }
    var wpis = {
      klucz: nowyKlucz(),
      uzytkownik: ktoZalogowany(),
      kiedy: Date.now(),
      trasa: trasa,
      dzien: trasa === SERIA ? pole('Data') || dzisiaj() : inny ? pole('Data') || wczoraj() : dzisiaj(),
      pola: pola,
      strona: location.pathname + location.search,
      stan: bezSieci() ? 'czeka' : 'wysylany',
      powod: '',
    };
    e.preventDefault();
    var dalej = function () {
      if (ponownie) ponownie.add(f);
      if (typeof f.requestSubmit === 'function') f.requestSubmit(przycisk);
      else f.submit();
    };
    zapisz(wpis).then(function () {
      if (wpis.stan === 'czeka') {
        pokaz();
        return;
      }
      // Posted as without the script, with the key (the log's "Zapisz"
      // ignores it); the page that answers settles it.
      var k = f.querySelector('input[name="Klucz"]');
      if (!k) {
        k = document.createElement('input');
        k.type = 'hidden';
        k.name = 'Klucz';
        f.appendChild(k);
      }
      k.value = wpis.klucz;
      pisz('sessionStorage', W_DRODZE, wpis.klucz);
      zapamietajWpisane();
      dalej();
    }, dalej);
  });

  // The save posted from this tab, settled by the page that answered it.
  function rozstrzygnij() {
    var klucz = czytaj('sessionStorage', W_DRODZE);
    pisz('sessionStorage', W_DRODZE, null);
    // Any page of the site but the access-denied one and a kept copy: the
    // server has answered the post.
    var zwykla = !!document.querySelector('ul.nie-gdy-gosc') && !stronaOdmowy() && !document.getElementById('bez-sieci');
    return wszystkie().then(function (w) {
      var prace = [];
      w.forEach(function (x) {
        if (x.stan !== 'wysylany') return;
        if (x.klucz === klucz) {
          if (zwykla) prace.push(usun(x.klucz));
          else prace.push(zmien(x.klucz, { stan: stronaOdmowy() ? 'sesja' : 'czeka' }));
        } else if (Date.now() - x.kiedy > STARY_W_DRODZE) {
          // No page ever came for it: sent again with its key (a day that
          // holds it already answers so).
          prace.push(zmien(x.klucz, { stan: 'czeka' }));
        }
      });
      return Promise.all(prace);
    }).catch(function () {});
  }

  // ---------------------------------------------------------------- sending

  var wysylanie = null;
  var wTrakcie = {};  // keys being sent by this page

  function komunikat(html) {
    var doc = new DOMParser().parseFromString(html, 'text/html');
    var k = doc.querySelector('.komunikat strong');
    return { odmowa: stronaOdmowy(doc), tekst: k ? k.textContent.trim() : '' };
  }

  function wyslijJeden(x) {
    var dane = new URLSearchParams();
    Object.keys(x.pola).forEach(function (k) { dane.set(k, x.pola[k]); });
    dane.set('Data', x.dzien);
    dane.set('Klucz', x.klucz);
    var trasa = x.trasa || DZIEN;
    var naglowki = trasa === SERIA ? { Accept: 'application/json' } : {};
    var stan = function (s, powod) {
      return zmien(x.klucz, powod === undefined ? { stan: s } : { stan: s, powod: powod });
    };
    // Marked on the page only: a page left in the middle of it sends the
    // save again, and its key keeps it from being recorded twice.
    wTrakcie[x.klucz] = true;
    return pokaz().then(function () {
      return fetch(trasa, { method: 'POST', body: dane, headers: naglowki, credentials: 'same-origin', cache: 'no-store' });
    }).then(function (odp) {
      var json = (odp.headers.get('Content-Type') || '').indexOf('application/json') === 0;
      return (json ? odp.json() : odp.text()).then(function (tresc) {
        if (json) {
          if (tresc.zapisano) return usun(x.klucz).then(function () { return 'ok'; });
          return stan('odrzucony', tresc.komunikat || '').then(function () { return 'odrzucony'; });
        }
        var k = komunikat(tresc);
        if (k.odmowa) return stan('sesja').then(function () { return 'sesja'; });
        if (odp.status === 200) return usun(x.klucz).then(function () { return 'ok'; });
        if (odp.status === 400 || odp.status === 409) {
          return stan('odrzucony', k.tekst).then(function () { return 'odrzucony'; });
        }
        return stan('czeka').then(function () { return 'stop'; });
      });
    }, function () {
      return stan('czeka').then(function () { return 'stop'; });
    }).then(function (wynik) {
      delete wTrakcie[x.klucz];
      return wynik;
    });
  }

  // Sends what waits of the logged-in user; resolves to the number sent.
  // `znany`: who /konto/ just said is logged in (else it is asked).
  function wyslij(znany) {
    if (wysylanie) return wysylanie;
    wysylanie = wszystkie().then(function (w) {
      var login = ktoZalogowany();
      var doWyslania = w.filter(function (x) {
        return x.uzytkownik === login && (x.stan === 'czeka' || x.stan === 'sesja');
      });
      if (!doWyslania.length || navigator.onLine === false) return 0;
      return (znany !== undefined ? Promise.resolve(znany) : sprawdzKonto()).then(function (teraz) {
        if (teraz === null) return 0;
        if (teraz === '' || teraz !== login) {
          // The session ended: the saves wait for their user's login.
          return Promise.all(doWyslania.map(function (x) { return zmien(x.klucz, { stan: 'sesja' }); }))
            .then(function () { pokazLogowanie(login); return 0; });
        }
        var wyslane = 0;
        var kolejny = function (i) {
          if (i >= doWyslania.length) return wyslane;
          return wyslijJeden(doWyslania[i]).then(function (wynik) {
            if (wynik === 'ok') wyslane++;
            if (wynik === 'sesja') {
              pokazLogowanie(login);
              return wyslane;
            }
            if (wynik === 'stop') return wyslane;
            return kolejny(i + 1);
          });
        };
        return kolejny(0);
      });
    }).catch(function () { return 0; }).then(function (n) {
      wysylanie = null;
      return pokaz().then(function () {
        if (n > 0) ogloszenie(n);
        return n;
      });
    });
    return wysylanie;
  }

  function ogloszenie(n) {
    if (!sekcja) return;
    var p = document.createElement('p');
    p.className = 'potwierdzenie wyslano';
    p.setAttribute('role', 'status');
    p.textContent = (n === 1 ? 'Wysłano 1 zapis. ' : 'Wysłano zapisy: ' + n + '. ');
    if (document.getElementById('o-dzienniku')) {
      var a = document.createElement('a');
      a.href = '/wypisz/';
      a.textContent = 'Odśwież dziennik';
      p.appendChild(a);
    }
    sekcja.hidden = false;
    sekcja.appendChild(p);
  }

  // ---------------------------------------------------------------- login in place

  var logowanieWMiejscu = null;

  function pokazLogowanie(login) {
    if (logowanieWMiejscu) return pokaz();
    var f = document.createElement('form');
    f.className = 'formularz logowanie-w-miejscu';
    f.method = 'post';
    f.action = '/logowanie';
    f.innerHTML = '<h2>Sesja wygasła — zaloguj się, a zapisy zostaną wysłane</h2>' +
      '<label for="wmiejscu-login">Login</label><input id="wmiejscu-login" name="Login" type="text" required ' +
      'maxlength="255" autocomplete="username" autocapitalize="none" spellcheck="false">' +
      '<label for="wmiejscu-haslo">Hasło</label><input id="wmiejscu-haslo" name="Haslo" type="password" required ' +
      'autocomplete="current-password">' +
      '<p class="blad-logowania" role="alert" hidden></p>' +
      '<button type="submit">Zaloguj i wyślij</button>';
    f.querySelector('input[name="Login"]').value = login || '';
    f.addEventListener('submit', function (e) {
      e.preventDefault();
      zalogujWMiejscu(f);
    });
    logowanieWMiejscu = f;
    return pokaz();
  }

  function zalogujWMiejscu(f) {
    var blad = f.querySelector('.blad-logowania');
    var przycisk = f.querySelector('button');
    przycisk.disabled = true;
    blad.hidden = true;
    var dane = new URLSearchParams(new FormData(f));
    var byl = ktoZalogowany();
    fetch('/logowanie', { method: 'POST', body: dane, credentials: 'same-origin', cache: 'no-store' })
      .then(function (odp) { return odp.text(); })
      .then(sprawdzKonto)
      .then(function (teraz) {
        przycisk.disabled = false;
        if (teraz === null) throw new Error('Brak sieci — spróbuj ponownie, gdy wróci.');
        if (!teraz) throw new Error('Nieprawidłowy login lub hasło.');
        logowanieWMiejscu = null;
        // Another user: the saves stay with the one who made them, and so
        // does what was typed.
        if (byl && teraz !== byl) {
          pisz('sessionStorage', WPISANE, null);
          location.assign('/wypisz/');
          return undefined;
        }
        return wszystkie().then(function (w) {
          // Saves made before anybody was known to be logged in.
          return Promise.all(w.filter(function (x) { return !x.uzytkownik; })
            .map(function (x) { return zmien(x.klucz, { uzytkownik: teraz }); }));
        }).then(function () { return wyslij(teraz); }).then(function () {
          return wszystkie();
        }).then(function (w) {
          var moje = w.filter(function (x) { return x.uzytkownik === teraz; });
          var zostalo = moje.filter(function (x) { return x.stan !== 'odrzucony'; }).length;
          if (zostalo) return pokaz();
          // Back where the user was, with what was typed.
          var cel = JSON.parse(czytaj('sessionStorage', WPISANE) || 'null');
          pisz('sessionStorage', PRZYWROC, '1');
          location.assign(cel && cel.strona ? cel.strona : '/wypisz/');
          return undefined;
        });
      })
      .catch(function (err) {
        przycisk.disabled = false;
        blad.textContent = err && err.message ? err.message : 'Nie udało się zalogować.';
        blad.hidden = false;
      });
  }

  // ---------------------------------------------------------------- start

  function start() {
    // A login or a logout: the waiting saves stay with their login, the
    // pages kept by the worker went with the request.
    if (location.pathname === '/logowanie') pisz('localStorage', LOGIN, null);
    rozstrzygnij().then(function () {
      przywrocWpisane();
      if (stronaOdmowy()) {
        return lista().then(function (w) {
          if (w.some(function (x) { return x.stan === 'sesja' || x.stan === 'czeka'; })) pokazLogowanie(ktoZalogowany());
          else pokaz();
        });
      }
      if (bezSieci() || !document.querySelector('ul.nie-gdy-gosc')) return pokaz();
      // Who is logged in is asked before anything waiting is shown (the
      // session may be another user's now), on the pages the worker keeps
      // and whenever saves wait; other pages show what waits as it is.
      var kept = document.getElementById('o-dzienniku') || location.pathname === '/planer/' ||
        location.pathname === '/historia/' || location.pathname === '/dzien/';
      return wszystkie().catch(function () { return []; }).then(function (w) {
        if (!w.length && !kept) return pokaz();
        return sprawdzKonto().then(function (teraz) {
          return pokaz().then(function () { return w.length ? wyslij(teraz) : undefined; });
        });
      });
    });
    window.addEventListener('online', function () { wyslij(); });
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }

  // Saves submitted before this script was there (siec.js held them).
  (window.sztangaPrzedKolejka || []).splice(0).forEach(function (z) {
    if (typeof z.formularz.requestSubmit === 'function') z.formularz.requestSubmit(z.przycisk);
    else z.formularz.submit();
  });
})();
