// The set log on the log page: under each exercise of the plan the sets done
// today, each correctable or removable in place, and "Dodaj serię" with the
// weight and repetitions of the last set (or the plan's target), − / +
// buttons, and the kind, RPE and note behind one tap.  Each saved set starts
// the rest timer and updates the row's "Zrobione dziś" mark; a new record is
// named at once.  Talks to "/dane/serie" and "/seria/..." (JSON answers).
// Without this script the log's own form records the day as before, and the
// day page ("/dzien/") adds and corrects sets with plain forms.
(function () {
  'use strict';
  if (window.sztangaSerie) return;
  window.sztangaSerie = true;

  var KROK_KG = 2.5;
  var KROK_POWT = 1;

  function el(tag, atrybuty, tekst) {
    var e = document.createElement(tag);
    for (var k in atrybuty || {}) e.setAttribute(k, atrybuty[k]);
    if (tekst) e.textContent = tekst;
    return e;
  }

  function liczba(t) {
    var s = String(t).trim().replace(',', '.');
    return /^\d+(\.\d+)?$/.test(s) ? Number(s) : NaN;
  }

  function polski(n) {
    return String(Math.round(n * 100) / 100).replace('.', ',');
  }

  function wyslij(adres, pola) {
    var body = new URLSearchParams();
    Object.keys(pola).forEach(function (k) { body.append(k, pola[k]); });
    return fetch(adres, {
      method: 'POST',
      credentials: 'same-origin',
      headers: { Accept: 'application/json', 'Content-Type': 'application/x-www-form-urlencoded' },
      body: body.toString()
    }).then(function (r) {
      var typ = r.headers.get('Content-Type') || '';
      if (!r.ok || typ.indexOf('application/json') !== 0) throw new Error('brak odpowiedzi');
      return r.json();
    });
  }

  var licznik = 0;

  // A number field with − / + buttons beside it (outside its label, so the
  // label names the field alone).
  function krokowe(nazwa, etykieta, wartosc, krok, tryb) {
    var id = 'seria-pole-' + (++licznik);
    var pole = el('div', { 'class': 'pole-krokowe' });
    pole.appendChild(el('label', { 'for': id }, etykieta));
    var obudowa = el('span', { 'class': 'krokowe' });
    var wejscie = el('input', { type: 'text', id: id, 'data-pole': nazwa, inputmode: tryb, autocomplete: 'off' });
    wejscie.value = wartosc;
    function przycisk(kierunek) {
      var b = el('button', { type: 'button', 'class': 'krok drugorzedny' }, kierunek > 0 ? '+' : '−');
      var opis = (kierunek > 0 ? 'Więcej' : 'Mniej') + ' (' + (kierunek > 0 ? '+' : '−') + polski(krok) + '): ' +
        etykieta.toLowerCase();
      b.setAttribute('aria-label', opis);
      b.title = opis;
      b.addEventListener('click', function () {
        var n = liczba(wejscie.value);
        if (!isFinite(n)) n = 0;
        n = Math.max(0, n + kierunek * krok);
        wejscie.value = polski(n);
      });
      return b;
    }
    obudowa.appendChild(przycisk(-1));
    obudowa.appendChild(wejscie);
    obudowa.appendChild(przycisk(1));
    pole.appendChild(obudowa);
    return pole;
  }

  function wybierzRodzaj(obecny) {
    var id = 'seria-pole-' + (++licznik);
    var l = el('div', { 'class': 'pole-krokowe' });
    l.appendChild(el('label', { 'for': id }, 'Rodzaj serii'));
    var s = el('select', { 'data-pole': 'Rodzaj', id: id });
    [['robocza', 'robocza'], ['rozgrzewka', 'rozgrzewka'], ['drop', 'drop set'], ['upadek', 'do upadku']]
      .forEach(function (r) {
        var o = el('option', { value: r[0] }, r[1]);
        if (r[0] === obecny) o.selected = true;
        s.appendChild(o);
      });
    l.appendChild(s);
    return l;
  }

  function poleTekstowe(nazwa, etykieta, wartosc) {
    var id = 'seria-pole-' + (++licznik);
    var l = el('div', { 'class': 'pole-krokowe' });
    l.appendChild(el('label', { 'for': id }, etykieta));
    var p = el('input', { type: 'text', 'data-pole': nazwa, id: id, inputmode: 'decimal', autocomplete: 'off' });
    p.value = wartosc || '';
    l.appendChild(p);
    return l;
  }

  // The fields of a group by their data-pole names; the weight with a dot.
  function pobierz(grupa) {
    var pola = {};
    Array.prototype.forEach.call(grupa.querySelectorAll('[data-pole]'), function (p) {
      pola[p.getAttribute('data-pole')] = p.value.trim();
    });
    if (pola.Ciezar) pola.Ciezar = pola.Ciezar.replace(',', '.');
    return pola;
  }

  // Enter in a field of the group presses its button, as in a form.
  function naEnter(grupa, przycisk) {
    grupa.addEventListener('keydown', function (e) {
      if (e.key === 'Enter' && e.target.tagName === 'INPUT') {
        e.preventDefault();
        przycisk.click();
      }
    });
  }

  function opisSerii(s) {
    var t = s.opis;
    if (s.rodzaj !== 'robocza') t += ' (' + s.rodzajOpis + ')';
    if (s.rpe) t += ', RPE ' + s.rpePolskie;
    return t;
  }

  function Cwiczenie(wiersz, nazwa, komorka) {
    this.wiersz = wiersz;
    this.nazwa = nazwa;
    this.komorka = komorka;
    var liczby = wiersz.querySelectorAll('td.liczba');
    this.cel = { powtorzenia: liczby[0] ? liczby[0].textContent.trim() : '', ciezar: liczby[1] ? liczby[1].textContent.trim() : '' };
    this.blok = el('div', { 'class': 'serie-cwiczenia' });
    this.lista = el('ol', { 'class': 'dzisiejsze-serie' });
    this.stan = el('p', { 'class': 'stan-serii', role: 'status' });
    this.blok.appendChild(this.lista);
    komorka.appendChild(this.blok);
  }

  Cwiczenie.prototype.formularz = function (ostatnia) {
    var self = this;
    var f = el('div', { 'class': 'dodaj-serie', role: 'group', 'aria-label': 'Nowa seria: ' + this.nazwa });
    var rzad = el('div', { 'class': 'rzad' });
    var kg = ostatnia ? String(ostatnia.ciezar).replace('.', ',') : this.cel.ciezar;
    var powt = ostatnia ? String(ostatnia.powtorzenia) : this.cel.powtorzenia;
    rzad.appendChild(krokowe('Ciezar', 'Ciężar serii (kg)', kg, KROK_KG, 'decimal'));
    rzad.appendChild(krokowe('Powtorzenia', 'Ile powtórzeń', powt, KROK_POWT, 'numeric'));
    f.appendChild(rzad);
    var wiecej = el('details', { 'class': 'szczegoly-serii' });
    wiecej.appendChild(el('summary', {}, 'Rodzaj, RPE, notatka'));
    var rzad2 = el('div', { 'class': 'rzad' });
    rzad2.appendChild(wybierzRodzaj('robocza'));
    rzad2.appendChild(poleTekstowe('RPE', 'RPE (1–10)', ''));
    wiecej.appendChild(rzad2);
    var idNotatki = 'seria-pole-' + (++licznik);
    var n = el('div', { 'class': 'pole-krokowe' });
    n.appendChild(el('label', { 'for': idNotatki }, 'Notatka'));
    this.notatka = el('textarea', { 'data-pole': 'Notatka', id: idNotatki, rows: '2', maxlength: '1000' });
    n.appendChild(this.notatka);
    wiecej.appendChild(n);
    f.appendChild(wiecej);
    var b = el('button', { type: 'button', 'aria-label': 'Dodaj serię: ' + this.nazwa }, 'Dodaj serię');
    f.appendChild(b);
    naEnter(f, b);
    b.addEventListener('click', function () {
      var pola = pobierz(f);
      pola.Nazwa = self.nazwa;
      b.disabled = true;
      wyslij('/seria/dodaj', pola).then(function (o) {
        b.disabled = false;
        self.odpowiedz(o);
        if (o.zapisano) {
          document.dispatchEvent(new CustomEvent('sztanga:seria'));
          f.querySelector('[data-pole="Rodzaj"]').value = 'robocza';
          f.querySelector('[data-pole="RPE"]').value = '';
        }
      }, function () {
        b.disabled = false;
        self.pokaz('Nie udało się zapisać serii — sprawdź połączenie i spróbuj ponownie.', true);
      });
    });
    this.blok.appendChild(f);
    this.blok.appendChild(this.stan);
  };

  Cwiczenie.prototype.pokaz = function (tekst, blad, rekord) {
    this.stan.textContent = '';
    this.stan.className = 'stan-serii' + (blad ? ' blad' : '');
    if (rekord) {
      this.stan.appendChild(el('strong', { 'class': 'rekord-serii' }, rekord));
      this.stan.appendChild(document.createTextNode(' '));
    }
    this.stan.appendChild(document.createTextNode(tekst));
  };

  Cwiczenie.prototype.odpowiedz = function (o) {
    this.pokaz(o.komunikat + (o.rekord && o.pobite ? ' Pobite: ' + o.pobite + '.' : ''), !o.zapisano, o.rekord);
    if (!o.zapisano) return;
    this.serie(o.serie || []);
    this.oznacz(o.podsumowanie);
    if (this.notatka && typeof o.notatka === 'string') this.notatka.value = o.notatka;
  };

  // The row's "Zrobione dziś" mark follows the day's record.
  Cwiczenie.prototype.oznacz = function (podsumowanie) {
    var p = this.komorka.querySelector('p.zrobione-dzis');
    var formularz = this.komorka.querySelector('form');
    if (!podsumowanie) {
      if (p) p.remove();
      this.wiersz.classList.remove('zrobione');
      if (formularz) formularz.hidden = false;
      return;
    }
    if (!p) {
      p = el('p', { 'class': 'znacznik zrobione-dzis' });
      this.komorka.insertBefore(p, this.komorka.firstChild);
      var stary = this.komorka.querySelector('p.ostatnio');
      if (stary) stary.remove();
    }
    p.textContent = '';
    p.appendChild(el('strong', {}, 'Zrobione dziś:'));
    p.appendChild(document.createTextNode(' ' + podsumowanie + ' '));
    var a = el('a', { href: '/dzien/', 'class': 'popraw' }, 'Trening dnia');
    p.appendChild(a);
    this.wiersz.classList.add('zrobione');
    if (formularz) formularz.hidden = true;
  };

  Cwiczenie.prototype.serie = function (serie) {
    var self = this;
    this.lista.textContent = '';
    serie.forEach(function (s) {
      var li = el('li', { 'class': 'seria' + (s.rodzaj === 'rozgrzewka' ? ' rozgrzewka' : ''), 'data-seria': String(s.id) });
      li.appendChild(el('span', { 'class': 'opis-serii' }, opisSerii(s)));
      var popraw = el('button', { type: 'button', 'class': 'drugorzedny', 'aria-label': 'Popraw serię ' + s.numer }, 'Popraw');
      var usun = el('button', { type: 'button', 'class': 'niebezpieczny', 'aria-label': 'Usuń serię ' + s.numer }, 'Usuń');
      popraw.addEventListener('click', function () { self.poprawianie(li, s); });
      usun.addEventListener('click', function () {
        usun.disabled = true;
        wyslij('/seria/usun', { Seria: String(s.id) }).then(function (o) {
          self.odpowiedz(o);
          usun.disabled = false;
        }, function () {
          usun.disabled = false;
          self.pokaz('Nie udało się usunąć serii — sprawdź połączenie.', true);
        });
      });
      li.appendChild(popraw);
      li.appendChild(usun);
      self.lista.appendChild(li);
    });
  };

  Cwiczenie.prototype.poprawianie = function (li, s) {
    var self = this;
    li.textContent = '';
    var f = el('div', { 'class': 'popraw-serie', role: 'group', 'aria-label': 'Poprawa serii ' + s.numer });
    var rzad = el('div', { 'class': 'rzad' });
    rzad.appendChild(krokowe('Ciezar', 'Ciężar serii po poprawce (kg)', s.ciezarPolski, KROK_KG, 'decimal'));
    rzad.appendChild(krokowe('Powtorzenia', 'Ile powtórzeń po poprawce', String(s.powtorzenia), KROK_POWT, 'numeric'));
    rzad.appendChild(wybierzRodzaj(s.rodzaj));
    rzad.appendChild(poleTekstowe('RPE', 'RPE (1–10)', s.rpePolskie));
    f.appendChild(rzad);
    var zapisz = el('button', { type: 'button' }, 'Zapisz serię');
    var anuluj = el('button', { type: 'button', 'class': 'drugorzedny' }, 'Anuluj');
    f.appendChild(zapisz);
    f.appendChild(anuluj);
    anuluj.addEventListener('click', function () { self.odswiez(); });
    naEnter(f, zapisz);
    zapisz.addEventListener('click', function () {
      var pola = pobierz(f);
      pola.Seria = String(s.id);
      pola.Czas = s.czas === null ? '' : String(s.czas);
      wyslij('/seria/popraw', pola).then(function (o) { self.odpowiedz(o); if (!o.zapisano) self.odswiez(); },
        function () { self.pokaz('Nie udało się poprawić serii — sprawdź połączenie.', true); });
    });
    li.appendChild(f);
    f.querySelector('[data-pole="Ciezar"]').focus();
  };

  Cwiczenie.prototype.odswiez = function () {
    var self = this;
    wczytaj().then(function (dane) {
      (dane.cwiczenia || []).forEach(function (c) { if (c.nazwa === self.nazwa) self.serie(c.serie || []); });
    });
  };

  function wczytaj() {
    return fetch('/dane/serie', { credentials: 'same-origin', headers: { Accept: 'application/json' } })
      .then(function (r) {
        var typ = r.headers.get('Content-Type') || '';
        if (!r.ok || typ.indexOf('application/json') !== 0) throw new Error('brak danych');
        return r.json();
      });
  }

  function start() {
    var wiersze = document.querySelectorAll('table.dziennik tbody tr');
    if (!wiersze.length) return;
    wczytaj().then(function (dane) {
      var wg = {};
      (dane.cwiczenia || []).forEach(function (c) { wg[c.nazwa] = c; });
      Array.prototype.forEach.call(wiersze, function (w) {
        var th = w.querySelector('th[scope="row"]');
        var komorka = w.querySelector('td.zapis');
        if (!th || !komorka || komorka.querySelector('.serie-cwiczenia')) return;
        var nazwa = th.textContent.trim();
        var c = new Cwiczenie(w, nazwa, komorka);
        var d = wg[nazwa] || {};
        c.serie(d.serie || []);
        c.formularz(d.ostatnia || null);
        if (d.notatka) c.notatka.value = d.notatka;
      });
    }, function () { /* the log's own form stays */ });
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
