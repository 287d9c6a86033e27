// The web platform's glue to the page (an Emscripten JavaScript library): the canvas, the waits
// that yield to the browser, the paste event, downloads, the page's note, the page's clock (which
// stands still while the page is hidden) and the screen kept awake while the program runs. The keys and the
// mouse come through emscripten/html5.h in web_platform.cpp. The page (index.html) holds a
// #page element with the canvas #screen and the note #note.
mergeInto(LibraryManager.library, {
  $WebPage: {
    canvas: null,
    context: null,
    image: null,  // the canvas's pixels as ImageData over the program's memory
    size: null,   // the canvas's size in device pixels, as last observed
    wake: null,   // ends the wait in progress, when input may end it
    scale: 1,     // device pixels per drawing pixel
    hiddenSince: null,  // when the page was hidden, while it is
    paused: 0,          // ms the page has been hidden in all
    wakeLock: null,     // the screen kept awake, while the program runs and the page is shown
    awake: false,       // the program runs: the screen is to be kept awake
    blocks: [],         // a save's recording, kept outside the program's memory
    yielding: null,     // the channel of a wait of 0, and what its message ends
    yielded: null,

    // Device pixels per drawing pixel. On a screen made for touch (a phone, a tablet) one drawing
    // pixel is one CSS pixel, a whole number of device pixels: CSS pixels are made to look the same
    // size at each device's viewing distance, so the lines are as thick to the eye as a desktop
    // monitor's pixel and the letters as crisp; at the screen's own density a phone's lines are a
    // third of that. Elsewhere, a pixel of the screen, as on the desktop.
    Scale: function() {
      var ratio = window.devicePixelRatio || 1;
      var touch = window.matchMedia && window.matchMedia('(pointer: coarse)').matches &&
                  !window.matchMedia('(any-pointer: fine)').matches;
      return touch ? Math.max(1, Math.floor(ratio + 0.01)) : 1;
    },
    KeepAwake: function() {
      if (!WebPage.awake || WebPage.wakeLock || document.hidden || !navigator.wakeLock) return;
      WebPage.wakeLock = 'asked';
      navigator.wakeLock.request('screen').then(function(lock) {
        WebPage.wakeLock = lock;
        lock.addEventListener('release', function() { if (WebPage.wakeLock === lock) WebPage.wakeLock = null; });
        if (!WebPage.awake) lock.release();
      }, function() { WebPage.wakeLock = null; });
    },
  },

  web_start_page__deps: ['$WebPage', 'malloc', 'free'],
  web_start_page: function() {
    var canvas = WebPage.canvas = document.getElementById('screen');
    // Desynchronized: the canvas hands its changes to the compositor itself, without the page's
    // rendering update for each frame (that update was most of the browser's work per frame).
    WebPage.context = canvas.getContext('2d', {alpha: false, desynchronized: true});
    canvas.focus();
    // The program's clock stands still while the page is hidden; shown again, the screen is
    // asked to stay awake again (the browser lets it go whenever the page is hidden).
    if (document.hidden) WebPage.hiddenSince = performance.now();
    document.addEventListener('visibilitychange', function() {
      var now = performance.now();
      if (document.hidden) {
        if (WebPage.hiddenSince === null) WebPage.hiddenSince = now;
        if (WebPage.wakeLock && WebPage.wakeLock.release) WebPage.wakeLock.release();
        WebPage.wakeLock = null;
        return;
      }
      if (WebPage.hiddenSince !== null) WebPage.paused += now - WebPage.hiddenSince;
      WebPage.hiddenSince = null;
      WebPage.KeepAwake();
    });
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
    // The page's size in device pixels: its CSS size times devicePixelRatio, or exactly where
    // the browser tells it (it rounds a fractional ratio its own way; an emulated ratio it does
    // not know). It changes with the window, the zoom, the screen and full screen. The canvas
    // takes as many drawing pixels as fit.
    function observed(entries) {
      var entry = entries[entries.length - 1], ratio = window.devicePixelRatio || 1;
      var width = Math.round(entry.contentRect.width * ratio), height = Math.round(entry.contentRect.height * ratio);
      var exact = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
      if (exact && Math.abs(exact.inlineSize - width) <= 1 && Math.abs(exact.blockSize - height) <= 1) {
        width = exact.inlineSize;
        height = exact.blockSize;
      }
      var scale = WebPage.scale = WebPage.Scale();
      width = Math.floor(width / scale);
      height = Math.floor(height / scale);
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
    var observer = new ResizeObserver(observed), page = document.getElementById('page');
    try {
      observer.observe(page, {box: 'device-pixel-content-box'});
    } catch (e) {
      observer.observe(page);
    }
  },

  web_canvas_size__deps: ['$WebPage'],
  web_canvas_size: function(width, height) {
    var size = WebPage.size, ratio = window.devicePixelRatio || 1, page = document.getElementById('page');
    var scale = WebPage.scale = WebPage.Scale();
    HEAP32[width >> 2] = size ? size[0] : Math.floor(Math.round(page.clientWidth * ratio) / scale);
    HEAP32[height >> 2] = size ? size[1] : Math.floor(Math.round(page.clientHeight * ratio) / scale);
  },

  web_set_canvas_size__deps: ['$WebPage'],
  web_set_canvas_size: function(width, height) {
    var canvas = WebPage.canvas;
    if (canvas.width != width) canvas.width = width;
    if (canvas.height != height) canvas.height = height;
    // Each drawing pixel a whole number of device pixels.
    var ratio = window.devicePixelRatio || 1;
    canvas.style.width = (width * WebPage.scale / ratio) + 'px';
    canvas.style.height = (height * WebPage.scale / ratio) + 'px';
  },

  // The page's clock: performance.now() less the time the page was hidden.
  web_clock__deps: ['$WebPage'],
  web_clock: function() {
    return (WebPage.hiddenSince !== null ? WebPage.hiddenSince : performance.now()) - WebPage.paused;
  },

  // Drawing pixels per CSS pixel, for the pointer's place.
  web_drawing_scale__deps: ['$WebPage'],
  web_drawing_scale: function() {
    return (window.devicePixelRatio || 1) / WebPage.scale;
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
  // follow each other); with wakeOnInput, web_wake ends it sooner. A wait of 0 (a frame overdue)
  // yields for one task only, through a message to the page itself, which no timer's 4 ms holds up.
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
      if (ms > 0) {
        timer = setTimeout(finish, ms);
      } else {
        if (!WebPage.yielding) {
          WebPage.yielding = new MessageChannel();
          WebPage.yielding.port1.onmessage = function() { WebPage.yielded(); };
        }
        WebPage.yielded = finish;
        WebPage.yielding.port2.postMessage(0);
      }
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
  web_show_note__deps: ['$WebPage'],
  web_show_note: function(ended) {
    WebPage.awake = !ended;
    if (ended && WebPage.wakeLock && WebPage.wakeLock.release) WebPage.wakeLock.release();
    WebPage.KeepAwake();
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

  // The files of `folder` (the saves) are written front to back into parts of 1 MB, each a Blob
  // as soon as it is full: a save goes to its download as it is made, never whole in one array
  // (grown by copies of the whole) nor copied whole in one task. Only web_download_file reads them.
  web_stream_files_in__deps: ['$WebPage', '$FS', '$MEMFS'],
  web_stream_files_in: function(folder) {
    // The files' operations, shared by every file of the memory file system.
    var operations = MEMFS.ops_table.file.stream;
    var streamed = FS.lookupPath(UTF8ToString(folder)).node, write = operations.write, kPart = 1 << 20;
    operations.write = function(stream, buffer, offset, length, position, canOwn) {
      var node = stream.node;
      if (node.parent !== streamed || position !== node.usedBytes || (node.usedBytes && !node.parts))
        return write.apply(this, arguments);
      if (!node.parts) {
        node.parts = [];
        node.pending = new Uint8Array(kPart);
        node.filled = 0;
      }
      for (var done = 0; done < length;) {
        var n = Math.min(length - done, kPart - node.filled);
        node.pending.set(new Uint8Array(buffer.buffer, buffer.byteOffset + offset + done, n), node.filled);
        node.filled += n;
        done += n;
        if (node.filled === kPart) {
          node.parts.push(new Blob([node.pending]));
          node.filled = 0;
        }
      }
      node.usedBytes += length;
      node.timestamp = Date.now();
      return length;
    };
  },

  // A file of the page's memory file system handed over as a download, and removed; its bytes are
  // not copied into the program's memory.
  web_download_file__deps: ['$FS', 'web_download_blob'],
  web_download_file: function(path, name) {
    path = UTF8ToString(path);
    try {
      var node = FS.lookupPath(path).node, parts = node.parts;
      parts = parts ? parts.concat([node.pending.subarray(0, node.filled)]) : [FS.readFile(path)];
      _web_download_blob(new Blob(parts, {type: 'application/octet-stream'}), UTF8ToString(name));
    } finally {
      FS.unlink(path);
    }
  },

  // The blocks of a save's recording, outside the program's memory, in order.
  web_keep_block__deps: ['$WebPage'],
  web_keep_block: function(bytes, size) { WebPage.blocks.push(HEAPU8.slice(bytes, bytes + size)); },
  web_block_size__deps: ['$WebPage'],
  web_block_size: function() { return WebPage.blocks.length ? WebPage.blocks[0].length : -1; },
  web_take_block__deps: ['$WebPage'],
  web_take_block: function(bytes) { HEAPU8.set(WebPage.blocks.shift(), bytes); },

  // Hands a Blob to the user as a download named name.
  web_download_blob: function(blob, name) {
    var url = URL.createObjectURL(blob), link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function() { URL.revokeObjectURL(url); }, 60000);
  },
});
