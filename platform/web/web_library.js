// The web platform's glue to the page (an Emscripten JavaScript library): the canvas, the waits
// that yield to the browser, the paste event, downloads and the page's note. The keys and the
// mouse come through emscripten/html5.h in web_platform.cpp. The page (index.html) holds a
// #page element with the canvas #screen and the note #note.
mergeInto(LibraryManager.library, {
  $WebPage: {
    canvas: null,
    context: null,
    image: null,  // the canvas's pixels as ImageData over the program's memory
    size: null,   // the canvas's size in device pixels, as last observed
    wake: null,   // ends the wait in progress, when input may end it
  },

  web_start_page__deps: ['$WebPage', 'malloc', 'free'],
  web_start_page: function() {
    var canvas = WebPage.canvas = document.getElementById('screen');
    // Desynchronized: the canvas hands its changes to the compositor itself, without the page's
    // rendering update for each frame (that update was most of the browser's work per frame).
    WebPage.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    canvas.focus();
    // Ctrl+V's text: the browser hands it over in the paste event that follows the key.
    document.addEventListener('paste', function(e) {
      e.preventDefault();
      var text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
      var size = lengthBytesUTF8(text) + 1, utf8 = _malloc(size);
      if (!utf8) return;
      stringToUTF8(text, utf8, size);
      _WebPasted(utf8);
      _free(utf8);
    });
    // The canvas's size in device pixels: its CSS size times devicePixelRatio, or exactly where
    // the browser tells it (it rounds a fractional ratio its own way; an emulated ratio it does
    // not know). It changes with the window, the zoom, the screen and full screen.
    function observed(entries) {
      var entry = entries[entries.length - 1], ratio = window.devicePixelRatio || 1;
      var width = Math.round(entry.contentRect.width * ratio), height = Math.round(entry.contentRect.height * ratio);
      var exact = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      if (exact && Math.abs(exact.inlineSize - width) <= 1 && Math.abs(exact.blockSize - height) <= 1) {
        width = exact.inlineSize;
        height = exact.blockSize;
      }
      if (WebPage.size && WebPage.size[0] == width && WebPage.size[1] == height) return;
      WebPage.size = [width, height];
      _WebResized(width, height);
    }
    // In full screen Escape belongs to the page, as on the desktop, where the browser lets it
    // (the Keyboard Lock API): the browser then leaves full screen when Escape is held.
    document.addEventListener('fullscreenchange', function() {
      var keyboard = navigator.keyboard;
      if (!keyboard || !keyboard.lock) return;
      if (document.fullscreenElement) keyboard.lock(['Escape']).catch(function() {});
      else keyboard.unlock();
    });
    var observer = new ResizeObserver(observed);
    try {
      observer.observe(canvas, {box: 'device-pixel-content-box'});
    } catch (e) {
      observer.observe(canvas);
    }
  },

  web_canvas_size__deps: ['$WebPage'],
  web_canvas_size: function(width, height) {
    var size = WebPage.size, ratio = window.devicePixelRatio || 1, canvas = WebPage.canvas;
    HEAP32[width >> 2] = size ? size[0] : Math.round(canvas.clientWidth * ratio);
    HEAP32[height >> 2] = size ? size[1] : Math.round(canvas.clientHeight * ratio);
  },

  web_set_canvas_size__deps: ['$WebPage'],
  web_set_canvas_size: function(width, height) {
    var canvas = WebPage.canvas;
    if (canvas.width != width) canvas.width = width;
    if (canvas.height != height) canvas.height = height;
  },

  // Copies the rectangle left <= x < right, top <= y < bottom of the RGBA pixels to the canvas.
  web_put_rect__deps: ['$WebPage'],
  web_put_rect: function(pixels, width, height, left, top, right, bottom) {
    var image = WebPage.image;
    if (!image || image.data.buffer !== HEAPU8.buffer || image.data.byteOffset !== pixels ||
        image.width !== width || image.height !== height) {
      image = WebPage.image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
    }
    if (right > left && bottom > top) WebPage.context.putImageData(image, 0, 0, left, top, right - left, bottom - top);
  },

  // Yields to the browser for ms milliseconds (its timers make that at least about 4 once they
  // follow each other); with wakeOnInput, web_wake ends it sooner.
  web_wait__deps: ['$WebPage'],
  web_wait: function(ms, wakeOnInput) {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false, timer;
      function finish() {
        if (done) return;
        done = true;
        clearTimeout(timer);
        if (WebPage.wake === finish) WebPage.wake = null;
        wakeUp();
      }
      timer = setTimeout(finish, ms);
      if (wakeOnInput) WebPage.wake = finish;
    });
  },

  // Ends a wait that input may end, once the event being handled is over.
  web_wake__deps: ['$WebPage'],
  web_wake: function() {
    var wake = WebPage.wake;
    if (!wake) return;
    WebPage.wake = null;
    Promise.resolve().then(wake);
  },

  // Yields until the browser has painted what the canvas holds (a hidden page paints nothing:
  // then a tenth of a second).
  web_wait_for_paint: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var done = false;
      function finish() {
        if (done) return;
        done = true;
        wakeUp();
      }
      requestAnimationFrame(function() { setTimeout(finish, 0); });
      setTimeout(finish, 100);
    });
  },

  // The note over the page: hidden while the program runs, saying so once it has ended.
  web_show_note: function(ended) {
    var note = document.getElementById('note');
    if (ended) {
      document.getElementById('hint').textContent =
        'Glyphorama has ended. Press a key or click to start it again.';
    }
    note.hidden = !ended;
  },

  // The gallery's options of the page's address: ?attract=NAME.replay&idle=SECONDS&kiosk. The
  // performance must be a plain file name beside the page (fetched from this site only, never
  // through a redirect); it is written into the page's files for the program to play.
  web_gallery_options__deps: ['$FS'],
  web_gallery_options: function(path, pathSize, idle, idleSize, kiosk, error, errorSize) {
    return Asyncify.handleSleep(function(wakeUp) {
      var query = new URLSearchParams(location.search);
      var name = query.get('attract'), seconds = query.get('idle'), unattended = query.get('kiosk');
      HEAP32[kiosk >> 2] = unattended !== null && unattended !== '0' && unattended !== 'false' ? 1 : 0;
      function refuse(reason) {
        stringToUTF8(reason, error, errorSize);
        wakeUp(-1);
      }
      if (seconds !== null) {
        if (name === null) return refuse('idle=' + seconds + ' goes with attract=NAME.replay');
        if (!/^[0-9]{1,5}$/.test(seconds) || +seconds < 1 || +seconds > 86400)
          return refuse('idle=' + seconds + ': a number of seconds from 1 to 86400');
        stringToUTF8(seconds, idle, idleSize);
      }
      if (name === null) return wakeUp(0);
      if (name.length > 200 || !/^[A-Za-z0-9_][A-Za-z0-9._-]*\.replay$/.test(name))
        return refuse('attract=' + name + ': only the name of a .replay file beside this page');
      fetch(name, {redirect: 'error', credentials: 'same-origin', cache: 'no-cache'}).then(function(response) {
        if (!response.ok) throw new Error('the site answers ' + response.status);
        if (new URL(response.url).origin !== location.origin) throw new Error('not from this site');
        return response.arrayBuffer();
      }).then(function(bytes) {
        var file = '/gallery/' + name;
        if (!FS.analyzePath('/gallery').exists) FS.mkdir('/gallery');
        FS.writeFile(file, new Uint8Array(bytes));
        stringToUTF8(file, path, pathSize);
        wakeUp(1);
      }).catch(function(e) {
        refuse('cannot load ' + name + ': ' + e.message);
      });
    });
  },

  // The note over the page, saying why the program did not start.
  web_show_refusal: function(reason) {
    document.getElementById('hint').textContent = 'Glyphorama cannot start as this address asks: ' + UTF8ToString(reason);
    document.getElementById('note').hidden = false;
  },

  // Hands a file to the user as a download.
  web_download: function(name, bytes, size) {
    var blob = new Blob([HEAPU8.slice(bytes, bytes + size)], {type: 'application/octet-stream'});
    var url = URL.createObjectURL(blob), link = document.createElement('a');
    link.href = url;
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  },
});
