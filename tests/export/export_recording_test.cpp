#include "export/export_recording.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Every call a sink gets, with its numbers' bits: a shape's strokes as its points and ends and
// every number of its placement, a line without its depth (a recording drops it).
class CallLog : public ExportSink {
 public:
  void BeginGroup() override { log += "u\n"; }
  void EndGroup() override { log += "U\n"; }
  void Line(const Point3& start, const Point3& end) override {
    log += "L";
    for (float v : {start.x, start.y, end.x, end.y}) Bits(v);
    log += "\n";
  }
  void Polygon(const PixelPoint* vertices, size_t count) override {
    log += "P";
    for (size_t i = 0; i < count; ++i) Number(vertices[i].x), Number(vertices[i].y);
    log += "\n";
  }
  void Strokes(const StrokeShape& shape, const Placement& at) override {
    log += "S";
    for (size_t i = 0; i < shape.pointCount; ++i) Bits(shape.xs[i]), Bits(shape.ys[i]), Bits(shape.zs[i]);
    for (size_t i = 0; i < shape.segmentCount; ++i) Number(shape.ends[i][0]), Number(shape.ends[i][1]);
    float numbers[sizeof at / sizeof(float)];
    std::memcpy(numbers, &at, sizeof at);
    for (float v : numbers) Bits(v);
    log += "\n";
  }
  std::string log;

 private:
  void Number(int64_t v) {
    log += ' ';
    log += std::to_string(v);
  }
  void Bits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    Number(bits);
  }
};

// The first line where two logs differ, both ways, or nothing.
std::string FirstDifference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  if (at == a.size() && at == b.size()) return "";
  const size_t start = at == 0 ? 0 : a.rfind('\n', at - 1) + 1;
  const auto line = [start](const std::string& log) { return log.substr(start, log.find('\n', start) - start); };
  return "call " + std::to_string(std::count(a.begin(), a.begin() + long(start), '\n')) + ": " + line(a) + " / " + line(b);
}

// A shape of its own: n points and n - 1 segments through them, in arrays padded to four.
struct OwnShape {
  explicit OwnShape(size_t n, float seed) : xs(n + 4), ys(n + 4), zs(n + 4), ends(2 * n) {
    for (size_t i = 0; i < n; ++i) xs[i] = seed + float(i), ys[i] = -seed * float(i), zs[i] = 0.5f * float(i % 3);
    for (size_t i = 0; i + 1 < n; ++i) ends[2 * i] = uint8_t(i), ends[2 * i + 1] = uint8_t(i + 1);
  }
  StrokeShape Shape() const {
    return {xs.data(), ys.data(), zs.data(), xs.size() - 4, reinterpret_cast<const uint8_t(*)[2]>(ends.data()),
            ends.size() / 2 - 1};
  }
  std::vector<float> xs, ys, zs;
  std::vector<uint8_t> ends;  // segment i from point ends[2i] to ends[2i + 1]
};

// The calls of a heavy frame: groups, lines that go on from the last one and lines that do
// not, polygons, and shapes placed every which way, many shapes more than once and more shapes
// than a record's word can name.
void Draw(ExportSink& sink, std::vector<OwnShape>& shapes) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  Placement at = {{0, 0, 0, 0, 0, 0, 1, 1, 1}, {1, 0, 1, 0, 1, 0, 0, 0, 0}, 512, 384, 768};
  for (int i = 0; i < 40000; ++i) {
    sink.BeginGroup();
    at.state.translateX += 0.7f;
    if (i % 2 == 0) at.state.angleX = at.turns.angleX = float(20 * i), at.turns.cosX = std::cos(float(i)), at.turns.sinX = std::sin(float(i));
    if (i % 97 == 0) at.state.scaleY = i % 194 == 0 ? -0.0f : nan;
    if (i % 389 == 0) at.turns.angleZ = float(i);  // set apart from the state's angle
    if (i % 1009 == 0) at.centreX = i % 2018 == 0 ? inf : 511.5f;
    sink.Strokes(shapes[size_t(i) * 7919 % shapes.size()].Shape(), at);
    if (i % 5 == 0) sink.Line({float(i), 1, 2}, {3, float(i), 4});
    if (i % 5 == 0) sink.Line({3, float(i), 9}, {-0.0f, nan, 1});  // goes on from the line before
    if (i % 11 == 0) {
      const PixelPoint corners[3] = {{i, -i}, {INT32_MIN, 7}, {0, INT32_MAX}};
      sink.Polygon(corners, size_t(i % 4));
    }
    sink.EndGroup();
  }
}

TEST(ExportRecordingTest, WritesTheCallsItRecordedInAnySteps) {
  std::vector<OwnShape> shapes;
  for (size_t i = 0; i < 2500; ++i) shapes.emplace_back(1 + i % 13, float(i));
  CallLog direct;
  Draw(direct, shapes);
  for (size_t step : {size_t(1), size_t(977), size_t(1) << 30}) {
    ExportRecording recording;
    Draw(recording, shapes);
    // The recording keeps its own copies of the shapes: the arrays may change once it is made.
    const std::vector<OwnShape> kept = shapes;
    for (OwnShape& shape : shapes) shape.xs[0] += 1, shape.ends[1] = 0;
    CallLog written;
    while (recording.WriteTo(written, step)) {}
    shapes = kept;
    EXPECT_EQ(FirstDifference(written.log, direct.log), "") << "steps of " << step;
    EXPECT_FALSE(recording.WriteTo(written, 1));
  }
}

}  // namespace
