// The page's video of a performance, made in a worker (the page stays responsive): the program's
// second module (glyphorama-video.js, tools/replay/web_video.cpp) replays the script on the
// virtual clock as glyphorama-replay --record does, and each of its frames is encoded by the
// browser's VideoEncoder and muxed by Mediabunny (loaded only here): H.264 in MP4 where the
// browser can encode it, VP9 in WebM otherwise. Each frame keeps the time and length the virtual
// clock gave it, in milliseconds.
//
// Message in: {script, width, height}. Messages out: {format} once chosen, {progress} (0 to 1),
// {refused} (one line: the script, the size or the browser cannot make it), {video, type,
// extension}.
// The page cancels by ending the worker.
'use strict';

// The quantizer of each codec: low enough that every black and white pixel comes back on its
// side of grey (one-pixel lines stay one pixel), as the desktop's constant quality does.
const kFormats = [
  { name: 'H.264', container: 'mp4', type: 'video/mp4', codec: 'avc', quantizer: 18 },
  { name: 'VP9', container: 'webm', type: 'video/webm', codec: 'vp9', quantizer: 16 },
];
const kQueued = 4;  // frames the encoder may hold before the run waits for it
const kMostSide = 16384;  // as the desktop's videos (the module refuses more too)

// The H.264 level whose frame size takes width x height (High profile).
function AvcCodec(width, height) {
  const macroblocks = Math.ceil(width / 16) * Math.ceil(height / 16);
  const levels = [[3600, '1f'], [8192, '28'], [22080, '32'], [36864, '33'], [139264, '3c']];
  const level = levels.find(([most]) => macroblocks <= most);
  return level ? `avc1.6400${level[1]}` : null;
}

// The first format the browser encodes at this size, with a quantizer, or else with a high bitrate.
async function ChooseFormat(width, height) {
  if (typeof VideoEncoder === 'undefined') return null;
  for (const format of kFormats) {
    for (const bitrateMode of ['quantizer', 'variable']) {
      const codec = format.codec === 'avc' ? AvcCodec(width, height) : 'vp09.00.10.08';
      if (!codec) continue;
      const config = { codec, width, height, bitrateMode, latencyMode: 'quality', framerate: 1000 / 60 };
      if (format.codec === 'avc') config.avc = { format: 'avc' };
      // Without a quantizer (Chromium's H.264): 8 bits a pixel a second, many times what line
      // drawings take (about 0.5 Mbit/s at 1080p), so that no frame is starved of its lines' bits.
      if (bitrateMode === 'variable') config.bitrate = Math.min(width * height * 8, 200e6);
      try {
        const { supported } = await VideoEncoder.isConfigSupported(config);
        if (supported) return { ...format, config };
      } catch (e) { /* a configuration this browser does not know */ }
    }
  }
  return null;
}

let format, encoder, source, output, width, height, totalMs = 1;
let muxing = Promise.resolve();
let failure = null;
const durations = new Map();  // of the frames in the encoder, in ms, by timestamp (µs)
let saidAt = 0;

function Fail(error) {
  if (!failure) failure = error instanceof Error ? error : new Error(String(error));
}

// Until the encoder holds at most kQueued frames.
function EncoderCaughtUp() {
  return new Promise((resolve) => {
    const check = () => {
      if (failure || encoder.encodeQueueSize <= kQueued) return resolve();
      setTimeout(check, 5);
    };
    check();
  });
}

self.VideoWorker = {
  start(ms, w, h) { totalMs = Math.max(ms, 1); },
  frame(picture, startMs, durationMs, key) {
    if (failure) return null;  // the run goes on to its end unencoded, and the failure is told
    const frame = new VideoFrame(picture, {
      format: 'I420', codedWidth: width, codedHeight: height, timestamp: startMs * 1000, duration: durationMs * 1000,
      colorSpace: { primaries: 'bt709', transfer: 'bt709', matrix: 'bt709', fullRange: false },
    });
    durations.set(startMs * 1000, durationMs);
    const options = { keyFrame: key !== 0 };
    if (format.config.bitrateMode === 'quantizer') options[format.codec] = { quantizer: format.quantizer };
    encoder.encode(frame, options);
    frame.close();
    const now = performance.now();
    if (now - saidAt > 100) {
      saidAt = now;
      postMessage({ progress: Math.min(1, (startMs + durationMs) / totalMs) });
    }
    return encoder.encodeQueueSize > kQueued ? EncoderCaughtUp() : null;
  },
  refuse(line) { Fail(new Error(line)); },
};

// The program's video module, once.
const moduleReady = new Promise((resolve, reject) => {
  self.Module = { onRuntimeInitialized: resolve, onAbort: (what) => reject(new Error(`the video module stopped: ${what}`)) };
  importScripts('glyphorama-video.js');
});

async function Make({ script, width: w, height: h }) {
  if (!(w >= 1 && h >= 1 && w <= kMostSide && h <= kMostSide)) throw new Error(`a video holds 1x1 to ${kMostSide}x${kMostSide} pixels`);
  width = w + (w % 2);
  height = h + (h % 2);
  format = await ChooseFormat(width, height);
  if (!format) throw new Error(`this browser cannot encode a video of ${width}x${height} (no WebCodecs H.264 or VP9 encoder)`);
  postMessage({ format: format.name });
  const media = await import('./mediabunny.min.mjs');
  output = new media.Output({
    format: format.container === 'mp4' ? new media.Mp4OutputFormat({ fastStart: 'in-memory' }) : new media.WebMOutputFormat(),
    target: new media.BufferTarget(),
  });
  source = new media.EncodedVideoPacketSource(format.codec);
  // An MP4 track counts in milliseconds (its default time scale would round them); WebM does already.
  output.addVideoTrack(source, format.container === 'mp4' ? { frameRate: 1000 } : {});
  await output.start();
  encoder = new VideoEncoder({
    output(chunk, meta) {
      const data = new Uint8Array(chunk.byteLength);
      chunk.copyTo(data);
      const ms = durations.get(chunk.timestamp);
      durations.delete(chunk.timestamp);
      const packet = new media.EncodedPacket(data, chunk.type, chunk.timestamp / 1e6, ms / 1000);
      muxing = muxing.then(() => source.add(packet, meta)).catch(Fail);
    },
    error: Fail,
  });
  encoder.configure(format.config);

  await moduleReady;
  const size = self.Module.lengthBytesUTF8(script);
  const text = self.Module.ccall('WebVideoScript', 'number', ['number'], [size]);
  self.Module.stringToUTF8(script, text, size + 1);
  const refused = await self.Module.ccall('WebVideoRun', 'number', ['number', 'number'], [w, h], { async: true });
  if (failure) throw failure;
  if (refused) throw new Error('the performance cannot be made into a video');
  await encoder.flush();
  await muxing;
  if (failure) throw failure;
  await output.finalize();
  return output.target.buffer;
}

self.onmessage = (event) => {
  Make(event.data).then((video) => {
    postMessage({ video, type: format.type, extension: format.container }, [video]);
  }, (error) => {
    postMessage({ refused: error.message });
  });
};
