#pragma once
// A piece of a line that mixes bold or coloured text. View models build
// lines as spans; the widget writes them out with every span escaped, so a
// name holding "<" shows as typed. Plain C++: view models use it without Qt.

#include <string>
#include <vector>

namespace quorrel::ui {

struct Span {
  std::string text;
  bool bold = false;
  std::string color;  // a theme token name ("warn", "ink-soft"), or empty for the text colour

  friend bool operator==(const Span&, const Span&) = default;
};

using Spans = std::vector<Span>;

}  // namespace quorrel::ui
