// The page on a phone or a tablet (an Emscripten JavaScript library beside web_library.js):
//   - a tap opens the device's keyboard: a hidden text field takes the focus inside the tap's own
//     handler (browsers open a keyboard for nothing else), and what the keyboard delivers to it is
//     typed into the program once settled: text, a composition at its end, a deletion as
//     Backspace, a line break as Enter, in order, once each;
//   - a tap in the top right corner shows the touch control, which reaches what the keyboard
//     cannot: the ten pieces, save, paste, the end, full screen; on the end screen, that screen's
//     own choices (play it back, copy a link, download the script, save a video; performance.js),
//     the tap not starting the program again. It hides again after a choice, a tap elsewhere or a
//     few seconds. Its entries are the table of Entries.
// The keys a keyboard sends with the text (key "Unidentified", no code) type nothing themselves;
// a key the program knows (a tablet's hardware keyboard) is typed by the key alone, since the
// page holds off its text.
mergeInto(LibraryManager.library, {
  $WebTouch: {
    field: null,      // the hidden text field
    control: null,    // the touch control
    composing: false, // a composition is in progress: its text is settled at its end
    hideTimer: 0,
    touchedAt: -1e9,  // when the last tap ended
    cornerAt: -1e9,   // when the last tap in the corner ended on the end screen
    kKept: ' ',       // what the field holds between inputs, so that a deletion has something to delete
    kCorner: 56,      // the corner that shows the control, in CSS pixels
    kShownMs: 6000,   // the control hides again after this long unused

    // The entries of the touch control, in order: a label and what it does.
    Entries: function() {
      var entries = [];
      for (var digit = 1; digit <= 10; ++digit) {
        (function(key) {
          entries.push({label: String(key), piece: true, act: function() { _WebPressKey(48 + key, 0); }});
        })(digit % 10);
      }
      entries.push({label: 'Save', act: function() { _WebPressKey(83, 1); }});
      entries.push({label: 'Paste', act: WebTouch.Paste});
      entries.push({label: 'End', act: function() { _WebPressKey(27, 0); }});
      entries.push({label: 'Full screen', act: WebTouch.ToggleFullscreen});
      // The end screen's choices, as its buttons make them.
      [['Play it back', 'play-back'], ['Copy a link', 'copy-link'], ['Download the script', 'download-script'],
       ['Save a video', 'save-video']].forEach(function(choice) {
        entries.push({label: choice[0], ended: true, act: function() { document.getElementById(choice[1]).click(); }});
      });
      return entries;
    },

    // The end screen shows, with a session to offer.
    Ended: function() {
      var actions = document.getElementById('performance-actions');
      return !document.getElementById('note').hidden && !!actions && !actions.hidden;
    },

    // Types what the keyboard added to the field since it was last settled, and settles it.
    Settle: function() {
      var field = WebTouch.field, kept = WebTouch.kKept, value = field.value;
      if (WebTouch.composing || value === kept) return;
      var same = 0;
      while (same < kept.length && same < value.length && kept[same] === value[same]) ++same;
      var text = '\b'.repeat(kept.length - same) + value.slice(same);
      field.value = kept;
      field.setSelectionRange(kept.length, kept.length);
      WebTouch.Type(text);
    },

    Type: function(text) {
      if (!text) return;
      var size = lengthBytesUTF8(text) + 1, utf8 = _malloc(size);
      if (!utf8) return;
      stringToUTF8(text, utf8, size);
      _WebTyped(utf8);
      _free(utf8);
    },

    Paste: function() {
      var clipboard = navigator.clipboard;
      if (!clipboard || !clipboard.readText) return WebTouch.Tell('This browser gives the page no clipboard to paste.');
      clipboard.readText().then(function(text) {
        var size = lengthBytesUTF8(text) + 1, utf8 = _malloc(size);
        if (!utf8) return;
        stringToUTF8(text, utf8, size);
        _WebPasteText(utf8);
        _free(utf8);
      }, function() { WebTouch.Tell('The browser did not let the page read the clipboard.'); });
    },

    ToggleFullscreen: function() {
      var page = document.getElementById('page');
      if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
      else if (page.requestFullscreen) page.requestFullscreen().catch(function() {});
    },

    // One line in the control, for what could not be done.
    Tell: function(line) {
      WebTouch.Show(true);
      WebTouch.control.querySelector('p').textContent = line;
    },

    Show: function(shown) {
      var control = WebTouch.control, ended = WebTouch.Ended();
      clearTimeout(WebTouch.hideTimer);
      control.hidden = !shown;
      control.querySelectorAll('button').forEach(function(button) { button.hidden = !button.ended !== !ended; });
      control.querySelector('p').textContent = '';
      if (shown) WebTouch.hideTimer = setTimeout(function() { control.hidden = true; }, WebTouch.kShownMs);
    },
  },

  web_start_touch__deps: ['$WebTouch', 'malloc', 'free'],
  web_start_touch: function() {
    var page = document.getElementById('page');
    // The keyboard lies over the page rather than shrinking it, where the browser lets a page say so.
    if (navigator.virtualKeyboard) navigator.virtualKeyboard.overlaysContent = true;

    var field = WebTouch.field = document.createElement('textarea');
    field.id = 'typing';
    field.setAttribute('autocomplete', 'off');
    field.setAttribute('autocorrect', 'off');
    field.setAttribute('autocapitalize', 'off');
    field.setAttribute('spellcheck', 'false');
    field.setAttribute('aria-label', 'Type here');
    field.value = WebTouch.kKept;
    page.appendChild(field);
    field.addEventListener('compositionstart', function() { WebTouch.composing = true; });
    field.addEventListener('compositionend', function() {
      WebTouch.composing = false;
      WebTouch.Settle();
    });
    field.addEventListener('input', function(e) {
      if (!e.isComposing) WebTouch.Settle();
    });
    // The caret stays at the end, after what the field keeps.
    field.addEventListener('focus', function() { field.setSelectionRange(field.value.length, field.value.length); });

    var control = WebTouch.control = document.createElement('div');
    control.id = 'touch';
    control.hidden = true;
    WebTouch.Entries().forEach(function(entry) {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = entry.label;
      button.ended = !!entry.ended;
      if (entry.piece) button.className = 'piece';
      button.addEventListener('click', function() {
        WebTouch.Show(false);
        entry.act();
      });
      control.appendChild(button);
    });
    control.appendChild(document.createElement('p'));
    page.appendChild(control);
    // The control's taps are its own: the program sees no click, the page does not go full
    // screen, and the keyboard's field keeps the focus.
    ['mousedown', 'mouseup', 'pointerdown', 'touchstart', 'touchend'].forEach(function(type) {
      control.addEventListener(type, function(e) {
        e.stopPropagation();
        if (type === 'pointerdown' || type === 'mousedown') e.preventDefault();
      });
    });

    page.addEventListener('touchend', function(e) {
      var touch = e.changedTouches && e.changedTouches[0];
      if (!touch) return;
      WebTouch.touchedAt = performance.now();
      if (touch.clientX >= page.clientWidth - WebTouch.kCorner && touch.clientY < WebTouch.kCorner) {
        if (!document.getElementById('note').hidden) WebTouch.cornerAt = WebTouch.touchedAt;
        WebTouch.Show(control.hidden);
        return;
      }
      WebTouch.Show(false);
      field.focus({preventScroll: true});
    });
    // The mouse events a tap brings after it leave the focus with the field.
    // A tap in the corner of the end screen shows the control, and does not start the program.
    page.addEventListener('mousedown', function(e) {
      if (performance.now() - WebTouch.touchedAt < 1000) e.preventDefault();
      if (performance.now() - WebTouch.cornerAt < 1000) e.stopImmediatePropagation();
    }, true);
  },
});
