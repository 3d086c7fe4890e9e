#pragma once
// Text runs from positioned glyphs. The PDF reader gives glyphs, not the runs
// of one show-text operation, so runs are rebuilt from the glyphs' places:
// a run ends where the font, direction or size changes, the baseline moves or
// a gap opens.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/print/matrix.h"
#include "app/print/text_item.h"

namespace quorrel::print {

// The box of one run: `textMatrix` followed by `viewMatrix` places the run's
// origin and its up vector (as long as the font size); `width` is its advance
// in page units. Nothing when the text is blank.
std::optional<TextItem> textItemBox(std::string_view str, const Matrix& textMatrix, double width,
                                    const Matrix& viewMatrix);

struct Glyph {
  std::uintptr_t font = 0;  // identity of the font
  // Glyph space (1 em) to page units; (e, f) is the glyph's origin.
  Matrix m;
  // The character, or -1 for a glyph that adds no character.
  std::int32_t ucs = -1;
  // A further character of the glyph before it: it has no place of its own.
  bool continuesGlyph = false;
  double advance = 0;  // in em
};

class TextRunBuilder {
 public:
  void add(const Glyph& g);
  // Ends the run being built; every later glyph starts a new one.
  void flush();
  std::vector<TextItem> take();

 private:
  struct Placed {
    Point origin;
    Point end;
    bool space = false;
  };
  std::vector<TextItem> items_;
  std::string text_;
  std::vector<Placed> placed_;  // visible extent of the run, one per glyph
  std::optional<Glyph> first_;  // first glyph of the run
  Glyph last_;                  // last placed glyph
  Point lastEnd_;
};

}  // namespace quorrel::print
