// On every page: registers the service worker (/pracownik.js) where the
// browser allows one (HTTPS or localhost), takes the installed app from its
// start page to the log, and loads the queue of saves
// that wait for the network (kolejka.js) where it has work: the log, the
// pages the worker keeps, the access-denied page, and any page while saves
// wait.  A response that starts with a message page carries the page's head
// twice, so the script may load twice: the second run does nothing.
(function () {
  'use strict';
  if (window.sztangaSiec) return;
  window.sztangaSiec = true;

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('/pracownik.js', { scope: '/' }).catch(function () {});
  }

  // The installed app opens at /start/ (its manifest) and goes on to the
  // log for a user seen logged in: only on a launch, with no page before it.
  try {
    if (location.pathname === '/start/' && !document.referrer && localStorage.getItem('sztanga-login') &&
        window.matchMedia && window.matchMedia('(display-mode: standalone)').matches) {
      location.replace('/wypisz/');
      return;
    }
  } catch (e) { /* no storage: the start page stays */ }

  var ladowana = false;
  function laduj() {
    if (ladowana) return;
    ladowana = true;
    var s = document.createElement('script');
    s.src = '/static/kolejka.js';
    document.head.appendChild(s);
  }

  // A save submitted before the queue is there waits for it: kolejka.js
  // submits these again once it listens (window.sztangaPrzedKolejka).
  window.sztangaPrzedKolejka = [];
  document.addEventListener('submit', function (e) {
    var f = e.target;
    if (window.sztangaKolejka || !window.indexedDB || !(f instanceof HTMLFormElement)) return;
    var zapis = (f.closest('table.dziennik') && f.querySelector('input[name="Akcja"][value="zatwierdz"]')) ||
      (f.getAttribute('action') || '').indexOf('/seria/dodaj') === 0;
    if (!zapis) return;
    e.preventDefault();
    window.sztangaPrzedKolejka.push({ formularz: f, przycisk: e.submitter || null });
    laduj();
  }, true);

  function start() {
    // A login or a logout: whoever comes next is asked again.
    if (location.pathname === '/logowanie') {
      try { localStorage.removeItem('sztanga-login'); } catch (e) { /* no storage */ }
    }
    var p = location.pathname;
    if (document.getElementById('o-dzienniku') || document.getElementById('brak-dostepu-tytul') ||
        p === '/planer/' || p === '/historia/' || p === '/dzien/') return laduj();
    if (!window.indexedDB) return;
    var r = indexedDB.open('sztanga', 1);
    r.onupgradeneeded = function () { r.result.createObjectStore('zapisy', { keyPath: 'klucz' }); };
    r.onsuccess = function () {
      var db = r.result;
      var n = db.transaction('zapisy', 'readonly').objectStore('zapisy').count();
      n.onsuccess = function () {
        db.close();
        if (n.result > 0) laduj();
      };
    };
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
