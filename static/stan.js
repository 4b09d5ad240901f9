// Pages open to everybody (the start page, a missing page) ask /konto/ who
// is logged in and mark the document: <html data-stan="zalogowany"> or
// "gosc".  The stylesheet then shows .gdy-zalogowany / .gdy-gosc and hides
// .nie-gdy-zalogowany / .nie-gdy-gosc; [data-login] gets the login.  For a
// visitor /konto/ answers with the access-denied page, which has no #konto.
(function () {
  'use strict';
  if (window.sztangaStan) return;
  window.sztangaStan = true;

  // For a visitor the start page's tiles describe the parts without leading
  // to pages that would only say "Brak dostępu".
  function bezOdnosnikow() {
    var linki = document.querySelectorAll('.kafelki a');
    for (var i = 0; i < linki.length; i++) {
      var a = linki[i];
      var zamiast = document.createElement(a.parentNode.tagName === 'LI' ? 'strong' : 'span');
      zamiast.className = 'kafelek-nazwa';
      zamiast.textContent = a.textContent;
      a.parentNode.replaceChild(zamiast, a);
    }
  }

  function oznacz(stan, login) {
    document.documentElement.setAttribute('data-stan', stan);
    if (stan === 'gosc') bezOdnosnikow();
    var miejsca = document.querySelectorAll('[data-login]');
    for (var i = 0; i < miejsca.length; i++) {
      if (!miejsca[i].closest('#konto')) miejsca[i].textContent = login || '';
    }
  }

  fetch('/konto/', { credentials: 'same-origin', cache: 'no-store' })
    .then(function (odp) { return odp.ok ? odp.text() : ''; })
    .then(function (html) {
      var konto = new DOMParser().parseFromString(html, 'text/html').getElementById('konto');
      if (konto) oznacz('zalogowany', konto.getAttribute('data-login'));
      else oznacz('gosc', '');
    })
    .catch(function () { /* unknown: the page stays as it is */ });
})();
