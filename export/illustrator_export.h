// Saving the frame on the screen as a vector drawing in the Illustrator PostScript format. The
// export draws no scene of its own: while it is the renderer's export sink, one ordinary frame
// is drawn and every push, pop, line and polygon also writes its words. A coloured border (the
// saving draws it) and a trailer close the file.
//
// The words, in page coordinates (page x = X - 629, page y = 224 - Y): " u " and " U " for a
// push and a pop, "x y m x y l B " for a line (its projected floats), "x y m x y l ... B " for a
// polygon (its truncated pixels, as integers).
//
// The file is written as every output is (export/output_file.h): a file is replaced only once
// every byte has reached it, so a file that cannot be written leaves no trace, and the drawing
// goes on as usual.
#pragma once

#include <cstdint>
#include <string>

#include "render/export_sink.h"
#include "export/export_stream.h"
#include "export/output_file.h"

// The format's words for what is drawn, into a stream (in memory or to a file).
class IllustratorWords : public ExportSink {
 public:
  ExportStream& Stream() { return stream_; }
  void BeginGroup() override;
  void EndGroup() override;
  void Line(const Point3& start, const Point3& end) override;
  void Polygon(const PixelPoint* vertices, size_t count) override;

 protected:
  ExportStream stream_;
};

// What became of an export: where its file is, and why it could not be written (empty when it
// was written whole).
struct ExportOutcome {
  std::string path;
  std::string error;
};

// One vector file, in the order the shell drives it:
//   Open       the file and its header;
//   Begin      the export becomes the renderer's sink (the shell then draws the frame);
//   Border     the border's colour: what is drawn next is the border (the shell draws it in a
//              group of its own, over the frame on the surface);
//   End        the renderer has no sink any more;
//   Finish     the trailer, and the file put in place.
class IllustratorExport : public IllustratorWords {
 public:
  // A file that cannot be opened writes nothing; the drawing goes on, and Finish says why.
  void Open(const std::string& path);
  void Begin();
  void Border();
  void End();
  ExportOutcome Finish();

 private:
  std::string path_;
  OutputFile file_;
};
