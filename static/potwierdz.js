// Buttons with data-potwierdz="question" submit only after the user confirms.
document.addEventListener('click', function (e) {
  var el = e.target instanceof Element ? e.target.closest('[data-potwierdz]') : null;
  if (el && !window.confirm(el.getAttribute('data-potwierdz'))) e.preventDefault();
});
