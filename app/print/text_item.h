#pragma once
// One text run of a print page, in page units.

#include <string>

namespace quorrel::print {

struct TextItem {
  std::string str;  // trimmed, never empty (UTF-8)
  // The axis-aligned box around the run, also for rotated text.
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  friend bool operator==(const TextItem&, const TextItem&) = default;
};

}  // namespace quorrel::print
