// The chart of the history page: the weight and the estimated maximum of
// every workout over time.  <figure class="wykres" hidden data-historia="ID">
// names the table with id ID; each row with data-data="YYYY-MM-DD",
// data-ciezar and data-maks is one day.  Without this script (or without
// Chart.js) the figure stays hidden and the table alone shows the data.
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
      if (isFinite(x) && isFinite(c) && isFinite(m)) punkty.push({ x: x, c: c, m: m });
    }
    if (punkty.length === 0) return;
    punkty.sort(function (a, b) { return a.x - b.x; });

    var od = punkty[0].x;
    var doDnia = punkty[punkty.length - 1].x;
    if (doDnia - od < 6) {
      od -= Math.floor((6 - (doDnia - od)) / 2);
      doDnia = od + Math.max(6, doDnia - od);
    }
    var waski = window.matchMedia('(max-width: 47.99rem)').matches;
    var tekst = kolor('--szary', '#4b5563');
    var siatka = kolor('--ramka', '#d0d5dd');
    var niebieski = kolor('--akcent', '#1d4ed8');
    var pomaranczowy = kolor('--uwaga-ramka', '#b54708');

    figura.hidden = false;
    new window.Chart(plotno, {
      type: 'line',
      data: {
        datasets: [{
          label: 'Ciężar (kg)',
          data: punkty.map(function (p) { return { x: p.x, y: p.c }; }),
          borderColor: niebieski,
          backgroundColor: niebieski,
          pointRadius: 4,
          pointHoverRadius: 6,
          pointStyle: 'circle',
          tension: 0
        }, {
          label: 'Szacowany maks (kg)',
          data: punkty.map(function (p) { return { x: p.x, y: p.m }; }),
          borderColor: pomaranczowy,
          backgroundColor: pomaranczowy,
          borderDash: [6, 4],
          pointRadius: 4,
          pointHoverRadius: 6,
          pointStyle: 'rectRot',
          tension: 0
        }]
      },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        parsing: false,
        interaction: { mode: 'nearest', axis: 'x', intersect: false },
        scales: {
          x: {
            type: 'linear',
            min: od,
            max: doDnia,
            grid: { color: siatka },
            ticks: {
              color: tekst,
              precision: 0,
              maxTicksLimit: waski ? 4 : 8,
              maxRotation: 0,
              callback: function (v) { return data(v, true); }
            }
          },
          y: { beginAtZero: false, grace: '5%', grid: { color: siatka }, ticks: { color: tekst, precision: 0 } }
        },
        plugins: {
          legend: { position: 'bottom', labels: { color: tekst, usePointStyle: true, boxHeight: 8 } },
          tooltip: {
            callbacks: {
              title: function (el) { return el.length ? data(el[0].parsed.x, false) : ''; },
              label: function (el) { return el.dataset.label.replace(' (kg)', '') + ': ' + kg(el.parsed.y); }
            }
          }
        }
      }
    });
  }

  function start() {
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
