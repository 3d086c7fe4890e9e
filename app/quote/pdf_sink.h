#pragma once
// The drawing surface the quote documents are composed onto. Coordinates are
// points from the top left of the page, y growing downward; text is placed by
// its baseline. Texts are UTF-8; a writer that cannot show a character writes
// a visible stand-in for it.

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorrel::quote {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class PdfFont { Regular, Bold };

class PdfSink {
 public:
  virtual ~PdfSink() = default;

  // Appends a US Letter page and makes it the current one.
  virtual void addPage() = 0;
  virtual int pageCount() const = 0;
  // Makes an earlier page current again (0-based).
  virtual void goToPage(int index) = 0;

  virtual void setFont(PdfFont font, double size) = 0;
  virtual void setTextColor(Rgb color) = 0;
  virtual void setDrawColor(Rgb color) = 0;
  virtual void setFillColor(Rgb color) = 0;
  virtual void setLineWidth(double width) = 0;

  // Width of the text in the current font and size.
  virtual double textWidth(std::string_view text) const = 0;
  virtual void text(double x, double y, std::string_view text) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  virtual void strokeRect(double x, double y, double w, double h) = 0;
  virtual void fillRect(double x, double y, double w, double h) = 0;

  // Registers JPEG bytes for drawing; a negative id when the writer cannot
  // use them (the picture is then left out).
  virtual int loadJpeg(const std::vector<std::uint8_t>& bytes) = 0;
  virtual void drawImage(int id, double x, double y, double w, double h) = 0;
};

}  // namespace quorrel::quote
