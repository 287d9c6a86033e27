// The stroke font's drawing calls: a glyph from its shape or its entry, and strings laid out by
// text_layout.h, drawn together (string_run.h) where the shortcuts allow; glyphs and strings whose
// every point falls beyond one edge, or on one pixel, are settled from their boxes without drawing.
#include "render/text/stroke_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "render/export_sink.h"
#include "render/text/glyph_run.h"
#include "render/text/glyph_twins.h"
#include "render/text/string_layer.h"
#include "render/text/string_run.h"
#include "render/text/text_layout.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/shortcuts.h"
#include "render/simd.h"
#include "render/geometry/projection.h"
#include "render/geometry/transform.h"

namespace {

// The text shortcuts' caches: the shapes' turned points, and the run of glyphs being laid out.
RotatedShapes rotatedShapes;
GlyphRun currentRun;

// Projected coordinates as ProjectPoint gives them: x of (xs[0], zs[0]) and (xs[1], zs[1]), y of
// (xs[2], zs[2]) and (xs[3], zs[3]), four lanes at once where SSE2 is there. The lanes are built
// from registers: loaded from four floats just stored, they would wait for the stores.
void ProjectCorners(const std::array<float, 4>& xs, const std::array<float, 4>& zs, float* out) {
#ifdef GLYPHORAMA_SSE2
  const RenderState& r = renderer;
  const __m128 mid = _mm_setr_ps(r.centreX, r.centreX, r.centreY, r.centreY);
  const __m128 p = _mm_sub_ps(_mm_setr_ps(xs[0], xs[1], xs[2], xs[3]), mid);
  const __m128 depth = _mm_setr_ps(zs[0], zs[1], zs[2], zs[3]);
  PixelFromOffset(Floats4(p), PullAtDepth(Floats4(depth)), Floats4(mid), Floats4(r.unitScale)).StoreUnaligned(out);
#else
  for (int i = 0; i < 4; ++i) {
    Point3 p = {xs[i], xs[i], zs[i]};
    ProjectPoint(p);
    out[i] = i < 2 ? p.x : p.y;
  }
#endif
}

bool HasPixel(float v) { return v >= -2147483648.0f && v < 2147483648.0f; }

// The bounds of the pixels of every world point within a box.
struct PixelBox {
  float left, right, top, bottom;
  // Whether every point of the box lies beyond one edge of the surface: then lines between them
  // set no pixel.
  bool BeyondAnEdge() const {
    const Bitmap& bitmap = renderer.surfaceBitmap;
    return right <= -1.0f || bottom <= -1.0f || double(left) >= double(bitmap.width) ||
           double(top) >= double(bitmap.height);
  }
  // Whether every point of the box truncates to one and the same pixel.
  bool OnePixel() const { return int32_t(left) == int32_t(right) && int32_t(top) == int32_t(bottom); }
};

// The pixel bounds of every world point (x, y, z) with lowX <= x <= highX, and so on, as
// ProjectPoint gives them; false where they cannot be shown: a bound not finite, a pull not
// positive and finite, or a corner without a pixel. Each step from a world point to its pixel
// rounds monotonically: growing in the point's x (or y), and in the pull 1 / (z / 900 + 1) where
// the point lies right of (below) the centre, shrinking where left (above); so the extremes of
// the pixels are those of the box's corners, worked out by the same operations.
bool ProjectWorldBox(float lowX, float highX, float lowY, float highY, float lowZ, float highZ, PixelBox& pixels) {
  // All finite: v - v is 0 for each (NaN for a NaN or an infinity).
  if ((lowX - lowX) + (highX - highX) + (lowY - lowY) + (highY - highY) + (lowZ - lowZ) + (highZ - highZ) != 0)
    return false;
  // Every pull positive and finite: the nearest point's (the greatest) is, 1 / 2^-100 at most.
  const float nearest = lowZ * kDepthPull + 1.0f;
  if (!(nearest >= 0x1p-100f)) return false;
  const RenderState& r = renderer;
  const std::array<float, 4> corners = {lowX, highX, lowY, highY};
  const std::array<float, 4> depths = {lowX - r.centreX >= 0 ? highZ : lowZ, highX - r.centreX >= 0 ? lowZ : highZ,
                           lowY - r.centreY >= 0 ? highZ : lowZ, highY - r.centreY >= 0 ? lowZ : highZ};
  float projected[4];
  ProjectCorners(corners, depths, projected);
  for (const float v : projected)
    if (!HasPixel(v)) return false;
  pixels = {projected[0], projected[1], projected[2], projected[3]};
  return true;
}

// A pen that takes the ends of every line into a box. The translations of a line's glyphs step
// by the same advance, each rounded addition moving the same way, so each lies between the line's
// start and its end: the box of the translations is that of the lines' ends.
struct LineEndsPen : TranslationPen {
  RotatedBox box;
  explicit LineEndsPen(const TranslationPen& start) : TranslationPen(start), box{x, x, y, y, z, z, true} {}
  void Take() {
    box = {std::min(box.lowX, x), std::max(box.highX, x), std::min(box.lowY, y),
           std::max(box.highY, y), std::min(box.lowZ, z), std::max(box.highZ, z), true};
  }
  void NextLine() {
    Take();
    TranslationPen::NextLine();
    Take();
  }
};

// Whether every point of the string (laid out from `start`) has a pixel, all of them beyond one
// edge of the surface: then it draws nothing, and every stroke counts as drawn, which this steps
// the surface's version by.
bool StringBeyondAnEdge(const char* text, const TranslationPen& start) {
  for (int i = 0; i < 2; ++i)
    if (!std::isfinite(start.turnX[i]) || !std::isfinite(start.turnY[i]) || !std::isfinite(start.turnZ[i]))
      return false;
  LineEndsPen pen(start);
  uint64_t strokes = 0;
  const bool fromShapes = LayOutString(text, pen, [&strokes](uint8_t code) {
    const GlyphEntry& entry = glyphTable[code];
    const GlyphShape& shape = strokeFont.Shape(code);
    const bool shaped = shape.shared;
    if (!shaped && entry.floatCount > 0) return false;  // drawn from its entry
    strokes += shaped ? shape.segmentCount : 0;
    return true;
  });
  if (!fromShapes) return false;
  pen.Take();
  const RotatedBox& moves = pen.box;
  if (strokes == 0 || !(renderer.unitScale > 0)) return false;
  for (const float v : {moves.lowX, moves.highX, moves.lowY, moves.highY, moves.lowZ, moves.highZ})
    if (!std::isfinite(v)) return false;
  const RotatedBox& box = rotatedShapes.RotateAll();
  if (!box.finite) return false;
  // The box of the world points: TransformPoint's last addition on the extremes.
  PixelBox pixels;
  if (!ProjectWorldBox(box.lowX + moves.lowX, box.highX + moves.highX, box.lowY + moves.lowY,
                       box.highY + moves.highY, box.lowZ + moves.lowZ, box.highZ + moves.highZ, pixels) ||
      !pixels.BeyondAnEdge())
    return false;
  renderer.surfaceVersion += strokes;
  return true;
}

#ifdef GLYPHORAMA_SSE2
// ProjectWorldBox on the box of half-width `reach` about (x, y, z) on every axis, then PixelBox's
// questions (beyond one edge, or on one pixel), in four lanes with a single branch: every glyph
// drawn may ask it. Lanes: left, right, top, bottom. The surface's sizes are below 2^24, so that
// they are exact in floats.
bool CubeSettles(float x, float y, float z, float reach) {
  const RenderState& r = renderer;
  const float lowZ = z - reach, highZ = z + reach;
  // Everything finite, and every pull positive and finite, as ProjectWorldBox asks.
  const float nearest = lowZ * kDepthPull + 1.0f;
  const float unfinite = (x - x) + (y - y) + (lowZ - lowZ) + (highZ - highZ) + (reach - reach);
  if (!(nearest >= 0x1p-100f) || unfinite != 0) return false;
  const __m128 mid = _mm_setr_ps(r.centreX, r.centreX, r.centreY, r.centreY);
  const __m128 corners = _mm_add_ps(_mm_setr_ps(x, x, y, y), _mm_setr_ps(-reach, reach, -reach, reach));
  const __m128 p = _mm_sub_ps(corners, mid);
  // Each corner's depth as ProjectWorldBox chooses it.
  const __m128 rightOfCentre = _mm_cmpge_ps(p, _mm_setzero_ps());
  const __m128 depth = _mm_or_ps(_mm_and_ps(rightOfCentre, _mm_setr_ps(highZ, lowZ, highZ, lowZ)),
                                 _mm_andnot_ps(rightOfCentre, _mm_setr_ps(lowZ, highZ, lowZ, highZ)));
  const __m128 v = PixelFromOffset(Floats4(p), PullAtDepth(Floats4(depth)), Floats4(mid), Floats4(r.unitScale)).v;
  const int hasPixels = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(v, _mm_set1_ps(-2147483648.0f)),
                                                   _mm_cmplt_ps(v, _mm_set1_ps(2147483648.0f))));
  const float width = float(r.surfaceBitmap.width), height = float(r.surfaceBitmap.height);
  const float infinity = std::numeric_limits<float>::infinity();
  const int beyond = _mm_movemask_ps(_mm_or_ps(_mm_cmple_ps(v, _mm_setr_ps(-infinity, -1.0f, -infinity, -1.0f)),
                                               _mm_cmpge_ps(v, _mm_setr_ps(width, infinity, height, infinity))));
  const __m128i pixels = TruncateInRange(v);
  const int onePixel = _mm_movemask_ps(_mm_castsi128_ps(
      _mm_cmpeq_epi32(pixels, _mm_shuffle_epi32(pixels, _MM_SHUFFLE(2, 3, 0, 1)))));
  return hasPixels == 15 && (beyond != 0 || onePixel == 15);
}
#endif

