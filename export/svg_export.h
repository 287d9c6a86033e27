// The vector file of an export (Ctrl+S), converted to SVG for browsers and drawing programs.
//
// The conversion reads the finished file's words, so the SVG holds exactly what the file holds:
//   - every " u " ... " U " group becomes a <g>, nested the same way;
//   - a path of two points ("x y m x y l B ", the lines) becomes a one-pixel black hairline, a
//     path of three or more (the polygons) a black even-odd fill with a hairline outline;
//   - "c m y k K" sets the colour of the lines after it (the coloured border), converted to RGB;
//   - the numbers are copied as written, in the file's page coordinates (x to the right, y up,
//     the surface's pixel (X, Y) at page (X - 629, 224 - Y)); the viewBox and one flip of y show
//     the W x H surface the same way up as the screen, one unit a pixel, on a white ground.
// A path with a number that is not finite (a point the surface could not draw) is left out, so
// the SVG stays well-formed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The SVG text for the text of a vector file whose frame was drawn on a width x height surface.
// `title` names the picture (for example the vector file's name).
std::string SvgFromExport(std::string_view exportText, int32_t width, int32_t height, std::string_view title);

// Reads the vector file at exportPath (…/glphrmNNNNNNNNNN.ai) and writes the SVG beside it with
// the extension .svg, as every output is written (export/output_file.h). Returns the SVG's path;
// empty on failure, with the reason in *error (when given).
std::string WriteSvgBesideExport(const std::string& exportPath, int32_t width, int32_t height,
                                 std::string* error = nullptr);
