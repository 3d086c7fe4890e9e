/*
 * Stands in for a PDF writer in tests: setters overwrite the current state, and each drawing call
 * copies that state with its geometry into one list, in call order. The queries then search that
 * list for text. The state is not tied to a page, so font, colours and line width carry over when
 * addPage or goToPage switches pages.
 */
#pragma once
// A PdfSink for tests: every character is half the font size wide, and every
// drawing call is recorded with the page it went to and the state it used.

#include <algorithm>
#include <string>
#include <vector>

#include "app/base/text.h"
#include "app/quote/pdf_sink.h"

namespace quorrel::quote::testing {

struct Drawn {
  enum Kind { Text, Line, StrokeRect, FillRect, Image } kind = Text;
  int page = 0;  // 0-based
  // For a line, w and h are the signed offset from start to end, so they can be negative; text has
  // its computed width and a height of 0.
  double x = 0, y = 0, w = 0, h = 0;
  std::string text;
  PdfFont font = PdfFont::Regular;
  double size = 0;
  Rgb color;  // text colour, draw colour or fill colour by kind
  double lineWidth = 0;
};

class RecordingSink : public PdfSink {
 public:
  std::vector<Drawn> drawn;
  int pages = 0;
  // Stays -1 until the first addPage, and anything drawn before then is recorded on page -1.
  int current = -1;
  PdfFont font = PdfFont::Regular;
  double size = 10;
  Rgb textColor, drawColor, fillColor;
  double lineWidth = 1;
  int jpegsLoaded = 0;

  void addPage() override {
    ++pages;
    // The new page goes last and becomes current, even after goToPage went back to an earlier one.
    current = pages - 1;
  }
  int pageCount() const override { return pages; }
  void goToPage(int index) override { current = index; }
  void setFont(PdfFont f, double s) override {
    font = f;
    size = s;
  }
  void setTextColor(Rgb c) override { textColor = c; }
  void setDrawColor(Rgb c) override { drawColor = c; }
  void setFillColor(Rgb c) override { fillColor = c; }
  void setLineWidth(double w) override { lineWidth = w; }
  double textWidth(std::string_view t) const override {
    // Counts code points, not bytes, so four characters at size 10 are 20 wide whatever their
    // UTF-8 length.
    return static_cast<double>(base::decodeUtf8(t).size()) * size * 0.5;
  }
  void text(double x, double y, std::string_view t) override {
    push(Drawn::Text, x, y, textWidth(t), 0, std::string(t), textColor);
  }
  void line(double x1, double y1, double x2, double y2) override {
    push(Drawn::Line, x1, y1, x2 - x1, y2 - y1, "", drawColor);
  }
  void strokeRect(double x, double y, double w, double h) override {
    push(Drawn::StrokeRect, x, y, w, h, "", drawColor);
  }
  void fillRect(double x, double y, double w, double h) override {
    push(Drawn::FillRect, x, y, w, h, "", fillColor);
  }
  // Anything starting like a JPEG loads.
  int loadJpeg(const std::vector<std::uint8_t>& bytes) override {
    // The size test comes first so that a short buffer is never indexed.
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return -1;
    // Handles count up from 0, and a rejected picture uses none.
    return jpegsLoaded++;
  }
  void drawImage(int, double x, double y, double w, double h) override {
    push(Drawn::Image, x, y, w, h, "", {});
  }

  std::vector<Drawn> texts() const {
    std::vector<Drawn> out;
    std::copy_if(drawn.begin(), drawn.end(), std::back_inserter(out),
                 [](const Drawn& d) { return d.kind == Drawn::Text; });
    return out;
  }
  // The first text drawn that equals t, or nullptr.
  const Drawn* find(const std::string& t) const {
    for (const auto& d : drawn) {
      // The pointer refers into drawn, so a later drawing call may invalidate it.
      if (d.kind == Drawn::Text && d.text == t) return &d;
    }
    return nullptr;
  }
  bool contains(const std::string& part) const {
    for (const auto& d : drawn) {
      if (d.kind == Drawn::Text && d.text.find(part) != std::string::npos) return true;
    }
    return false;
  }

 private:
  void push(Drawn::Kind kind, double x, double y, double w, double h, std::string t, Rgb c) {
    Drawn d;
    d.kind = kind;
    d.page = current;
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.text = std::move(t);
    // Recorded for every kind, even where the call has no use for a font.
    d.font = font;
    d.size = size;
    d.color = c;
    d.lineWidth = lineWidth;
    drawn.push_back(std::move(d));
  }
};

}  // namespace quorrel::quote::testing
