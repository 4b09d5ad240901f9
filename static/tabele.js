// Tables of dated rows (<table data-daty>, rows with data-data="YYYY-MM-DD"):
// the newest row first, and the dates in Polish form (22.12.2026).  Rows
// come in the database's order; without this script they stay so.  On the
// results page each date leads to that day's workout ("/dzien/").
(function () {
  'use strict';
  if (window.sztangaTabele) return;

  var ISO = /^(\d{4})-(\d{2})-(\d{2})$/;

  function polska(iso) {
    var m = ISO.exec(iso);
    return m ? m[3] + '.' + m[2] + '.' + m[1] : iso;
  }

  function uporzadkuj(tabela) {
    var cialo = tabela.tBodies[0];
    if (!cialo || cialo.hasAttribute('data-uporzadkowane')) return;
    cialo.setAttribute('data-uporzadkowane', '');
    var wiersze = Array.prototype.slice.call(cialo.querySelectorAll('tr[data-data]'));
    wiersze.forEach(function (w, i) { w.kolejnosc = i; });
    wiersze.sort(function (a, b) {
      var da = a.getAttribute('data-data');
      var db = b.getAttribute('data-data');
      return da < db ? 1 : da > db ? -1 : a.kolejnosc - b.kolejnosc;
    });
    wiersze.forEach(function (w) {
      cialo.appendChild(w);
      var komorka = w.cells[0];
      var iso = w.getAttribute('data-data');
      if (komorka && !komorka.querySelector('time') && komorka.textContent.trim() === iso) {
        var czas = document.createElement('time');
        czas.setAttribute('datetime', iso);
        czas.textContent = polska(iso);
        komorka.textContent = '';
        if (/^wyniki-/.test(tabela.id)) {
          var a = document.createElement('a');
          a.href = '/dzien/?Data=' + iso;
          a.appendChild(czas);
          komorka.appendChild(a);
        } else {
          komorka.appendChild(czas);
        }
      }
    });
  }

  window.sztangaTabele = {
    uporzadkuj: function (korzen) {
      var tabele = (korzen || document).querySelectorAll('table[data-daty]');
      for (var i = 0; i < tabele.length; i++) uporzadkuj(tabele[i]);
    }
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', function () { window.sztangaTabele.uporzadkuj(); });
  } else {
    window.sztangaTabele.uporzadkuj();
  }
})();
