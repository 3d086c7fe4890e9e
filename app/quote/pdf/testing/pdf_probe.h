#pragma once
// Test helpers: read a PDF back with MuPDF (page count, text of each page)
// and make small JPEGs.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorrel::quote::testing {

struct PdfReadBack {
  int pages = 0;
  std::vector<std::string> pageTexts;  // lines joined with "\n"
  int images = 0;                      // pictures drawn, over all pages
};

std::optional<PdfReadBack> readPdf(const std::vector<std::uint8_t>& bytes);

// A baseline RGB JPEG of the given size, a grey gradient.
std::vector<std::uint8_t> makeJpeg(int width, int height);

}  // namespace quorrel::quote::testing
