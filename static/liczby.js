// Every number field of the pages takes a comma or a dot in every browser
// language: "62,5" is accepted and sent as "62.5".  A number field of the
// browser takes the comma only where the browser speaks a comma language
// (elsewhere it drops it: "2,5" became 25), so the pages' number fields are
// text fields (data-min, data-max and data-miejsca, the places after the
// comma: 2 for weights, 1 for body measurements, 0 for counts) checked here;
// a field that cannot take what was typed says why and is not sent.  A number
// field of the browser's own kind left on a page becomes such a field.
//
// On the log, weight and repetitions get − / + buttons; their steps are the
// progression's (from /konto/), or 2.5 kg and 1 repetition when it has none.
(function () {
  'use strict';
  if (window.sztangaLiczby) return;
  window.sztangaLiczby = true;

  var POLA = 'input[data-min], input[type="number"]';
  var WZOR = /^\s*-?\d+(?:[.,]\d+)?\s*$/;

  function liczba(tekst) {
    return WZOR.test(tekst) ? Number(tekst.trim().replace(',', '.')) : NaN;
  }

  function miejsca(pole) {
    var m = pole.getAttribute('data-miejsca');
    return m === null ? 2 : Number(m);
  }

  function polski(n) {
    return String(n).replace('.', ',');
  }

  function sprawdz(pole) {
    var v = pole.value.trim();
    var min = Number(pole.getAttribute('data-min'));
    var max = Number(pole.getAttribute('data-max'));
    var m = miejsca(pole);
    var n = liczba(v);
    var ulamek = /[.,](\d*)$/.exec(v);
    var blad = '';
    if (v !== '' && (!isFinite(n) || n < min || n > max || (m === 0 && ulamek))) {
      blad = m === 0 ? 'Wpisz liczbę całkowitą od ' + min + ' do ' + max + '.'
        : 'Wpisz liczbę od ' + polski(min) + ' do ' + polski(max) + ', np. ' + (m === 1 ? '80,4' : '62,5') +
          ' (przecinek albo kropka).';
    } else if (ulamek && ulamek[1].replace(/0+$/, '').length > m) {
      blad = m === 2 ? 'Najwyżej dwa miejsca po przecinku, np. 61,25.' : 'Najwyżej jedno miejsce po przecinku, np. 80,4.';
    }
    pole.setCustomValidity(blad);
  }

  // Places of a number field of the browser's own kind, from its step.
  function miejscaKroku(krok) {
    if (!krok || krok === 'any') return 2;
    var k = String(krok).split('.')[1];
    return k ? Math.min(2, k.length) : 0;
  }

  function przygotuj(pole) {
    if (pole.type === 'number') {
      pole.setAttribute('data-min', pole.getAttribute('min') || '0');
      pole.setAttribute('data-max', pole.getAttribute('max') || '100000');
      pole.setAttribute('data-miejsca', String(miejscaKroku(pole.getAttribute('step'))));
      pole.removeAttribute('min');
      pole.removeAttribute('max');
      pole.removeAttribute('step');
      pole.type = 'text';
      pole.inputMode = miejsca(pole) > 0 ? 'decimal' : 'numeric';
      pole.autocomplete = 'off';
      pole.setAttribute('spellcheck', 'false');
    }
    pole.addEventListener('input', function () { sprawdz(pole); });
    sprawdz(pole);
  }

  // A value written back as the user writes it: with a comma when the field
  // had one.
  function zapisz(pole, n, przecinek) {
    var t = String(Math.round(n * 100) / 100);
    pole.value = przecinek ? t.replace('.', ',') : t;
    pole.dispatchEvent(new Event('input', { bubbles: true }));
  }

  var kroki = { ciezar: 2.5, powtorzenia: 1 };

  // "Więcej ciężaru (+2,5 kg)", "Mniej powtórzeń (−1)".
  function opisz(przycisk) {
    var ciezar = przycisk.getAttribute('data-pole') === 'Ciezar';
    var krok = ciezar ? kroki.ciezar : kroki.powtorzenia;
    var wiecej = Number(przycisk.getAttribute('data-kierunek')) > 0;
    var nazwa = (wiecej ? 'Więcej ' : 'Mniej ') + (ciezar ? 'ciężaru' : 'powtórzeń') +
      ' (' + (wiecej ? '+' : '−') + polski(krok) + (ciezar ? ' kg)' : ')');
    przycisk.setAttribute('aria-label', nazwa);
    przycisk.title = nazwa;
  }

  function przycisk(pole, kierunek) {
    var b = document.createElement('button');
    b.type = 'button';
    b.className = 'krok drugorzedny';
    b.textContent = kierunek > 0 ? '+' : '−';
    b.setAttribute('data-kierunek', String(kierunek));
    b.setAttribute('data-pole', pole.name);
    opisz(b);
    b.addEventListener('click', function () {
      var krok = pole.name === 'Ciezar' ? kroki.ciezar : kroki.powtorzenia;
      var v = pole.value.trim();
      var n = pole.name === 'Ciezar' ? liczba(v) : Number(v);
      if (!isFinite(n) || v === '') n = 0;
      var min = Number(pole.getAttribute('data-min') || pole.getAttribute('min') || 0);
      var max = Number(pole.getAttribute('data-max') || pole.getAttribute('max') || 100000);
      n = Math.min(max, Math.max(min, n + kierunek * krok));
      zapisz(pole, n, v.indexOf(',') >= 0);
    });
    return b;
  }

  function dodajKroki(pole) {
    // The buttons stand inside the field's label: the field keeps the
    // label's own words as its name.
    var etykieta = pole.closest('label');
    if (etykieta && !pole.hasAttribute('aria-label')) {
      var slowa = '';
      for (var n = etykieta.firstChild; n; n = n.nextSibling) if (n.nodeType === 3) slowa += n.textContent;
      if (slowa.trim()) pole.setAttribute('aria-label', slowa.trim());
    }
    var obudowa = document.createElement('span');
    obudowa.className = 'krokowe';
    pole.parentNode.insertBefore(obudowa, pole);
    obudowa.appendChild(przycisk(pole, -1));
    obudowa.appendChild(pole);
    obudowa.appendChild(przycisk(pole, 1));
    var rzad = pole.closest('.rzad');
    if (rzad) rzad.classList.add('z-krokami');
  }

  function wczytajKroki() {
    fetch('/konto/', { credentials: 'same-origin', cache: 'no-store' })
      .then(function (odp) { return odp.ok ? odp.text() : ''; })
      .then(function (html) {
        var konto = new DOMParser().parseFromString(html, 'text/html').getElementById('konto');
        if (!konto) return;
        var c = Number(konto.getAttribute('data-krok-ciezaru'));
        var p = Number(konto.getAttribute('data-krok-powtorzen'));
        if (c > 0) kroki.ciezar = c;
        if (p > 0) kroki.powtorzenia = p;
        var wszystkie = document.querySelectorAll('button.krok');
        for (var i = 0; i < wszystkie.length; i++) opisz(wszystkie[i]);
      })
      .catch(function () { /* the defaults stay */ });
  }

  function start() {
    var pola = document.querySelectorAll(POLA);
    for (var i = 0; i < pola.length; i++) przygotuj(pola[i]);
    var dziennik = document.querySelectorAll('.dziennik td.zapis input[name="Ciezar"], .dziennik td.zapis input[name="Powtorzenia"]');
    for (var j = 0; j < dziennik.length; j++) dodajKroki(dziennik[j]);
    if (dziennik.length > 0) wczytajKroki();
  }

  // A weight far above the exercise's best (data-rekord of the form, "102.5"
  // or "102,5": more than half as much again) or over 500 kg is asked about once before it is
  // sent: "800 kg to ponad 2× Twój rekord 385 kg — zapisać?".  The text of
  // the question, or '' when there is nothing to ask.
  function pytanie(formularz, pole) {
    var w = liczba(pole.value);
    if (!isFinite(w)) return '';
    var rekord = liczba(formularz.getAttribute('data-rekord') || '');
    if (formularz.hasAttribute('data-rekord') && rekord > 0 && w > 1.5 * rekord) {
      var razy = Math.floor(w / rekord * 2) / 2;
      if (razy * rekord >= w) razy -= 0.5;  // "ponad": strictly more
      return polski(w) + ' kg to ponad ' + polski(razy) + '× Twój rekord ' + polski(rekord) + ' kg — zapisać?';
    }
    if (w > 500) return polski(w) + ' kg to ponad 500 kg — zapisać?';
    return '';
  }

  // The comma goes out as a dot, whatever the browser's language.
  document.addEventListener('submit', function (e) {
    var ciezar = e.target.querySelector ? e.target.querySelector('input[name="Ciezar"]') : null;
    if (ciezar) {
      var q = pytanie(e.target, ciezar);
      var wartosc = String(liczba(ciezar.value));
      if (q && e.target.getAttribute('data-potwierdzony') !== wartosc) {
        if (!window.confirm(q)) {
          e.preventDefault();
          e.stopImmediatePropagation();
          return;
        }
        e.target.setAttribute('data-potwierdzony', wartosc);
      }
    }
    var pola = e.target.querySelectorAll ? e.target.querySelectorAll(POLA) : [];
    for (var i = 0; i < pola.length; i++) {
      if (WZOR.test(pola[i].value)) pola[i].value = pola[i].value.trim().replace(',', '.');
    }
  }, true);

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