// Looking at a glyph's box costs about a fifth of drawing it: after eight glyphs in a row that
// it did not settle, only the 16th, 32nd, 64th and so on are looked at, then every 1024th, until
// one is settled again. So a drawing of glyphs of ordinary size on the screen pays next to
// nothing, and one far away or off the screen is settled nearly throughout. Only speed depends
// on it.
uint32_t unsettledGlyphs = 0;

bool GlyphWorthSettling() {
  const uint32_t n = unsettledGlyphs;
  if (n < 8 || (n & (n - 1)) == 0 || (n & 1023) == 0) return true;  // a look that fails counts it
  ++unsettledGlyphs;
  return false;
}

// Whether a glyph drawn with its shape can be settled from its box alone: every point lies beyond
// one edge, or truncates to one pixel, so that every stroke is a line of length zero, which sets
// none (a glyph far away or at a tiny scale). Then each stroke counts as drawn, both of its ends
// having pixels, which this steps the surface's version by.
bool GlyphSettledByItsBox(const GlyphShape& shape) {
  const RenderState& r = renderer;
  const TransformState& s = r.transformState;
  const RotationCache& c = r.rotationCache;
  // A turn keeps a point's distance from the origin, times the length of its cosine and sine,
  // at most (1 + its square) / 2; the scale and turns, rounded in floats, and the arithmetic here
  // add a few parts in 2^24, which a margin of 2^-10 covers many times over: no turned point
  // lies further than `reach` on any axis.
  const float scale = std::max(std::max(std::fabs(s.scaleX), std::fabs(s.scaleY)), std::fabs(s.scaleZ));
  const float turns = (c.cosX * c.cosX + c.sinX * c.sinX) * (c.cosY * c.cosY + c.sinY * c.sinY) *
                      (c.cosZ * c.cosZ + c.sinZ * c.sinZ);
  // A scale that is NaN or infinite makes the reach NaN (std::max would pass over a NaN).
  const float unscaled = (s.scaleX - s.scaleX) + (s.scaleY - s.scaleY) + (s.scaleZ - s.scaleZ);
  const float reach = shape.reach * scale * ((1.0f + turns) * (0.5f + 1.0f / 2048)) + unscaled;
  // A turned point plus the translation rounds monotonically: it lies within these.
  bool settles;
#ifdef GLYPHORAMA_SSE2
  if (r.surfaceBitmap.width < (1 << 24) && r.surfaceBitmap.height < (1 << 24)) {
    settles = r.unitScale > 0 && CubeSettles(s.translateX, s.translateY, s.translateZ, reach);
  } else
#endif
  {
    PixelBox pixels;
    settles = r.unitScale > 0 &&
              ProjectWorldBox(s.translateX - reach, s.translateX + reach, s.translateY - reach,
                              s.translateY + reach, s.translateZ - reach, s.translateZ + reach, pixels) &&
              (pixels.BeyondAnEdge() || pixels.OnePixel());
  }
  if (!settles) {
    ++unsettledGlyphs;
    return false;
  }
  unsettledGlyphs = 0;
  renderer.surfaceVersion += shape.segmentCount;
  return true;
}

}  // namespace

