#include "export/export_recording.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockBytes = 256 * 1024;
// A line, its two points' x and y; a line that starts where the line before it ended, its end;
// a shape's strokes, its number and its placement's changed numbers.
enum Tag : uint8_t { kBegin = 'u', kEnd = 'U', kLine = 'L', kContinued = 'C', kPolygon = 'P', kStrokes = 'S' };

// A placement as its numbers: the state's nine, the turns' nine (the angles last), the projection's
// three. A shape's record starts with a word whose low bits say which numbers follow, those that
// differ from the placement before (a turn's angle: from the state's own), and whose high bits
// give the shape's number, or kManyShapes when the number follows in a word of its own.
constexpr size_t kPlacementFloats = 21;
static_assert(sizeof(Placement) == kPlacementFloats * sizeof(float), "a placement is its numbers");
constexpr size_t kTurnAngles = 15, kStateAngles = 3;
constexpr uint32_t kManyShapes = UINT32_MAX >> kPlacementFloats;

// The number a placement's field is compared with: a turn's angle with the state's angle in the
// same placement (they are equal unless someone set them apart), the others with the placement
// before.
float Reference(const float* now, const float* before, size_t i) {
  return i >= kTurnAngles && i < kTurnAngles + 3 ? now[i - kTurnAngles + kStateAngles] : before[i];
}

