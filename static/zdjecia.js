// An exercise picture that does not load (a wrong address typed with an own
// exercise) is removed, so that no empty frame stays; the layout then gives
// the description the whole width.
(function () {
  'use strict';
  function usun(img) {
    if (img.parentNode) img.parentNode.removeChild(img);
  }
  function start() {
    var zdjecia = document.querySelectorAll('img.zdjecie');
    for (var i = 0; i < zdjecia.length; i++) {
      var img = zdjecia[i];
      if (img.complete && img.naturalWidth === 0) usun(img);
      else img.addEventListener('error', function (e) { usun(e.target); });
    }
  }
  if (document.readyState === 'loading') {
    document.addEventListener('DOMContentLoaded', start);
  } else {
    start();
  }
})();
