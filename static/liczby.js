// Weights and body measurements with a decimal comma: "62,5" is accepted in
// every browser language and sent as "62.5".  A number field of the browser
// takes the comma only where the browser speaks a comma language (and loses
// the value elsewhere), so these fields become text fields that take digits
// with one comma or dot, checked here against the field's min and max.
//
// On the log, weight and repetitions get − / + buttons; their steps are the
// progression's (from /konto/), or 2.5 kg and 1 repetition when it has none.
(function () {
  'use strict';
  if (window.sztangaLiczby) return;
  window.sztangaLiczby = true;

  var POLA = 'input[name="Ciezar"], input[name="waga"], input[name="talia"], input[name="biodra"]';
  var WZOR = /^\s*\d+(?:[.,]\d+)?\s*$/;

  function liczba(tekst) {
    return WZOR.test(tekst) ? Number(tekst.trim().replace(',', '.')) : NaN;
  }

  // Places after the comma that the server keeps: two for weights, one for
  // body measurements.
  function miejsca(pole) {
    return pole.name === 'Ciezar' ? 2 : 1;
  }

  function sprawdz(pole) {
    var v = pole.value.trim();
    var min = Number(pole.getAttribute('data-min'));
    var max = Number(pole.getAttribute('data-max'));
    var n = liczba(v);
    var ulamek = /[.,](\d*)$/.exec(v);
    var blad = '';
    if (v !== '' && (!isFinite(n) || n < min || n > max)) {
      blad = 'Wpisz liczbę od ' + min + ' do ' + max + ', np. 62,5 (przecinek albo kropka).';
    } else if (ulamek && ulamek[1].replace(/0+$/, '').length > miejsca(pole)) {
      blad = miejsca(pole) === 2 ? 'Najwyżej dwa miejsca po przecinku, np. 61,25.' : 'Najwyżej jedno miejsce po przecinku, np. 80,4.';
    }
    pole.setCustomValidity(blad);
  }

  function naTekst(pole) {
    if (pole.type !== 'number') {
      // A text field of the page's own: checked the same way.
      if (pole.hasAttribute('data-min')) {
        pole.addEventListener('input', function () { sprawdz(pole); });
        sprawdz(pole);
      }
      return;
    }
    pole.setAttribute('data-min', pole.getAttribute('min') || '0');
    pole.setAttribute('data-max', pole.getAttribute('max') || '100000');
    pole.removeAttribute('min');
    pole.removeAttribute('max');
    pole.removeAttribute('step');
    pole.type = 'text';
    pole.inputMode = 'decimal';
    pole.autocomplete = 'off';
    pole.setAttribute('spellcheck', 'false');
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

  function polski(n) {
    return String(n).replace('.', ',');
  }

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
    for (var i = 0; i < pola.length; i++) naTekst(pola[i]);
    var dziennik = document.querySelectorAll('.dziennik td.zapis input[name="Ciezar"], .dziennik td.zapis input[name="Powtorzenia"]');
    for (var j = 0; j < dziennik.length; j++) dodajKroki(dziennik[j]);
    if (dziennik.length > 0) wczytajKroki();
  }

  // The comma goes out as a dot, whatever the browser's language.
  document.addEventListener('submit', function (e) {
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
