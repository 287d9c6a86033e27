// LineQueue; see line_queue.h.
#include "render/line_queue.h"

#include <algorithm>

#include "render/line_batch.h"
#include "render/shortcuts.h"

void LineQueue::Add(Bitmap& bitmap, bool white, const PixelPoint* from, const PixelPoint* to, size_t count) {
  if (!renderShortcuts) {
    Draw();
    RasterLines(bitmap, white, from, to, count);
    return;
  }
  while (count > 0) {
    const size_t taken = std::min(count, kCapacity);
    const Room room = Reserve(bitmap, white, taken);
    for (size_t i = 0; i < taken; ++i) {
      room.from[i] = from[i];
      room.to[i] = to[i];
    }
    Commit(taken);
    from += taken;
    to += taken;
    count -= taken;
  }
}

LineQueue::Room LineQueue::Reserve(Bitmap& bitmap, bool white, size_t count) {
  if (count_ > 0 && (bitmap_ != &bitmap || white_ != white || count_ + count > kCapacity)) Draw();
  bitmap_ = &bitmap;
  white_ = white;
  return {from_ + count_, to_ + count_};
}

void LineQueue::Draw() {
  if (count_ > 0) RasterLines(*bitmap_, white_, from_, to_, count_);
  count_ = 0;
}
