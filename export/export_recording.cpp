#include "export/export_recording.h"

#include <cstring>

namespace {

constexpr size_t kBlockBytes = 256 * 1024;
enum Tag : uint8_t { kBegin = 'u', kEnd = 'U', kLine = 'L', kPolygon = 'P' };

template <typename T>
T Read(const std::vector<uint8_t>& block, size_t& at) {
  T value;
  std::memcpy(&value, block.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

}  // namespace

bool ExportRecording::MemoryStore::Take(std::vector<uint8_t>* block) {
  if (blocks_.empty()) return false;
  block->swap(blocks_.front());
  blocks_.pop_front();
  return true;
}

ExportRecording::ExportRecording(RecordingStore* store) : store_(store ? store : &memory_) {}

void ExportRecording::Put(const void* bytes, size_t size) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  block_.insert(block_.end(), p, p + size);
}

void ExportRecording::EndRecord() {
  if (block_.size() < kBlockBytes) return;
  store_->Keep(block_);
  block_.clear();
}

void ExportRecording::BeginGroup() {
  block_.push_back(kBegin);
  EndRecord();
}

void ExportRecording::EndGroup() {
  block_.push_back(kEnd);
  EndRecord();
}

void ExportRecording::Line(const Point3& start, const Point3& end) {
  block_.push_back(kLine);
  Put(&start, sizeof start);
  Put(&end, sizeof end);
  EndRecord();
}

void ExportRecording::Polygon(const PixelPoint* vertices, size_t count) {
  block_.push_back(kPolygon);
  const auto n = uint64_t(count);
  Put(&n, sizeof n);
  Put(vertices, count * sizeof *vertices);
  EndRecord();
}

bool ExportRecording::WriteTo(ExportSink& sink, size_t records) {
  if (!writing_) {
    // The last block, not full, goes after the full ones.
    writing_ = true;
    if (!block_.empty()) store_->Keep(block_);
    std::vector<uint8_t>().swap(block_);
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
        const auto start = Read<Point3>(reading_, read_);
        const auto end = Read<Point3>(reading_, read_);
        sink.Line(start, end);
        break;
      }
      default: {
        const auto count = size_t(Read<uint64_t>(reading_, read_));
        vertices_.resize(count);
        std::memcpy(vertices_.data(), reading_.data() + read_, count * sizeof(PixelPoint));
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
