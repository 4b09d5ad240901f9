// Line charts drawn from the tables of the results and measurements pages.
//
// A chart container <figure class="wykres" hidden data-wykres="ID"> names the
// table with id ID.  Every row of that table with data-data="YYYY-MM-DD" and
// data-wartosc="N" (the page's number: "62" or "62,5") becomes a point; rows
// that also carry data-cel="N" add a
// second series drawn as a line only.  data-seria and data-linia name the two
// series.  Rows come in the database's order, so the points are sorted by
// date here.  Without this script (or without Chart.js) the container stays
// hidden and the table alone shows the data.
(function () {
  'use strict';

  var DZIEN = 86400000;

  // Days since the epoch of a "YYYY-MM-DD" text, or NaN.
  function dzien(tekst) {
    var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(tekst || '');
    return m ? Date.UTC(+m[1], +m[2] - 1, +m[3]) / DZIEN : NaN;
  }

  // "22.12.2026"; short, "22.12", for the axis when the chart stays in one year.
  function data(dni, krotko) {
    var d = new Date(dni * DZIEN).toISOString();
    return d.slice(8, 10) + '.' + d.slice(5, 7) + (krotko ? '' : '.' + d.slice(0, 4));
  }

  // The page's colours (they follow the light or dark scheme).
  function kolor(nazwa, zapas) {
    var v = getComputedStyle(document.documentElement).getPropertyValue(nazwa).trim();
    return v || zapas;
  }

  // As many date labels as fit the width, about 80 px each.
  function ileEtykiet(szerokosc) {
    return Math.max(2, Math.min(8, Math.floor(szerokosc / 80)));
  }

  // The table's rows as {x, y, cel}, ordered by date (rows of one day keep
  // their order).
  // "62,5" or "62" as the number 62.5 or 62.
  function liczba(tekst) {
    return /^-?\d+(,\d+)?$/.test(tekst) ? Number(tekst.replace(',', '.')) : NaN;
  }

  function punkty(tabela) {
    var wiersze = tabela.querySelectorAll('tr[data-data][data-wartosc]');
    var out = [];
    for (var i = 0; i < wiersze.length; i++) {
      var w = wiersze[i];
      var x = dzien(w.getAttribute('data-data'));
      var y = liczba(w.getAttribute('data-wartosc'));
      if (!isFinite(x) || !isFinite(y)) continue;
      var cel = w.hasAttribute('data-cel') ? liczba(w.getAttribute('data-cel')) : NaN;
      out.push({ x: x, y: y, cel: cel, i: i });
    }
    out.sort(function (a, b) { return a.x - b.x || a.i - b.i; });
    return out;
  }

  function rysuj(kontener) {
    var tabela = document.getElementById(kontener.getAttribute('data-wykres'));
    var plotno = kontener.querySelector('canvas');
    if (!tabela || !plotno) return;
    var p = punkty(tabela);
    if (p.length === 0) return;

    var zbiory = [{
      label: kontener.getAttribute('data-seria') || '',
      data: p.map(function (q) { return { x: q.x, y: q.y }; }),
      borderColor: kolor('--wykres-seria', '#1d5fa8'),
      backgroundColor: kolor('--wykres-seria', '#1d5fa8'),
      pointRadius: 4,
      pointHoverRadius: 6,
      pointStyle: 'circle',
      tension: 0
    }];
    var zCelem = p.filter(function (q) { return isFinite(q.cel); });
    if (zCelem.length > 0) {
      zbiory.push({
        label: kontener.getAttribute('data-linia') || '',
        data: zCelem.map(function (q) { return { x: q.x, y: q.cel }; }),
        borderColor: kolor('--wykres-cel', '#b3261e'),
        backgroundColor: kolor('--wykres-cel', '#b3261e'),
        borderDash: [6, 4],
        // One point draws no line: a dash marks the target then.
        pointRadius: zCelem.length === 1 ? 12 : 0,
        pointHoverRadius: zCelem.length === 1 ? 12 : 0,
        pointStyle: 'line',
        stepped: true
      });
    }

    // A single day would make a scale of years around one point: show a week.
    var od = p[0].x;
    var doDnia = p[p.length - 1].x;
    if (doDnia - od < 6) {
      od -= Math.floor((6 - (doDnia - od)) / 2);
      doDnia = od + Math.max(6, doDnia - od);
    }

    var jedenRok = new Date(od * DZIEN).getUTCFullYear() === new Date(doDnia * DZIEN).getUTCFullYear();
    var tekst = kolor('--tekst', '#1b1f24');
    var siatka = kolor('--ramka', '#d0d5dd');

    kontener.hidden = false;
    narysowane.push(kontener);
    new window.Chart(plotno, {
      type: 'line',
      data: { datasets: zbiory },
      options: {
        responsive: true,
        maintainAspectRatio: false,
        animation: false,
        parsing: false,
        color: tekst,
        onResize: function (wykres, rozmiar) {
          wykres.options.scales.x.ticks.maxTicksLimit = ileEtykiet(rozmiar.width);
        },
        interaction: { mode: 'nearest', intersect: false },
        scales: {
          x: {
            type: 'linear',
            min: od,
            max: doDnia,
            grid: { color: siatka },
            ticks: {
              precision: 0, stepSize: 1, maxTicksLimit: ileEtykiet(plotno.parentNode.clientWidth), maxRotation: 0,
              autoSkip: true, autoSkipPadding: 12, color: tekst,
              callback: function (v) { return data(v, jedenRok); }
            }
          },
          y: { beginAtZero: false, grace: '5%', grid: { color: siatka }, ticks: { precision: 0, color: tekst } }
        },
        plugins: {
          legend: { display: zbiory.length > 1, labels: { usePointStyle: true, boxHeight: 8, color: tekst } },
          tooltip: {
            callbacks: {
              title: function (el) { return el.length ? data(el[0].parsed.x) : ''; }
            }
          }
        }
      }
    });
  }

  // The system switching between light and dark: the charts are drawn
  // again in the page's new colours.
  var narysowane = [];
  function przebarw() {
    narysowane.slice().forEach(function (kontener) {
      var stary = window.Chart.getChart(kontener.querySelector('canvas'));
      if (stary) stary.destroy();
    });
    var kontenery = narysowane;
    narysowane = [];
    kontenery.forEach(rysuj);
  }
  if (window.matchMedia) {
    var ciemny = window.matchMedia('(prefers-color-scheme: dark)');
    if (ciemny.addEventListener) ciemny.addEventListener('change', przebarw);
  }

  function start() {
    if (typeof window.Chart !== 'function') return;
    var kontenery = document.querySelectorAll('.wykres[data-wykres]');
    for (var i = 0; i < kontenery.length; i++) rysuj(kontenery[i]);
  }

  // For charts that a script adds later (the waist and hips history).
  window.sztangaWykresy = {
    rysuj: function (kontener) {
      if (typeof window.Chart === 'function') rysuj(kontener);
    }
  };

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
