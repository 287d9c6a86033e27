#include "tools/replay/record_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "export/output_file.h"
#include "tools/replay/video_timeline.h"

namespace {

// How each format is encoded. The settings were chosen by recording performances at 1920x1080
// and comparing the decoded frames with the snapshots of the same ticks (docs/performance.md):
//   - H.264: x264's "veryfast" preset (the faster ones made files 1.4 to 2.6 times as large,
//     "faster" took half again the time for the same size); tuned for still images, whose
//     weaker deblocking keeps one-pixel lines from smearing; constant quality 20. No pixel comes
//     back in the other colour, and hardly any errs by more than a quarter of black to white;
//     at 23 and above the grey fringes along lines multiply.
//   - VP9: libvpx's real-time mode at its fastest (its "good" mode took three times as long or
//     more, for files a tenth to half smaller); constant quality 30, where its errors stay
//     under a seventh of black to white.
struct Format {
  const char* extension;
  const char* muxer;
  const char* encoder;
  const char* name;  // in messages
  bool evenSides;    // 4:2:0 that needs an even width and height
  const char* options;
};

const Format kFormats[] = {
    {".mp4", "mp4", "libx264", "H.264", true, "preset=veryfast:tune=stillimage:crf=20"},
    {".webm", "webm", "libvpx-vp9", "VP9", false, "crf=30:b=0:deadline=realtime:cpu-used=8:row-mt=1"},
};

// FFmpeg's messages are kept, not printed: the last error says why an encoder refused, in the
// tool's one line.
std::mutex logLock;
std::string lastLog;

void KeepLog(void*, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  std::vsnprintf(line, sizeof line, format, arguments);
  std::string text = line;
  while (!text.empty() && std::isspace(uint8_t(text.back()))) text.pop_back();
  text.erase(0, text.find_first_not_of(" \t"));
  if (text.empty()) return;
  std::lock_guard<std::mutex> hold(logLock);
  lastLog = text;
}

std::string TakeLog() {
  std::lock_guard<std::mutex> hold(logLock);
  std::string text;
  text.swap(lastLog);
  return text;
}

std::string Reason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  const std::string log = TakeLog();
  return log.empty() ? text : log;
}

}  // namespace

struct VideoRecorder::State {
  const Format* format = nullptr;
  OutputFile file;
  AVIOContext* io = nullptr;
  AVFormatContext* muxer = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  bool open = false, failed = false;
  VideoTimeline timeline;
  std::map<int64_t, int64_t> durations;  // of the frames in the encoder, by timestamp
  uint32_t framesWritten = 0;
  std::string error;

  // Writes the packets the encoder has ready.
  void Drain() {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      if (got < 0) {
        Fail("the " + std::string(format->name) + " encoder failed: " + Reason(got));
        return;
      }
      if (auto d = durations.find(packet->pts); d != durations.end()) {
        packet->duration = d->second;
        durations.erase(d);
      }
      packet->stream_index = stream->index;
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      const int written = av_write_frame(muxer, packet);
      av_packet_unref(packet);
      if (written < 0) {
        Fail("the video could not be written: " + Reason(written));
        return;
      }
    }
  }

  // One frame: `picture` from startMs for durationMs.
  void Encode(const Bitmap& picture, int64_t startMs, int64_t durationMs, bool key) {
    if (failed) return;
    const int made = av_frame_make_writable(frame);
    if (made < 0) return Fail("not enough memory");
    ExpandLuma(picture, frame->data[0], size_t(frame->linesize[0]), codec->width, codec->height);
    frame->pts = startMs;
    frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
    durations[startMs] = durationMs;
    const int sent = avcodec_send_frame(codec, frame);
    if (sent < 0) return Fail("the " + std::string(format->name) + " encoder failed: " + Reason(sent));
    ++framesWritten;
    Drain();
  }

  void Fail(const std::string& reason) {
    if (!failed) error = reason;
    failed = true;
  }

  void Close() {
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_free_context(muxer);
    muxer = nullptr;
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
  }

  // Gives up the file, keeping the first reason, or the system's when a write failed.
  void Abandon() {
    if (!file.Flush()) error = file.Error();
    file.Abandon();
    Close();
    open = false;
  }
};

VideoRecorder::VideoRecorder() : state_(std::make_unique<State>()) {}

VideoRecorder::~VideoRecorder() { state_->Close(); }  // an unfinished file is abandoned

