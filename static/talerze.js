// The plate calculator of the log: for a weight on a 20 kg bar, the plates
// on each side from 25, 20, 15, 10, 5, 2.5 and 1.25 kg, the largest first.
// A weight that these plates cannot make exactly shows the nearest lighter
// one.  The weight of the exercise last touched on the page is filled in.
(function () {
  'use strict';
  if (window.sztangaTalerze) return;

  var GRYF = 20;
  var TALERZE = [25, 20, 15, 10, 5, 2.5, 1.25];

  // Plates for one side, in hundredths of a kilogram to stay exact.
  function naStrone(ciezar) {
    var reszta = Math.round((ciezar - GRYF) / 2 * 100);
    var out = [];
    TALERZE.forEach(function (t) {
      var t100 = Math.round(t * 100);
      while (reszta >= t100) { out.push(t); reszta -= t100; }
    });
    return { talerze: out, reszta: reszta / 100 };
  }

  function kg(n) {
    return String(Math.round(n * 100) / 100).replace('.', ',') + ' kg';
  }

  // Runs of one plate: "25 kg × 2 + 10 kg".
  function opis(talerze) {
    var czesci = [];
    for (var i = 0; i < talerze.length;) {
      var j = i;
      while (j < talerze.length && talerze[j] === talerze[i]) j++;
      czesci.push(kg(talerze[i]) + (j - i > 1 ? ' × ' + (j - i) : ''));
      i = j;
    }
    return czesci.join(' + ');
  }

  function policz(tekst, wynik) {
    var t = String(tekst).trim().replace(',', '.');
    var n = /^\d+(\.\d+)?$/.test(t) ? Number(t) : NaN;
    wynik.removeAttribute('data-talerze');
    if (!isFinite(n) || t === '') {
      wynik.textContent = 'Wpisz ciężar sztangi w kilogramach, np. 62,5.';
      return;
    }
    if (n < GRYF) {
      wynik.textContent = 'To mniej niż sam gryf (' + kg(GRYF) + ').';
      return;
    }
    var s = naStrone(n);
    wynik.setAttribute('data-talerze', s.talerze.join(' '));
    if (s.talerze.length === 0 && s.reszta === 0) {
      wynik.textContent = 'Sam gryf, bez talerzy.';
      return;
    }
    var tekstWyniku = s.talerze.length ? 'Na każdą stronę: ' + opis(s.talerze) + '.' : 'Bez talerzy: sam gryf.';
    if (s.reszta > 0) {
      var blisko = GRYF + 2 * s.talerze.reduce(function (a, b) { return a + b; }, 0);
      tekstWyniku += ' Dokładnie ' + kg(n) + ' się nie da: to ' + kg(blisko) + ', brakuje ' + kg(s.reszta) + ' na stronę.';
    }
    wynik.textContent = tekstWyniku;
  }

  function el(tag, atrybuty, tekst) {
    var e = document.createElement(tag);
    for (var k in atrybuty) e.setAttribute(k, atrybuty[k]);
    if (tekst) e.textContent = tekst;
    return e;
  }

  function start() {
    var main = document.querySelector('main');
    if (!main) return;
    var sekcja = el('section', { 'class': 'talerze', 'aria-labelledby': 'talerze-tytul' });
    sekcja.appendChild(el('h2', { id: 'talerze-tytul' }, 'Kalkulator talerzy'));
    var pole = el('div', { 'class': 'pole' });
    pole.appendChild(el('label', { 'for': 'talerze-ciezar' }, 'Ciężar sztangi (kg)'));
    var wejscie = el('input', { id: 'talerze-ciezar', type: 'text', inputmode: 'decimal', autocomplete: 'off',
      'aria-describedby': 'talerze-opis' });
    pole.appendChild(wejscie);
    pole.appendChild(el('small', { id: 'talerze-opis', 'class': 'podpowiedz' },
      'Gryf 20 kg; talerze 25, 20, 15, 10, 5, 2,5 i 1,25 kg.'));
    sekcja.appendChild(pole);
    var wynik = el('output', { 'for': 'talerze-ciezar', 'class': 'talerze-wynik', 'aria-live': 'polite' });
    sekcja.appendChild(wynik);
    var przed = main.querySelector('section.przerwa');
    main.insertBefore(sekcja, przed || null);

    wejscie.addEventListener('input', function () { policz(wejscie.value, wynik); });
    // The weight of the exercise being filled in.
    main.addEventListener('focusin', function (e) {
      if (e.target.name === 'Ciezar' && e.target.value) {
        wejscie.value = e.target.value;
        policz(wejscie.value, wynik);
      }
    });
    main.addEventListener('input', function (e) {
      if (e.target.name === 'Ciezar') {
        wejscie.value = e.target.value;
        policz(wejscie.value, wynik);
      }
    });
    policz('', wynik);
  }

  window.sztangaTalerze = { naStrone: naStrone };
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
