#include "export/export_recording.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kBlockBytes = 256 * 1024;
// A line, its two points' x and y; a line that starts where the line before it ended, its end.
enum Tag : uint8_t { kBegin = 'u', kEnd = 'U', kLine = 'L', kContinued = 'C', kPolygon = 'P' };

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
