// Today at a glance on the log page.  Asks "/dane/dzisiaj" what was recorded
// today and last time for each planned exercise: a row done today says so
// ("Zrobione dziś: 8 × 85 kg × 3") and no longer offers its fields, a row not
// yet done shows the last entry ("Ostatnio: 8 × 85 kg, 19.12.2026").  After a
// save the confirmation names the exercise and what was stored, and the page
// lands on the next row not yet done.  Without this script the page shows the plan alone.
(function () {
  'use strict';
  if (window.sztangaDziennik) return;
  window.sztangaDziennik = true;

  var KLUCZ = 'sztanga.zapisane';

  function schowek() {
    try {
      return window.sessionStorage;
    } catch (e) {
      return null;
    }
  }

  function nazwa(wiersz) {
    var th = wiersz.querySelector('th[scope="row"]');
    return th ? th.textContent.trim() : '';
  }

  function wiersze() {
    return Array.prototype.slice.call(document.querySelectorAll('table.dziennik tbody tr'));
  }

  // The exercise of a save, remembered over the page load that follows it.
  document.addEventListener('submit', function (e) {
    var f = e.target;
    if (!(f instanceof HTMLFormElement) || !f.querySelector('input[name="Akcja"][value="zatwierdz"]')) return;
    var s = schowek();
    var n = f.querySelector('input[name="Nazwa"]');
    if (s && n) s.setItem(KLUCZ, n.value.trim());
  });

  function znacznik(klasa, etykieta, tekst) {
    var p = document.createElement('p');
    p.className = 'znacznik ' + klasa;
    var b = document.createElement('strong');
    b.textContent = etykieta;
    p.appendChild(b);
    p.appendChild(document.createTextNode(' ' + tekst));
    return p;
  }

  // The day picker of each row: today back to the same day a year ago,
  // yesterday at first (today has its own save).
  function dni(dzisiaj) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(dzisiaj || '');
    if (!m) return;
    var od = (Number(m[1]) - 1) + '-' + m[2] + '-' + (m[2] === '02' && m[3] === '29' ? '28' : m[3]);
    var d = new Date(Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3]) - 1));
    var wczoraj = d.toISOString().slice(0, 10);
    document.querySelectorAll('table.dziennik details.inny-dzien input[name="Data"]').forEach(function (p) {
      p.max = dzisiaj;
      p.min = od;
      if (!p.value) p.value = wczoraj;
    });
  }

  function oznacz(dane) {
    dni(dane.dzisiaj);
    var wg = {};
    (dane.cwiczenia || []).forEach(function (c) { wg[String(c.nazwa).trim()] = c; });
    wiersze().forEach(function (w) {
      var c = wg[nazwa(w)];
      var komorka = w.querySelector('td.zapis');
      var formularz = komorka && komorka.querySelector('form');
      if (!c || !komorka || !formularz) return;
      // The best so far: a weight far above it is asked about (liczby.js).
      if (c.rekord !== null && c.rekord !== undefined) formularz.setAttribute('data-rekord', String(c.rekord));
      if (c.zrobione) {
        w.classList.add('zrobione');
        var p = znacznik('zrobione-dzis', 'Zrobione dziś:', c.zrobione);
        var a = document.createElement('a');
        a.href = '/historia/?Nazwa=' + encodeURIComponent(c.nazwa) + '#dzien-' + dane.dzisiaj;
        a.textContent = 'Popraw w historii';
        a.className = 'popraw';
        p.appendChild(document.createTextNode(' '));
        p.appendChild(a);
        komorka.insertBefore(p, formularz);
        formularz.hidden = true;
        // Another day stays within reach: the row's fields with the day
        // picker only.
        var inny = formularz.querySelector('details.inny-dzien');
        if (inny) {
          var b = document.createElement('button');
          b.type = 'button';
          b.className = 'drugorzedny zapisz-inny-dzien';
          b.textContent = 'Zapisz inny dzień';
          b.addEventListener('click', function () {
            formularz.classList.add('tylko-inny-dzien');
            formularz.hidden = false;
            inny.open = true;
            b.hidden = true;
            var d = inny.querySelector('input[name="Data"]');
            if (d) d.focus();
          });
          komorka.insertBefore(b, formularz);
        }
      } else if (c.ostatnio) {
        komorka.insertBefore(znacznik('ostatnio', 'Ostatnio:', c.ostatnio), formularz);
      }
    });
  }

  // After a save: name the exercise in the confirmation and land on the
  // next row not yet done (after the saved one, then from the top).
  function wyladuj(zapisane, zrobione) {
    var potwierdzenie = document.getElementById('zapisano-trening');
    if (!zapisane || !potwierdzenie || window.getComputedStyle(potwierdzenie).display === 'none') return;
    var b = document.createElement('strong');
    b.className = 'zapisane-cwiczenie';
    b.textContent = 'Zapisano: ' + zapisane + (zrobione ? ', ' + zrobione : '') + '.';
    potwierdzenie.appendChild(document.createTextNode(' '));
    potwierdzenie.appendChild(b);

    var lista = wiersze();
    var od = 0;
    for (var i = 0; i < lista.length; i++) {
      if (nazwa(lista[i]) === zapisane) od = i + 1;
    }
    var nastepny = null;
    for (var k = 0; k < lista.length && !nastepny; k++) {
      var w = lista[(od + k) % lista.length];
      if (!w.classList.contains('zrobione') && nazwa(w) !== zapisane) nastepny = w;
    }
    var dalej = document.createElement('span');
    dalej.className = 'dalej-w-planie';
    if (!nastepny) {
      dalej.textContent = ' Na dziś wszystko z planu zrobione.';
      potwierdzenie.appendChild(dalej);
      return;
    }
    dalej.textContent = ' Następne: ' + nazwa(nastepny) + '.';
    potwierdzenie.appendChild(dalej);
    nastepny.classList.add('nastepny');
    var naglowek = nastepny.querySelector('th[scope="row"]');
    naglowek.setAttribute('tabindex', '-1');
    naglowek.focus({ preventScroll: true });
    var y = nastepny.getBoundingClientRect().top + window.scrollY - Math.round(window.innerHeight * 0.3);
    window.scrollTo(0, Math.max(0, y));
  }

  // The set log under each exercise (static/serie.js), with its styles.
  function serie() {
    if (!document.querySelector('table.dziennik') || document.querySelector('script[src="/static/serie.js"]')) return;
    var css = document.createElement('link');
    css.rel = 'stylesheet';
    css.href = '/static/serie.css';
    document.head.appendChild(css);
    var js = document.createElement('script');
    js.src = '/static/serie.js';
    document.head.appendChild(js);
  }

  function start() {
    serie();
    var s = schowek();
    var zapisane = s ? s.getItem(KLUCZ) : null;
    if (s) s.removeItem(KLUCZ);
    if (!document.querySelector('table.dziennik')) return;
    fetch('/dane/dzisiaj', { credentials: 'same-origin', headers: { Accept: 'application/json' } })
      .then(function (r) {
        var typ = r.headers.get('Content-Type') || '';
        return r.ok && typ.indexOf('application/json') === 0 ? r.json() : null;
      })
      .then(function (dane) {
        var zrobione = null;
        if (dane) {
          oznacz(dane);
          (dane.cwiczenia || []).forEach(function (c) {
            if (String(c.nazwa).trim() === zapisane && c.zrobione) zrobione = c.zrobione;
          });
        }
        wyladuj(zapisane, zrobione);
      }, function () {
        wyladuj(zapisane, null);
      });
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
