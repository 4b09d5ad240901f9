// Buttons with data-potwierdz="question" submit only after the user confirms.
// A response that starts with a message page carries the page's head twice,
// so the script may load twice: one listener asks once.
(function () {
  'use strict';
  if (window.sztangaPotwierdz) return;
  window.sztangaPotwierdz = true;
  document.addEventListener('click', function (e) {
    var el = e.target instanceof Element ? e.target.closest('[data-potwierdz]') : null;
    if (el && !window.confirm(el.getAttribute('data-potwierdz'))) e.preventDefault();
  });
})();
