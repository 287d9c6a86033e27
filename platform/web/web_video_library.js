// The glue between the video module (tools/replay/web_video.cpp) and its worker
// (video_worker.js, self.VideoWorker): the run's start, each frame, a refusal. A frame may hold
// the run (Asyncify) until the worker's encoder has caught up.
mergeInto(LibraryManager.library, {
  $VideoGlue: {
    wait: null,  // what the frame being held waits for
    bytes: 0,    // a picture's bytes: 4:2:0 of the run's size
  },

  web_video_start__deps: ['$VideoGlue'],
  web_video_start: function(totalMs, width, height) {
    VideoGlue.bytes = width * height * 3 / 2;
    self.VideoWorker.start(totalMs, width, height);
  },

  // The picture is copied before this returns (a VideoFrame copies what it is made from); the
  // run goes on at once, or once the promise the worker gave has settled.
  web_video_frame__deps: ['$VideoGlue'],
  web_video_frame: function(picture, startMs, durationMs, key) {
    if (Asyncify.state === Asyncify.State.Normal) {
      VideoGlue.wait = self.VideoWorker.frame(HEAPU8.subarray(picture, picture + VideoGlue.bytes), startMs, durationMs, key);
      if (!VideoGlue.wait) return;
    }
    return Asyncify.handleSleep(function(wakeUp) {
      VideoGlue.wait.then(function() { wakeUp(); });
    });
  },

  web_video_refuse: function(line) { self.VideoWorker.refuse(UTF8ToString(line)); },
});
