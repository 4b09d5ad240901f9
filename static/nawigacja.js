// Marks the navigation item of the page being shown (aria-current="page")
// and names the browser tab after the page's heading.  A link's
// data-sciezki lists the path prefixes that belong to it.  A response that
// starts with a message page carries the page's head twice, so the script
// may load twice: the second run does nothing.
(function () {
  'use strict';
  if (window.sztangaNawigacja) return;
  window.sztangaNawigacja = true;

  function start() {
    var sciezka = window.location.pathname;
    var linki = document.querySelectorAll('nav a[data-sciezki]');
    for (var i = 0; i < linki.length; i++) {
      var prefiksy = linki[i].getAttribute('data-sciezki').split(' ');
      for (var j = 0; j < prefiksy.length; j++) {
        if (prefiksy[j] && sciezka.indexOf(prefiksy[j]) === 0) {
          linki[i].setAttribute('aria-current', 'page');
          // On a phone the menu scrolls sideways: the current item in view.
          var nav = linki[i].closest('nav');
          if (nav && nav.scrollWidth > nav.clientWidth) {
            var a = linki[i].getBoundingClientRect();
            var n = nav.getBoundingClientRect();
            nav.scrollLeft += a.left - n.left - (nav.clientWidth - a.width) / 2;
          }
          break;
        }
      }
    }
    var h1 = document.querySelector('main h1');
    if (h1 && h1.textContent.trim() !== 'Sztanga') document.title = h1.textContent.trim() + ' — Sztanga';
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
