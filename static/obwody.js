// The measurements page shows the waist and hips history too: the sections
// of /obwody/ go in after the weight history, with their charts.  Without
// the script the page links to /obwody/.
(function () {
  'use strict';
  if (window.sztangaObwody) return;
  window.sztangaObwody = true;

  function wstaw(html) {
    var strona = new DOMParser().parseFromString(html, 'text/html');
    var sekcje = strona.querySelectorAll('section.historia-obwodow');
    var po = document.querySelector('section.historia-wagi');
    if (!po || sekcje.length === 0) return;
    for (var i = sekcje.length - 1; i >= 0; i--) {
      var s = document.importNode(sekcje[i], true);
      po.parentNode.insertBefore(s, po.nextSibling);
      if (window.sztangaTabele) window.sztangaTabele.uporzadkuj(s);
      var wykresy = s.querySelectorAll('.wykres[data-wykres]');
      for (var j = 0; j < wykresy.length; j++) {
        if (window.sztangaWykresy) window.sztangaWykresy.rysuj(wykresy[j]);
      }
    }
    var odnosnik = document.querySelector('[data-obwody]');
    if (odnosnik) odnosnik.hidden = true;
  }

  function start() {
    fetch('/obwody/', { credentials: 'same-origin', cache: 'no-store' })
      .then(function (odp) { return odp.ok ? odp.text() : ''; })
      .then(wstaw)
      .catch(function () { /* the link stays */ });
  }

  // After the chart library and wykresy.js, which load before this script.
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
