// The page's side of a performance (the program's is web_performance.cpp): the end screen's
// controls for the session just recorded (play it back, copy a link, download the script, save a
// video), a script file dropped on the page or chosen, a link opened or pasted into the address,
// and the one line that tells what became of them. A video is made in a worker (video/, loaded
// only then) from the script, not from the screen. Nothing leaves the page unless the user sends it: the
// script of a link is in the address's fragment, which the browser never sends to a server.
'use strict';
(function () {
  // A link longer than a chat message takes is offered as a file instead: some apps cut it.
  const kMostLinkLength = 2000;
  // A file or a link is refused before it is read beyond these; the program holds the script
  // itself to 1 MB (a script compresses at most about a thousand times).
  const kMostFileBytes = 1 << 20;
  const kMostLinkCharacters = 2 << 20;
  const kPlayFragment = '#play=';

  let program = null;  // the program's side, once it runs: play(text, isLink)
  let script = '';     // the last session's script

  // The controls, under the note's hint.
  const panel = document.createElement('div');
  panel.id = 'performance';
  panel.innerHTML =
    '<p id="performance-line" role="status"></p>' +
    '<p id="performance-actions" hidden>' +
    '<button type="button" id="play-back">Play it back</button> ' +
    '<button type="button" id="copy-link">Copy a link</button> ' +
    '<button type="button" id="download-script">Download the script</button> ' +
    '<button type="button" id="save-video">Save a video</button> ' +
    '<label>at <select id="video-size"></select></label></p>' +
    '<p id="video-progress" hidden><progress max="1" value="0"></progress> ' +
    '<button type="button" id="cancel-video">Cancel</button></p>' +
    '<p><label>Play a .replay file: <input type="file" id="open-script" accept=".replay,text/plain"></label></p>' +
    '<p><input id="performance-link" readonly hidden size="40" aria-label="The link"></p>';
  const line = panel.querySelector('#performance-line');
  const actions = panel.querySelector('#performance-actions');
  const linkField = panel.querySelector('#performance-link');
  const videoSize = panel.querySelector('#video-size');
  const videoProgress = panel.querySelector('#video-progress');
  let videoWorker = null;  // the video being made

  function Say(text) {
    line.textContent = text;
    // While the program runs the note is hidden: the line shows over the picture for a while.
    toast.textContent = text;
    toast.hidden = !text || !document.getElementById('note').hidden;
    clearTimeout(Say.timer);
    Say.timer = setTimeout(function () { toast.hidden = true; }, 6000);
  }
  const toast = document.createElement('div');
  toast.id = 'performance-toast';
  toast.hidden = true;
  toast.setAttribute('role', 'status');

  function Play(text, isLink) {
    if (!program) return Say('Glyphorama has not started yet: try again in a moment.');
    linkField.hidden = true;
    Say('');
    // The keys are the program's again (a control of the end screen had the focus).
    if (program.play(text, isLink)) document.getElementById('screen').focus();
  }

  // A file dropped or chosen: a script, or a link's text saved in a file.
  function PlayFile(file) {
    if (!file) return;
    if (file.size > kMostFileBytes) {
      return Say(`This file cannot be played: ${file.size} bytes, more than the ${kMostFileBytes} bytes of a script.`);
    }
    file.text().then(function (text) {
      Play(text, /^\s*\S*#play=/.test(text));
    }, function () { Say('This file cannot be read.'); });
  }

  function Base64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  // The link of a script: its compact form (the program's), deflated raw (the browser's own
  // CompressionStream), base64url, in the fragment.
  async function LinkOf(text) {
    const compact = program && program.compact(text);
    const stream = new Blob([compact || text]).stream().pipeThrough(new CompressionStream('deflate-raw'));
    const bytes = new Uint8Array(await new Response(stream).arrayBuffer());
    return location.origin + location.pathname + kPlayFragment + Base64Url(bytes);
  }

  async function CopyLink() {
    const link = await LinkOf(script);
    if (link.length > kMostLinkLength) {
      linkField.hidden = true;
      return Say(`This performance makes a link of ${link.length} characters, longer than a chat message ` +
                 `takes (${kMostLinkLength}): download the script and send the file instead.`);
    }
    linkField.value = link;
    linkField.hidden = false;
    try {
      await navigator.clipboard.writeText(link);
      Say(`The link is copied (${link.length} characters).`);
    } catch (e) {
      linkField.select();
      Say(`The link (${link.length} characters) is below: copy it from there.`);
    }
  }

  function Stamp() {
    return new Date().toISOString().replace(/[-:]/g, '').replace('T', '-').slice(0, 15);
  }

  function Download(blob, name) {
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function DownloadScript() {
    Download(new Blob([script], { type: 'text/plain' }), `glyphorama-${Stamp()}.replay`);
  }

  // The sizes a video is offered at: the screen's (its drawing pixels) first.
  function OfferVideoSizes() {
    const screen = document.getElementById('screen');
    const sizes = [[screen.width, screen.height], [1280, 720], [1920, 1080], [3840, 2160]];
    videoSize.textContent = '';
    sizes.forEach(function (size, i) {
      if (i && size[0] === sizes[0][0] && size[1] === sizes[0][1]) return;
      const option = document.createElement('option');
      option.value = size.join('x');
      option.textContent = (i ? '' : 'the screen\'s size, ') + size.join(' x ');
      videoSize.appendChild(option);
    });
  }

  function EndVideo() {
    if (videoWorker) videoWorker.terminate();
    videoWorker = null;
    videoProgress.hidden = true;
  }

  // The session's video at the chosen size, made off the screen frame by frame on the program's
  // virtual clock; a progress bar and Cancel while it is made.
  function SaveVideo() {
    if (videoWorker) return;
    const size = videoSize.value.split('x').map(Number);
    const bar = videoProgress.querySelector('progress');
    bar.value = 0;
    videoProgress.hidden = false;
    let name = '';
    Say('Making the video...');
    videoWorker = new Worker('video/video_worker.js');
    videoWorker.onmessage = function (event) {
      const message = event.data;
      if (message.format) {
        name = message.format;
        Say(`Making the video (${name}, ${size[0]} x ${size[1]})...`);
      } else if (message.progress !== undefined) {
        bar.value = message.progress;
      } else if (message.refused) {
        EndVideo();
        Say(`The video could not be made: ${message.refused}.`);
      } else if (message.video) {
        EndVideo();
        Download(new Blob([message.video], { type: message.type }), `glyphorama-${Stamp()}.${message.extension}`);
        const bytes = message.video.byteLength;
        Say(`The video is saved (${name}, ${bytes < 1e6 ? Math.ceil(bytes / 1e3) + ' KB' : (bytes / 1e6).toFixed(1) + ' MB'}).`);
      }
    };
    videoWorker.onerror = function (event) {
      event.preventDefault();
      EndVideo();
      Say(`The video could not be made: ${event.message || 'its worker failed'}.`);
    };
    videoWorker.postMessage({ script: script, width: size[0], height: size[1] });
  }

  function CancelVideo() {
    if (!videoWorker) return;
    EndVideo();
    Say('The video was cancelled.');
  }

  function Attach() {
    const note = document.getElementById('note');
    note.appendChild(panel);
    document.getElementById('page').appendChild(toast);
    panel.querySelector('#play-back').addEventListener('click', function () { Play(script, false); });
    panel.querySelector('#copy-link').addEventListener('click', function () {
      CopyLink().catch(function (e) { Say(`The link could not be made: ${e.message}`); });
    });
    panel.querySelector('#download-script').addEventListener('click', DownloadScript);
    panel.querySelector('#save-video').addEventListener('click', SaveVideo);
    panel.querySelector('#cancel-video').addEventListener('click', CancelVideo);
    const picker = panel.querySelector('#open-script');
    picker.addEventListener('change', function () {
      PlayFile(picker.files[0]);
      picker.value = '';
    });
    // What the user does with these controls is not the program's: a key or a click on them does
    // not start it again (the program listens on the window, after this).
    for (const type of ['keydown', 'keyup', 'mousedown']) {
      window.addEventListener(type, function (e) {
        if (panel.contains(e.target) && !document.getElementById('note').hidden) e.stopImmediatePropagation();
      }, true);
    }
    document.addEventListener('dragover', function (e) { e.preventDefault(); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      PlayFile(e.dataTransfer && e.dataTransfer.files[0]);
    });
    // A link pasted into the address of the open page.
    window.addEventListener('hashchange', function () {
      if (location.hash.startsWith(kPlayFragment)) PlayAddress();
    });
  }

  function PlayAddress() {
    const hash = location.hash;
    if (hash.length > kMostLinkCharacters) {
      Say(`This link cannot be played: ${hash.length} characters, more than any performance's link.`);
      return 0;
    }
    if (!program) return 0;
    Say('');
    return program.play(hash, true);
  }

  window.GlyphoramaPerformance = {
    // The program runs: a link in the address is played at once. 0 when it was refused.
    connect: function (side) {
      program = side;
      if (!location.hash.startsWith(kPlayFragment)) return 1;
      return PlayAddress();
    },
    // A session ended: its script.
    ended: function (text) {
      script = text;
      actions.hidden = !/\n[a-z]/.test(text);  // a line after the first: something to play
      OfferVideoSizes();
    },
    say: Say,
  };

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', Attach);
  else Attach();
})();