bool VideoRecorder::Open(const std::string& path, int32_t width, int32_t height) {
  State& s = *state_;
  av_log_set_callback(KeepLog);
  const std::string extension = std::filesystem::path(path).extension().string();
  for (const Format& f : kFormats)
    if (extension == f.extension) s.format = &f;
  if (!s.format) return s.error = "a video is .mp4 or .webm", false;
  const Format& f = *s.format;
  if (width <= 0 || height <= 0 || width > kMostVideoSide || height > kMostVideoSide)
    return s.error = "a video holds 1x1 to " + std::to_string(kMostVideoSide) + "x" + std::to_string(kMostVideoSide) + " pixels", false;
  const AVCodec* encoder = avcodec_find_encoder_by_name(f.encoder);
  if (!encoder) return s.error = std::string("this FFmpeg has no ") + f.name + " encoder (" + f.encoder + ")", false;
  const bool allocated = s.timeline.Open(width, height, [&s](const Bitmap& picture, int64_t startMs, int64_t durationMs, bool key) {
    s.Encode(picture, startMs, durationMs, key);
  });
  if (!allocated) return s.error = "not enough memory", false;

  s.codec = avcodec_alloc_context3(encoder);
  s.frame = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.codec || !s.frame || !s.packet) return s.Close(), s.error = "not enough memory", false;
  AVCodecContext& c = *s.codec;
  c.width = f.evenSides ? width + width % 2 : width;
  c.height = f.evenSides ? height + height % 2 : height;
  c.pix_fmt = AV_PIX_FMT_YUV420P;
  c.time_base = {1, 1000};
  c.framerate = {50, 3};  // a hint only: the program draws a frame every 60 ms
  c.sample_aspect_ratio = {1, 1};
  c.color_range = AVCOL_RANGE_MPEG;
  c.colorspace = AVCOL_SPC_BT709;
  c.color_primaries = AVCOL_PRI_BT709;
  c.color_trc = AVCOL_TRC_BT709;
  c.max_b_frames = 0;  // frames leave the encoder in order, their timestamps as they came
  c.gop_size = 1000;   // key frames come by time instead
  c.thread_count = 0;

  // The muxer first: its format decides whether the encoder puts its headers apart.
  if (avformat_alloc_output_context2(&s.muxer, nullptr, f.muxer, nullptr) < 0 || !s.muxer)
    return s.Close(), s.error = std::string("this FFmpeg cannot write ") + f.muxer, false;
  if (s.muxer->oformat->flags & AVFMT_GLOBALHEADER) c.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  av_dict_parse_string(&options, f.options, "=", ":", 0);
  const int opened = avcodec_open2(s.codec, encoder, &options);
  av_dict_free(&options);
  if (opened < 0) {
    s.error = "the " + std::string(f.name) + " encoder cannot take " + std::to_string(c.width) + "x" +
              std::to_string(c.height) + ": " + Reason(opened);
    s.Close();
    return false;
  }
  s.frame->format = c.pix_fmt;
  s.frame->width = c.width;
  s.frame->height = c.height;
  if (av_frame_get_buffer(s.frame, 0) < 0) return s.Close(), s.error = "not enough memory", false;
  for (int plane = 1; plane < 3; ++plane)
    std::memset(s.frame->data[plane], 128, size_t(s.frame->linesize[plane]) * size_t((c.height + 1) / 2));

  s.stream = avformat_new_stream(s.muxer, nullptr);
  if (!s.stream || avcodec_parameters_from_context(s.stream->codecpar, s.codec) < 0)
    return s.Close(), s.error = "not enough memory", false;
  s.stream->time_base = c.time_base;
  s.stream->avg_frame_rate = {0, 1};

  // Through a stream of our own, so the file is written as every output is.
  if (!s.file.Open(path)) {
    s.error = s.file.Error();
    s.Close();
    return false;
  }
  constexpr int kBufferSize = 1 << 16;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
  const bool seekable = s.file.Seekable();
  auto write = [](void* file, uint8_t* bytes, int size) {
    return static_cast<OutputFile*>(file)->Write(bytes, size_t(size)) ? size : AVERROR(EIO);
  };
  auto seek = [](void* file, int64_t offset, int whence) -> int64_t {
    if (whence != SEEK_SET) return AVERROR(ENOSYS);  // the muxers seek to places; they need no size
    return static_cast<OutputFile*>(file)->Seek(offset) ? offset : AVERROR(EIO);
  };
  s.io = buffer ? avio_alloc_context(buffer, kBufferSize, 1, &s.file, nullptr, write, seekable ? +seek : nullptr) : nullptr;
  if (!s.io) {
    av_free(buffer);
    s.Abandon();
    s.error = "not enough memory";
    return false;
  }
  s.io->seekable = seekable ? AVIO_SEEKABLE_NORMAL : 0;
  s.muxer->pb = s.io;
  s.muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
  AVDictionary* muxOptions = nullptr;
  if (!seekable && std::string(f.muxer) == "mp4") av_dict_set(&muxOptions, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
  const int header = avformat_write_header(s.muxer, &muxOptions);
  av_dict_free(&muxOptions);
  if (header < 0) {
    s.Fail("the video could not be started: " + Reason(header));
    const std::string reason = s.error;
    s.Abandon();
    if (s.error.empty()) s.error = reason;
    return false;
  }
  s.open = true;
  return true;
}

void VideoRecorder::Present(const Bitmap& surface, uint32_t tick, bool unchanged) {
  State& s = *state_;
  if (s.open && !s.failed) s.timeline.Present(surface, tick, unchanged);
}

bool VideoRecorder::Finish(uint32_t tick) {
  State& s = *state_;
  if (!s.open) return false;
  s.timeline.Finish(tick);
  if (!s.failed) {
    const int sent = avcodec_send_frame(s.codec, nullptr);
    if (sent < 0) s.Fail("the " + std::string(s.format->name) + " encoder failed: " + Reason(sent));
    s.Drain();
  }
  if (!s.failed) {
    const int trailer = av_write_trailer(s.muxer);
    if (trailer < 0) s.Fail("the video could not be finished: " + Reason(trailer));
  }
  if (!s.failed) avio_flush(s.io);
  if (!s.failed && s.io->error < 0) s.Fail("the video could not be written");
  if (s.failed) {
    s.Abandon();
    return false;
  }
  s.Close();
  s.open = false;
  if (s.file.Commit()) return true;
  s.error = s.file.Error();
  return false;
}

const std::string& VideoRecorder::Error() const { return state_->error; }

uint32_t VideoRecorder::FramesWritten() const { return state_->framesWritten; }
