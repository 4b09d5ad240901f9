// The rest timer of the log: a length from 60 to 300 s (kept in this
// browser), started by saving an exercise or by its button, counted down in
// a bar at the bottom of the screen, ending with a vibration and a sound
// where the device allows (both need a tap on the page first).  Its end time
// is kept for the tab, so the count goes on in the page that the save loads.
(function () {
  'use strict';
  if (window.sztangaPrzerwa) return;
  window.sztangaPrzerwa = true;

  var DLUGOSC = 'sztanga.przerwa.dlugosc';
  var KONIEC = 'sztanga.przerwa.koniec';
  var DLUGOSCI = [60, 90, 120, 150, 180, 240, 300];
  var DOMYSLNA = 90;

  function pamiec(rodzaj) {
    try { return window[rodzaj]; } catch (e) { return null; }
  }
  function czytaj(rodzaj, klucz) {
    var p = pamiec(rodzaj);
    try { return p ? p.getItem(klucz) : null; } catch (e) { return null; }
  }
  function pisz(rodzaj, klucz, wartosc) {
    var p = pamiec(rodzaj);
    try {
      if (!p) return;
      if (wartosc === null) p.removeItem(klucz); else p.setItem(klucz, wartosc);
    } catch (e) { /* storage refused: the timer lives in this page only */ }
  }

  function dlugosc() {
    var s = Number(czytaj('localStorage', DLUGOSC));
    return DLUGOSCI.indexOf(s) >= 0 ? s : DOMYSLNA;
  }

  function mmss(sekundy) {
    var m = Math.floor(sekundy / 60);
    var s = sekundy % 60;
    return m + ':' + (s < 10 ? '0' : '') + s;
  }

  var pasek, czas, ogloszenie, zegar = null;

  function el(tag, atrybuty, tekst) {
    var e = document.createElement(tag);
    for (var k in atrybuty) e.setAttribute(k, atrybuty[k]);
    if (tekst) e.textContent = tekst;
    return e;
  }

  function sygnal() {
    var aktywny = navigator.userActivation ? navigator.userActivation.hasBeenActive : false;
    if (!aktywny) return;
    if (navigator.vibrate) navigator.vibrate([300, 150, 300]);
    var Audio = window.AudioContext || window.webkitAudioContext;
    if (!Audio) return;
    try {
      var ctx = new Audio();
      var osc = ctx.createOscillator();
      var gl = ctx.createGain();
      osc.frequency.value = 880;
      gl.gain.setValueAtTime(0.2, ctx.currentTime);
      gl.gain.exponentialRampToValueAtTime(0.001, ctx.currentTime + 0.6);
      osc.connect(gl);
      gl.connect(ctx.destination);
      osc.start();
      osc.stop(ctx.currentTime + 0.6);
      osc.onended = function () { ctx.close(); };
    } catch (e) { /* no sound here */ }
  }

  function zatrzymaj() {
    if (zegar !== null) clearInterval(zegar);
    zegar = null;
    pisz('sessionStorage', KONIEC, null);
  }

  function tik() {
    var koniec = Number(czytaj('sessionStorage', KONIEC));
    var zostalo = Math.ceil((koniec - Date.now()) / 1000);
    if (!koniec || zostalo <= 0) {
      zatrzymaj();
      pasek.classList.add('koniec');
      czas.textContent = 'Koniec przerwy';
      ogloszenie.textContent = 'Koniec przerwy — czas na następną serię.';
      sygnal();
      setTimeout(function () { if (zegar === null) pasek.hidden = true; }, 15000);
      return;
    }
    czas.textContent = mmss(zostalo);
  }

  function uruchom() {
    if (zegar !== null) clearInterval(zegar);
    pasek.hidden = false;
    pasek.classList.remove('koniec');
    ogloszenie.textContent = '';
    tik();
    if (czytaj('sessionStorage', KONIEC)) zegar = setInterval(tik, 250);
  }

  function zacznij() {
    pisz('sessionStorage', KONIEC, String(Date.now() + dlugosc() * 1000));
    uruchom();
  }

  function buduj() {
    var main = document.querySelector('main');
    if (!main) return;
    var sekcja = el('section', { 'class': 'przerwa', 'aria-labelledby': 'przerwa-tytul' });
    sekcja.appendChild(el('h2', { id: 'przerwa-tytul' }, 'Przerwa między seriami'));
    var pole = el('div', { 'class': 'pole' });
    pole.appendChild(el('label', { 'for': 'przerwa-dlugosc' }, 'Długość przerwy'));
    var wybor = el('select', { id: 'przerwa-dlugosc', 'aria-describedby': 'przerwa-opis' });
    DLUGOSCI.forEach(function (s) {
      var o = el('option', { value: String(s) }, mmss(s) + ' min');
      if (s === dlugosc()) o.selected = true;
      wybor.appendChild(o);
    });
    wybor.addEventListener('change', function () { pisz('localStorage', DLUGOSC, wybor.value); });
    pole.appendChild(wybor);
    pole.appendChild(el('small', { id: 'przerwa-opis', 'class': 'podpowiedz' },
      'Minutnik rusza sam po zapisaniu ćwiczenia; na końcu telefon zawibruje i zapiszczy, jeśli pozwala.'));
    sekcja.appendChild(pole);
    var start = el('button', { type: 'button', 'class': 'drugorzedny' }, 'Zacznij przerwę teraz');
    start.addEventListener('click', zacznij);
    sekcja.appendChild(start);
    main.appendChild(sekcja);

    pasek = el('div', { 'class': 'minutnik', role: 'timer', 'aria-label': 'Przerwa' });
    pasek.hidden = true;
    czas = el('span', { 'class': 'minutnik-czas' });
    pasek.appendChild(el('span', { 'class': 'minutnik-opis' }, 'Przerwa: '));
    pasek.appendChild(czas);
    var stop = el('button', { type: 'button', 'class': 'drugorzedny' }, 'Zakończ');
    stop.addEventListener('click', function () { zatrzymaj(); pasek.hidden = true; });
    pasek.appendChild(stop);
    ogloszenie = el('p', { 'class': 'tylko-czytnik', role: 'status' });
    main.appendChild(pasek);
    main.appendChild(ogloszenie);
  }

  // A save starts the rest; the page it loads carries the count on.
  document.addEventListener('submit', function (e) {
    var akcja = e.target.querySelector ? e.target.querySelector('input[name="Akcja"]') : null;
    if (akcja && akcja.value === 'zatwierdz') {
      pisz('sessionStorage', KONIEC, String(Date.now() + dlugosc() * 1000));
    }
  });

  // A set saved in place (static/serie.js) starts the rest too.
  document.addEventListener('sztanga:seria', function () { if (pasek) zacznij(); });

  function start() {
    buduj();
    if (!pasek) return;
    // A message page before the log says that nothing was saved.
    if (document.querySelector('body > .komunikat')) pisz('sessionStorage', KONIEC, null);
    if (czytaj('sessionStorage', KONIEC)) uruchom();
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