template <typename T>
T Read(const std::vector<uint8_t>& block, size_t& at) {
  T value;
  std::memcpy(&value, block.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void ExportRecording::MemoryStore::Keep(const uint8_t* bytes, size_t size) { blocks_.emplace_back(bytes, bytes + size); }

bool ExportRecording::MemoryStore::Take(std::vector<uint8_t>* block) {
  if (blocks_.empty()) return false;
  block->swap(blocks_.front());
  blocks_.pop_front();
  return true;
}

ExportRecording::ExportRecording(RecordingStore* store) : store_(store ? store : &memory_) {}

uint8_t* ExportRecording::Room(size_t size) {
  if (used_ + size > block_.size()) block_.resize(std::max(used_ + size, kBlockBytes + 64));
  uint8_t* room = block_.data() + used_;
  used_ += size;
  return room;
}

void ExportRecording::EndRecord() {
  if (used_ < kBlockBytes) return;
  store_->Keep(block_.data(), used_);
  used_ = 0;
}

void ExportRecording::BeginGroup() {
  *Room(1) = kBegin;
  EndRecord();
}

void ExportRecording::EndGroup() {
  *Room(1) = kEnd;
  EndRecord();
}

void ExportRecording::Line(const Point3& start, const Point3& end) {
  const float points[4] = {start.x, start.y, end.x, end.y};
  const bool continued = lastLine_ && SameBits(start.x, lastX_) && SameBits(start.y, lastY_);
  const size_t floats = continued ? 2 : 4;
  uint8_t* room = Room(1 + floats * sizeof(float));
  room[0] = continued ? kContinued : kLine;
  std::memcpy(room + 1, points + 4 - floats, floats * sizeof(float));
  lastX_ = end.x, lastY_ = end.y, lastLine_ = true;
  EndRecord();
}

void ExportRecording::Polygon(const PixelPoint* vertices, size_t count) {
  const auto n = uint64_t(count);
  uint8_t* room = Room(1 + sizeof n + count * sizeof *vertices);
  room[0] = kPolygon;
  std::memcpy(room + 1, &n, sizeof n);
  if (count > 0) std::memcpy(room + 1 + sizeof n, vertices, count * sizeof *vertices);
  EndRecord();
}

void ExportRecording::Strokes(const StrokeShape& shape, const Placement& at) {
  const uint32_t number = ShapeNumber(shape);
  float now[kPlacementFloats], before[kPlacementFloats];
  std::memcpy(now, &at, sizeof now);
  std::memcpy(before, &recorded_, sizeof before);
  uint32_t changed = 0;
  size_t floats = 0;
  for (size_t i = 0; i < kPlacementFloats; ++i) {
    if (SameBits(now[i], Reference(now, before, i))) continue;
    changed |= 1u << i;
    ++floats;
  }
  const bool many = number >= kManyShapes;
  uint8_t* room = Room(1 + sizeof(uint32_t) * (many ? 2 : 1) + floats * sizeof(float));
  *room++ = kStrokes;
  const uint32_t word = changed | std::min(number, kManyShapes) << kPlacementFloats;
  std::memcpy(room, &word, sizeof word);
  room += sizeof word;
  if (many) {
    std::memcpy(room, &number, sizeof number);
    room += sizeof number;
  }
  for (size_t i = 0; i < kPlacementFloats; ++i) {
    if (!(changed >> i & 1)) continue;
    std::memcpy(room, now + i, sizeof(float));
    room += sizeof(float);
  }
  recorded_ = at;
  EndRecord();
}

uint32_t ExportRecording::ShapeNumber(const StrokeShape& shape) {
  if (shapeSlots_.empty()) shapeSlots_.assign(256, 0);
  const auto slotOf = [this](const float* xs) {
    return size_t((uint64_t(uintptr_t(xs)) * 0x9E3779B97F4A7C15ull) >> 32) & (shapeSlots_.size() - 1);
  };
  size_t slot = slotOf(shape.xs);
  for (; shapeSlots_[slot] != 0; slot = (slot + 1) & (shapeSlots_.size() - 1)) {
    const StrokeShape& came = shapes_[shapeSlots_[slot] - 1].came;
    if (came.xs == shape.xs && came.ys == shape.ys && came.zs == shape.zs && came.pointCount == shape.pointCount &&
        came.ends == shape.ends && came.segmentCount == shape.segmentCount)
      return shapeSlots_[slot] - 1;
  }
  // The first time: a copy, its arrays padded as the shape's are.
  shapes_.push_back({shape, shapePoints_.size(), shapeEnds_.size()});
  const size_t padded = (shape.pointCount + 3) & ~size_t(3);
  shapePoints_.resize(shapePoints_.size() + 3 * padded);
  float* copy = shapePoints_.data() + shapes_.back().firstPoint;
  for (const float* points : {shape.xs, shape.ys, shape.zs}) copy = std::copy_n(points, padded, copy);
  shapeEnds_.resize(shapeEnds_.size() + 2 * shape.segmentCount);
  std::copy_n(shape.ends[0], 2 * shape.segmentCount, shapeEnds_.data() + shapes_.back().firstEnd);
  shapeSlots_[slot] = uint32_t(shapes_.size());
  if (shapes_.size() * 2 > shapeSlots_.size()) {
    // Half full: twice the slots, every shape in its new one.
    shapeSlots_.assign(shapeSlots_.size() * 2, 0);
    for (size_t n = 0; n < shapes_.size(); ++n) {
      size_t s = slotOf(shapes_[n].came.xs);
      while (shapeSlots_[s] != 0) s = (s + 1) & (shapeSlots_.size() - 1);
      shapeSlots_[s] = uint32_t(n + 1);
    }
  }
  return uint32_t(shapes_.size() - 1);
}

bool ExportRecording::WriteTo(ExportSink& sink, size_t records) {
  if (!writing_) {
    // The last block, not full, goes after the full ones.
    writing_ = true;
    if (used_ > 0) store_->Keep(block_.data(), used_);
    std::vector<uint8_t>().swap(block_);
    used_ = 0;
  }
  for (; records > 0; --records) {
    if (read_ == reading_.size()) {
      reading_.clear();
      read_ = 0;
      if (!store_->Take(&reading_)) return false;
    }
    switch (reading_[read_++]) {
      case kBegin:
        sink.BeginGroup();
        break;
      case kEnd:
        sink.EndGroup();
        break;
      case kLine: {
        Point3 start = {0, 0, 0};
        start.x = Read<float>(reading_, read_);
        start.y = Read<float>(reading_, read_);
        end_.x = Read<float>(reading_, read_);
        end_.y = Read<float>(reading_, read_);
        sink.Line(start, end_);
        break;
      }
      case kContinued: {
        const Point3 start = end_;
        end_.x = Read<float>(reading_, read_);
        end_.y = Read<float>(reading_, read_);
        sink.Line(start, end_);
        break;
      }
      case kStrokes: {
        const auto word = Read<uint32_t>(reading_, read_);
        uint32_t number = word >> kPlacementFloats;
        if (number == kManyShapes) number = Read<uint32_t>(reading_, read_);
        float now[kPlacementFloats], before[kPlacementFloats];
        std::memcpy(before, &written_, sizeof before);
        for (size_t i = 0; i < kPlacementFloats; ++i)
          now[i] = word >> i & 1 ? Read<float>(reading_, read_) : Reference(now, before, i);
        std::memcpy(&written_, now, sizeof now);
        const KeptShape& kept = shapes_[number];
        const float* xs = shapePoints_.data() + kept.firstPoint;
        const size_t padded = (kept.came.pointCount + 3) & ~size_t(3);
        const auto* ends = reinterpret_cast<const uint8_t(*)[2]>(shapeEnds_.data() + kept.firstEnd);
        sink.Strokes({xs, xs + padded, xs + 2 * padded, kept.came.pointCount, ends, kept.came.segmentCount}, written_);
        break;
      }
      default: {
        const auto count = size_t(Read<uint64_t>(reading_, read_));
        vertices_.resize(count);
        if (count > 0) std::memcpy(vertices_.data(), reading_.data() + read_, count * sizeof(PixelPoint));
        read_ += count * sizeof(PixelPoint);
        sink.Polygon(vertices_.data(), count);
        break;
      }
    }
  }
  if (read_ < reading_.size()) return true;
  reading_.clear();
  read_ = 0;
  return store_->Take(&reading_);
}