// DrawString when not exporting and with room on the stack for its two pushes (whose pops then
// give back the caller's state and turns, so the state is never changed).
void DrawStringNow(const char* text) {
  RenderState& r = renderer;
  rotatedShapes.FollowRotationAndScale();
  // Translate(kAdvance, 0, 0) and Translate(0, kLineStep, 0) move the translation by these.
  alignas(16) const float localX[4] = {StrokeFont::kAdvance, 0, 0, 0}, localY[4] = {0, StrokeFont::kLineStep, 0, 0},
                          localZ[4] = {};
  alignas(16) float turnX[4], turnY[4], turnZ[4];
  RotatePoints(localX, localY, localZ, 4, turnX, turnY, turnZ);
  const TransformState start = r.transformState;
  TranslationPen pen(start.translateX, start.translateY, start.translateZ, turnX, turnY, turnZ);
  if (StringBeyondAnEdge(text, pen)) return;
  LayOutString(text, pen, [&](uint8_t code) {
    const GlyphEntry& entry = glyphTable[code];
    const GlyphShape& shape = strokeFont.Shape(code);
    if (shape.shared) {
      if (shape.segmentCount > 0) {
        if (!currentRun.HasRoomFor(shape)) currentRun.Draw(rotatedShapes);
        currentRun.Add(code, pen.x, pen.y, pen.z, rotatedShapes);
      }
    } else if (entry.floatCount > 0) {
      // A glyph without a shape: its lines one by one, after the run before it.
      currentRun.Draw(rotatedShapes);
      r.transformState.translateX = pen.x;
      r.transformState.translateY = pen.y;
      r.transformState.translateZ = pen.z;
      DrawSegments(entry.segments, entry.floatCount);
      r.transformState = start;
    }
    return true;
  });
  currentRun.Draw(rotatedShapes);
}

