// The own-exercise page: an exercise that holds recorded workouts says how
// many under its name, and its deletion asks with that number and points to
// the merge ("Edytuj") instead.  Asks "/dane/wlasne".  Without this script
// the deletion asks as it always did.
(function () {
  'use strict';
  if (window.sztangaWlasne) return;
  window.sztangaWlasne = true;

  function treningi(n) {
    var d = n % 10;
    var s = n % 100;
    if (n === 1) return '1 zapisany trening';
    return n + (d >= 2 && d <= 4 && (s < 12 || s > 14) ? ' zapisane treningi' : ' zapisanych treningów');
  }

  function oznacz(dane) {
    var wg = {};
    (dane.cwiczenia || []).forEach(function (c) { wg[c.nazwa] = c.treningi; });
    document.querySelectorAll('.wlasne .lista-cwiczen li').forEach(function (li) {
      var pole = li.querySelector('input[name="NazwaUsun"]');
      var przycisk = li.querySelector('button[data-potwierdz]');
      if (!pole || !przycisk) return;
      var n = wg[pole.value];
      if (!n) return;
      var nazwa = pole.value;
      przycisk.setAttribute('data-potwierdz', 'Usunąć ćwiczenie „' + nazwa + '”? Ma ' + treningi(n) +
        ', które znikną z historii, wyników i eksportu. Zamiast usuwać, możesz je połączyć z innym ćwiczeniem ' +
        '(„Edytuj”), a historia zostanie.');
      var info = document.createElement('span');
      info.className = 'ma-historie';
      info.textContent = treningi(n) + ' — zamiast usuwać, połącz je z innym w „Edytuj”';
      li.insertBefore(info, li.querySelector('.akcje-wlasnego'));
    });
  }

  function start() {
    if (!document.querySelector('.wlasne .lista-cwiczen')) return;
    fetch('/dane/wlasne', { credentials: 'same-origin', headers: { Accept: 'application/json' } })
      .then(function (r) {
        var typ = r.headers.get('Content-Type') || '';
        return r.ok && typ.indexOf('application/json') === 0 ? r.json() : null;
      })
      .then(function (dane) { if (dane) oznacz(dane); }, function () {});
  }

  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
