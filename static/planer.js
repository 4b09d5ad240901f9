// The planner with the stored settings: asks "/dane/ustawienia", shows the
// training type and the rule in words above the settings form, fills the
// form with the stored values (one change needs no retyping) and, for
// "ASB", says why the list holds only the abdominal exercises.  Without
// this script the form starts empty.
(function () {
  'use strict';
  if (window.sztangaPlaner) return;
  window.sztangaPlaner = true;

  var POLA = ['rodzaj_treningu', 'co_ile_ciezar', 'ciezar_dodaj', 'co_ile_powtorzenie', 'powtorzenie_dodaj'];

  function akapit(id, klasa, etykieta, tekst) {
    var p = document.createElement('p');
    p.id = id;
    p.className = klasa;
    if (etykieta) {
      var b = document.createElement('strong');
      b.textContent = etykieta;
      p.appendChild(b);
      p.appendChild(document.createTextNode(' '));
    }
    p.appendChild(document.createTextNode(tekst));
    return p;
  }

  function pokaz(u) {
    if (!u || !u.zapisane) return;
    var sekcja = document.querySelector('section.ustawienia');
    var formularz = sekcja && sekcja.querySelector('form');
    if (!formularz) return;

    var widok = document.createElement('p');
    widok.className = 'zasada';
    widok.id = 'zapisane-ustawienia';
    var b1 = document.createElement('strong');
    b1.textContent = 'Zapisany rodzaj treningu:';
    var b2 = document.createElement('strong');
    b2.textContent = 'Zapisana progresja:';
    widok.appendChild(b1);
    widok.appendChild(document.createTextNode(' ' + (u.rodzaj_treningu || '(pusty)')));
    widok.appendChild(document.createElement('br'));
    widok.appendChild(b2);
    widok.appendChild(document.createTextNode(' ' + u.zasada + '.'));

    POLA.forEach(function (n) {
      var pole = formularz.querySelector('[name="' + n + '"]');
      // A step of 2.5 kg shows as the page writes it, "2,5".
      if (pole && pole.value === '' && u[n] !== undefined) pole.value = String(u[n]).replace('.', ',');
    });
    // The stored settings stand where the note "not filled in" was, above the button.
    var podpowiedz = formularz.querySelector('p.podpowiedz');
    widok.appendChild(document.createElement('br'));
    widok.appendChild(document.createTextNode('Formularz pokazuje te wartości: zmień tylko to, co chcesz, i zapisz.'));
    if (podpowiedz) {
      podpowiedz.parentNode.replaceChild(widok, podpowiedz);
    } else {
      formularz.insertBefore(widok, formularz.querySelector('button[type="submit"]'));
    }

    if (u.asb) {
      var dodaj = document.querySelector('section.dodaj-do-planu h2');
      if (dodaj) {
        dodaj.parentNode.insertBefore(akapit('dlaczego-brzuch', 'zasada', '',
          'Twój rodzaj treningu to „ASB”, dlatego do wyboru są tylko ćwiczenia na brzuch. ' +
          'Żeby wybierać ze wszystkich ćwiczeń, zapisz wyżej inny rodzaj treningu, np. „FBW”.'), dodaj.nextSibling);
      }
    }
  }

  function start() {
    if (!document.querySelector('section.ustawienia form')) return;
    fetch('/dane/ustawienia', { credentials: 'same-origin', headers: { Accept: 'application/json' } })
      .then(function (r) {
        var typ = r.headers.get('Content-Type') || '';
        return r.ok && typ.indexOf('application/json') === 0 ? r.json() : null;
      })
      .then(pokaz, function () {});
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
