// After a form post the browser keeps the post in its history entry, and a
// reload would send it again.  On every page the entry is replaced by an
// address that shows the page with a plain GET, so a reload stores nothing:
// the address of an element with data-url when the page names one (a post
// to "/cel/" shows the log, whose address is "/wypisz/"), otherwise the
// address as it is.  A confirmation named in the address (#zapisano-...)
// shows only right after its post: a reload or a return through the history
// drops the name, so nothing is confirmed that did not happen.
// A response that starts with a message page carries the page's head twice,
// so the script may load twice: the second run does nothing.
(function () {
  'use strict';
  if (window.sztangaOdswiezanie) return;
  window.sztangaOdswiezanie = true;
  if (!window.history || typeof window.history.replaceState !== 'function') return;

  function rodzajWejscia() {
    var p = window.performance;
    var wpisy = p && typeof p.getEntriesByType === 'function' ? p.getEntriesByType('navigation') : [];
    return wpisy.length ? wpisy[0].type : 'navigate';
  }

  function potwierdzenie(kotwica) {
    if (!kotwica) return false;
    var el = null;
    try {
      el = document.getElementById(decodeURIComponent(kotwica.slice(1)));
    } catch (e) {
      el = null;
    }
    return !!el && el.classList.contains('potwierdzenie');
  }

  function start() {
    var l = window.location;
    var adres = l.pathname + l.search;
    var wskazany = document.querySelector('[data-url]');
    if (wskazany) adres = wskazany.getAttribute('data-url');
    if (l.hash && !(potwierdzenie(l.hash) && rodzajWejscia() !== 'navigate')) adres += l.hash;
    window.history.replaceState(window.history.state, '', adres);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
