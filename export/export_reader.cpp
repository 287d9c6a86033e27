/*
 * Treats the text as postfix: words gather as operands until an operator takes the last few it
 * needs, and the rest are dropped. Points build up over m and l until B hands them over, while
 * groups and colours are passed on at once.
 */
#include "export/export_reader.h"

#include <cctype>

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

void ReadExport(std::string_view text, ExportReader& reader) {
  std::vector<std::string_view> operands;  // the words since the last operator
  std::vector<ExportPoint> path;
  for (size_t at = 0; at < text.size();) {
    if (text[at] == '%' && (at == 0 || text[at - 1] == '\n')) {  // a comment line
      while (at < text.size() && text[at] != '\n') ++at;
      continue;
    }
    if (IsSpace(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    const std::string_view word = text.substr(at, end - at);
    at = end;
    if (word == "u") {
      reader.OpenGroup();
    } else if (word == "U") {
      reader.CloseGroup();
    } else if ((word == "m" || word == "l") && operands.size() >= 2) {
      if (word == "m") path.clear();
      path.push_back({operands[operands.size() - 2], operands.back()});
    } else if (word == "B") {
      reader.Path(path);
      path.clear();
    } else if (word == "K" && operands.size() >= 4) {
      const size_t n = operands.size();
      const std::string_view cmyk[4] = {operands[n - 4], operands[n - 3], operands[n - 2], operands[n - 1]};
      reader.Colour(cmyk);
    } else {
      // An m, l or K with too few operands lands here as well and is kept as a plain word, so the
      // clearing below is skipped.
      operands.push_back(word);
      continue;
    }
    operands.clear();
  }
}