// DrawGlyph as a layout's glyph: every one is drawn.
bool DrawGlyphOf(uint8_t code) {
  DrawGlyph(code);
  return true;
}

float StringPull(const char* text) {
  rotatedShapes.FollowRotationAndScale();
  for (size_t i = 0; text[i]; ++i)
    if (!strokeFont.Shape(uint8_t(text[i])).shared && glyphTable[uint8_t(text[i])].floatCount > 0) return -1;
  const RotatedBox& box = rotatedShapes.RotateAll();
  const float z = renderer.transformState.translateZ;
  // Each step from a point's depth to its pull is monotone: the pulls of the nearest and the
  // furthest depth bound every other.
  const float nearest = PullAtDepth(box.lowZ + z);
  const float furthest = PullAtDepth(box.highZ + z);
  const bool one = box.finite && nearest == furthest && nearest > 0 && nearest < INFINITY;
  return one ? nearest : NAN;
}

namespace {

// A string drawn now, or kept where it is the same as the one the last epoch drew at its place.
void DrawStringTogether(const char* text) {
  if (!KeepingStrings()) {
    DrawStringNow(text);
    return;
  }
  const float pull = StringPull(text);
  if (StringKept(text, pull)) return;
  const uint64_t version = renderer.surfaceVersion;
  DrawStringNow(text);
  StringDrawn(text, pull, renderer.surfaceVersion - version);
}

}  // namespace

void ForgetTextCaches() {
  rotatedShapes.Forget();
  unsettledGlyphs = 0;
  currentRun.Clear();
}

void DrawGlyph(int32_t code) {
  const GlyphEntry& entry = glyphTable[uint8_t(code)];
  const GlyphShape& shape = strokeFont.Shape(uint8_t(code));
  // The shortcut, for a glyph with a shape. An export writes every stroke, in the group
  // DrawSegments gives a glyph, of a glyph settled too.
  if (ShortcutsOn() && shape.shared) {
    const StrokeFont& font = strokeFont;
    const float *xs = font.ShapeX() + shape.firstPoint, *ys = font.ShapeY() + shape.firstPoint,
                *zs = font.ShapeZ() + shape.firstPoint;
    const uint8_t(*ends)[2] = font.ShapeEnds() + shape.firstEnd;
    if (Exporting()) {
      PushTransform();
      if (GlyphWorthSettling() && GlyphSettledByItsBox(shape))
        ExportSharedPointSegments(xs, ys, zs, shape.pointCount, ends, shape.segmentCount);
      else
        DrawSharedPointSegments(xs, ys, zs, shape.pointCount, ends, shape.segmentCount);
      PopTransform();
      return;
    }
    if (GlyphWorthSettling() && GlyphSettledByItsBox(shape)) return;
    GlyphPlace* place = GlyphPlacesRest(renderer.paintEpoch) ? nullptr : GlyphPlaceNow(&shape);
    if (place && GlyphPlaceHolds(*place, &shape)) {
      renderer.surfaceVersion += place->drawn;
      return;
    }
    const uint64_t version = renderer.surfaceVersion;
    DrawSharedPointSegments(xs, ys, zs, shape.pointCount, ends, shape.segmentCount);
    if (place) KeepGlyphPlace(*place, &shape, uint32_t(renderer.surfaceVersion - version));
    return;
  }
  DrawSegments(entry.segments, entry.floatCount);
}

void DrawString(const char* text) {
  if (ShortcutsOn() && !Exporting() && renderer.transformDepth <= kTransformStackSize - 2) {
    DrawStringTogether(text);
    return;
  }
  PushTransform();  // the caller's state
  PushTransform();  // the start of the current line
  StackPen pen;
  LayOutString(text, pen, DrawGlyphOf);  // the terminating zero too, as an empty glyph
  PopTransform();
  PopTransform();
}

void DrawCurvedString(const char* text, float bendDegrees) {
  PushTransform();
  BendingStackPen pen{bendDegrees};
  LayOutString(text, pen, DrawGlyphOf);
  PopTransform();
}
