// The words of a drawing kept compactly while it is drawn, to be written afterwards in steps of
// any size: the same calls, with the same numbers, reach the sink they are written to, except
// that a line's points come back without their depth (z 0), which no word shows. The page
// records the frame of a save so that writing its file never holds up the browser for long.
//
// The recording is a run of blocks, each some hundreds of KB of whole records: a push, a pop, a
// line's two points, or its end alone when it starts where the line before it ended; a polygon's
// pixels; a glyph's strokes as their shape and the placement's numbers that differ from the
// placement before (mostly the translation and a turn), the points projected only when the
// recording is written. A shape is copied the first time it comes. Full blocks go to a store: by
// default kept in memory; a store may keep them elsewhere (the page keeps them outside the
// program's memory, which would otherwise stay as large as the biggest save).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "render/export_sink.h"

class RecordingStore {
 public:
  virtual ~RecordingStore() = default;
  // Keeps a full block, `size` bytes at `bytes`, after those kept before.
  virtual void Keep(const uint8_t* bytes, size_t size) = 0;
  // The oldest block not yet taken; false when none is left.
  virtual bool Take(std::vector<uint8_t>* block) = 0;
};

class ExportRecording : public ExportSink {
 public:
  // A recording whose full blocks go to `store`, or are kept in memory when it is null.
  explicit ExportRecording(RecordingStore* store = nullptr);

  void BeginGroup() override;
  void EndGroup() override;
  void Line(const Point3& start, const Point3& end) override;
  void Polygon(const PixelPoint* vertices, size_t count) override;
  void Strokes(const StrokeShape& shape, const Placement& at) override;

  // Hands up to `records` of what was recorded, in order, to `sink`; true while some is left.
  bool WriteTo(ExportSink& sink, size_t records);

 private:
  class MemoryStore : public RecordingStore {
   public:
    void Keep(const uint8_t* bytes, size_t size) override;
    bool Take(std::vector<uint8_t>* block) override;

   private:
    std::deque<std::vector<uint8_t>> blocks_;
  };

  // A shape as it came, and where its copy is: its points from firstPoint in shapePoints_ (x,
  // then y, then z, each padded), its ends from firstEnd in shapeEnds_. The records name a shape
  // by its place in shapes_.
  struct KeptShape {
    StrokeShape came;
    size_t firstPoint, firstEnd;
  };

  // Room for a record of `size` bytes at the end of the block being recorded.
  uint8_t* Room(size_t size);
  void EndRecord();
  // The number of `shape` in shapes_, copied there the first time.
  uint32_t ShapeNumber(const StrokeShape& shape);

  MemoryStore memory_;
  RecordingStore* store_;
  std::vector<uint8_t> block_;    // being recorded: its first `used_` bytes
  size_t used_ = 0;
  float lastX_ = 0, lastY_ = 0;   // where the last line recorded ended
  bool lastLine_ = false;         // a line was recorded
  bool writing_ = false;          // the recording is being written: no more records
  std::vector<uint8_t> reading_;  // the block being written
  size_t read_ = 0;               // its bytes written
  Point3 end_ = {0, 0, 0};        // where the last line written ended
  std::vector<PixelPoint> vertices_;
  std::vector<KeptShape> shapes_;
  std::vector<float> shapePoints_;
  std::vector<uint8_t> shapeEnds_;
  std::vector<uint32_t> shapeSlots_;  // shapes_'s numbers + 1 by their points' address (0: none)
  Placement recorded_{};              // the placement of the last shape recorded
  Placement written_{};               // and of the last one written
};
