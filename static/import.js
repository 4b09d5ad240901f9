// The import's upload: a file larger than the route takes is refused here,
// with the page's own message, before the browser sends it (the server would
// close the connection at once, which a browser shows as a broken page).
(function () {
  'use strict';
  var NAJWIECEJ = 10 * 1024 * 1024;
  var pole = document.getElementById('plik');
  if (!pole) return;
  pole.addEventListener('change', function () {
    var plik = pole.files && pole.files[0];
    pole.setCustomValidity(plik && plik.size > NAJWIECEJ
      ? 'Plik jest większy niż 10 MiB; podziel go na mniejsze części.' : '');
    pole.reportValidity();
  });
}());
