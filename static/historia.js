// The chart of the history page: the weight and the estimated maximum of
// every workout over time.  <figure class="wykres" hidden data-historia="ID">
// names the table with id ID; each row with data-data="YYYY-MM-DD",
// data-ciezar, data-maks and data-powtorzenia is one day.  The figure's
// buttons choose the range (3 months, a year, all; the axis names the year
// wherever the range crosses one); data-obciazenie "bez" draws the
// repetitions, "pomoc" the help and the repetitions.  Without this script (or
// without Chart.js) the figure stays hidden and the table alone shows the data.
(function () {
  'use strict';
  if (window.sztangaHistoria) return;
  window.sztangaHistoria = true;

  var DZIEN = 86400000;

  function dzien(tekst) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(tekst || '');
    return m ? Date.UTC(+m[1], +m[2] - 1, +m[3]) / DZIEN : NaN;
  }

  function dwie(n) { return (n < 10 ? '0' : '') + n; }

  // "22.12.2026", or "22.12" for the axis.
  function data(dni, krotko) {
    var d = new Date(dni * DZIEN);
    var t = dwie(d.getUTCDate()) + '.' + dwie(d.getUTCMonth() + 1);
    return krotko ? t : t + '.' + d.getUTCFullYear();
  }

  function kg(v) { return String(v).replace('.', ',') + ' kg'; }

  function kolor(nazwa, zapas) {
    var v = window.getComputedStyle(document.documentElement).getPropertyValue(nazwa).trim();
    return v || zapas;
  }

  // The series of the chart: the weight and the estimated maximum; the
  // repetitions of an exercise without load; the help (fewer kg higher up)
  // and the repetitions of an assisted one.
  function serie(rodzaj, niebieski, pomaranczowy) {
    var styl = function (kolor, kreska, punkt) {
      return { borderColor: kolor, backgroundColor: kolor, borderDash: kreska, pointRadius: 4, pointHoverRadius: 6,
        pointStyle: punkt, tension: 0 };
    };
    if (rodzaj === 'bez') {
      return [Object.assign({ label: 'Powtórzenia', pole: 'p', os: 'y' }, styl(niebieski, [], 'circle'))];
    }
    if (rodzaj === 'pomoc') {
      return [Object.assign({ label: 'Pomoc (kg)', pole: 'c', os: 'y' }, styl(niebieski, [], 'circle')),
        Object.assign({ label: 'Powtórzenia', pole: 'p', os: 'y2' }, styl(pomaranczowy, [6, 4], 'rectRot'))];
    }
    return [Object.assign({ label: 'Ciężar (kg)', pole: 'c', os: 'y' }, styl(niebieski, [], 'circle')),
      Object.assign({ label: 'Szacowany maks (kg)', pole: 'm', os: 'y' }, styl(pomaranczowy, [6, 4], 'rectRot'))];
  }

  // The days shown for a range of `dni` days back from today (all when empty).
  function przedzial(punkty, dni, dzisiaj) {
    var od = punkty[0].x;
    var doDnia = punkty[punkty.length - 1].x;
    if (dni && isFinite(dzisiaj)) {
      doDnia = Math.max(doDnia, dzisiaj);
      od = doDnia - dni;
    }
    if (doDnia - od < 6) {
      od -= Math.floor((6 - (doDnia - od)) / 2);
      doDnia = od + Math.max(6, doDnia - od);
    }
    return { od: od, do: doDnia };
  }

  function rok(dni) { return new Date(dni * DZIEN).getUTCFullYear(); }

  function rysuj(figura) {
    var tabela = document.getElementById(figura.getAttribute('data-historia'));
    var plotno = figura.querySelector('canvas');
    if (!tabela || !plotno) return;
    var punkty = [];
    var wiersze = tabela.querySelectorAll('tr[data-data][data-ciezar][data-maks]');
    for (var i = 0; i < wiersze.length; i++) {
      var x = dzien(wiersze[i].getAttribute('data-data'));
      var c = Number(wiersze[i].getAttribute('data-ciezar'));
      var m = Number(wiersze[i].getAttribute('data-maks'));
      var p = Number(wiersze[i].getAttribute('data-powtorzenia'));
      if (isFinite(x) && isFinite(c) && isFinite(m)) punkty.push({ x: x, c: c, m: m, p: p });
    }
    if (punkty.length === 0) return;
    punkty.sort(function (a, b) { return a.x - b.x; });

    var dzisiaj = dzien(figura.getAttribute('data-dzisiaj'));
    var rodzaj = figura.getAttribute('data-obciazenie') || '';
    var waski = window.matchMedia('(max-width: 47.99rem)').matches;
    var tekst = kolor('--szary', '#4b5563');
    var siatka = kolor('--ramka', '#d0d5dd');
    var niebieski = kolor('--akcent', '#1d4ed8');
    var pomaranczowy = kolor('--uwaga-ramka', '#b54708');
    var zbiory = serie(rodzaj, niebieski, pomaranczowy);
    var z = przedzial(punkty, 0, dzisiaj);
    var biezacy = z;

    function dane(zakres) {
      zbiory.forEach(function (zb) {
        zb.yAxisID = zb.os;
        zb.data = punkty.filter(function (p) { return p.x >= zakres.od && p.x <= zakres.do && isFinite(p[zb.pole]); })
          .map(function (p) { return { x: p.x, y: p[zb.pole] }; });
      });
      return zbiory;
    }

    var osie = {
      x: {
        type: 'linear',
        min: z.od,
        max: z.do,
        grid: { color: siatka },
        ticks: {
          color: tekst,
          precision: 0,
          maxTicksLimit: waski ? 4 : 8,
          maxRotation: 0,
          // With the year wherever the range crosses one.
          callback: function (v) { return data(v, rok(biezacy.od) === rok(biezacy.do)); }
        }
      },
      y: { beginAtZero: false, grace: '5%', reverse: rodzaj === 'pomoc', grid: { color: siatka },
        ticks: { color: tekst, precision: 0 } }
    };
    if (rodzaj === 'pomoc') {
      osie.y2 = { position: 'right', beginAtZero: false, grace: '5%', grid: { drawOnChartArea: false },
        ticks: { color: tekst, precision: 0 } };
    }

    figura.hidden = false;
    var wykres = new window.Chart(plotno, {
      type: 'line',
      data: { datasets: dane(z) },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        parsing: false,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: osie,
        plugins: {
          legend: { position: 'bottom', labels: { color: tekst, usePointStyle: true, boxHeight: 8 } },
          tooltip: {
            callbacks: {
              title: function (el) { return el.length ? data(el[0].parsed.x, false) : ''; },
              label: function (el) {
                var jednostka = el.dataset.label.indexOf('(kg)') >= 0;
                return el.dataset.label.replace(' (kg)', '') + ': ' + (jednostka ? kg(el.parsed.y) : el.parsed.y);
              }
            }
          }
        }
      }
    });

    var przyciski = figura.querySelectorAll('.zakres-wykresu button[data-dni]');
    Array.prototype.forEach.call(przyciski, function (b) {
      b.addEventListener('click', function () {
        var zakres = przedzial(punkty, Number(b.getAttribute('data-dni')) || 0, dzisiaj);
        biezacy = zakres;
        wykres.options.scales.x.min = zakres.od;
        wykres.options.scales.x.max = zakres.do;
        wykres.data.datasets = dane(zakres);
        wykres.update();
        Array.prototype.forEach.call(przyciski, function (o) { o.setAttribute('aria-pressed', String(o === b)); });
      });
    });
  }

  // Reached from the log's "Popraw" (#dzien-YYYY-MM-DD): that day's entry
  // in view with its correction form open.
  function wskazanyDzien() {
    var m = /^#(dzien-\d{4}-\d{2}-\d{2})$/.exec(window.location.hash || '');
    var wiersz = m && document.getElementById(m[1]);
    if (!wiersz) return;
    wiersz.classList.add('wskazany');
    var d = wiersz.querySelector('details');
    if (d) d.open = true;
    wiersz.scrollIntoView({ block: 'start' });
  }

  function start() {
    wskazanyDzien();
    if (typeof window.Chart !== 'function') return;
    var figury = document.querySelectorAll('.wykres[data-historia]');
    for (var i = 0; i < figury.length; i++) rysuj(figury[i]);
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
