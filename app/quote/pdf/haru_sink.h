#pragma once
// The PDF writer of the quote documents: libharu with the standard Helvetica
// fonts (not embedded, code page 1252), US Letter pages and JPEG pictures
// passed through as encoded.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/quote/pdf_sink.h"

namespace quorrel::quote {

// Width, height and colour components of a JPEG the writer can pass through
// (baseline, extended or progressive; grey, RGB or CMYK); nothing otherwise.
struct JpegInfo {
  int width = 0;
  int height = 0;
  int components = 0;
};
std::optional<JpegInfo> readJpegInfo(const std::vector<std::uint8_t>& bytes);

// Any failure of the writer raises std::runtime_error.
class HaruSink final : public PdfSink {
 public:
  HaruSink();
  ~HaruSink() override;
  HaruSink(const HaruSink&) = delete;
  HaruSink& operator=(const HaruSink&) = delete;

  void addPage() override;
  int pageCount() const override;
  void goToPage(int index) override;
  void setFont(PdfFont font, double size) override;
  void setTextColor(Rgb color) override;
  void setDrawColor(Rgb color) override;
  void setFillColor(Rgb color) override;
  void setLineWidth(double width) override;
  double textWidth(std::string_view text) const override;
  void text(double x, double y, std::string_view text) override;
  void line(double x1, double y1, double x2, double y2) override;
  void strokeRect(double x, double y, double w, double h) override;
  void fillRect(double x, double y, double w, double h) override;
  int loadJpeg(const std::vector<std::uint8_t>& bytes) override;
  void drawImage(int id, double x, double y, double w, double h) override;

  // The finished document.
  std::vector<std::uint8_t> bytes();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quorrel::quote
