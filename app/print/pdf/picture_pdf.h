#pragma once
// Picture prints made PDF: PNG, JPEG, BMP, GIF (first frame) and WEBP
// through Qt's image readers at 200 dpi, TIFF page by page through libtiff
// with its own resolution. Each page becomes a JPEG on a page of the
// picture's size at its resolution.

#include <QImage>
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/print/pdf/pdf_reader.h"

namespace quorrel::print {

// One picture page on its way into a PDF.
struct PicturePage {
  QImage canvas;  // the picture over white, long side at most 6000 pixels
  double widthIn = 0;
  double heightIn = 0;
  double dpi = 0;
};

inline constexpr const char* kTiffPagesCutNotice = "Only the first 10,000 pages of this TIFF were opened.";

struct PictureDecodeResult {
  std::vector<PicturePage> pages;
  std::string error;   // the decoder's, or "no pages"
  std::string notice;  // kTiffPagesCutNotice when pages were left out, else empty
  // Why a picture past the pixel budget is not opened, for the user (and
  // then no page is decoded); empty otherwise.
  std::string refusal;
  int decoded = 0;  // the pages decoded
};

// Every page of the picture. A TIFF is read page by page; other pictures
// give one page. The pixels of every page are held to the budget from the
// headers first.
PictureDecodeResult decodePicturePages(const Blob& bytes, std::string_view name, std::string_view mediaType);

struct PictureToPdfResult {
  std::vector<std::uint8_t> pdf;  // empty on failure
  int pixels = 0;                 // long side of the first page in its own pixels
  std::string error;
  std::string notice;   // for the user beside the opened print, else empty
  std::string refusal;  // why a picture past the pixel budget is not opened, else empty
};

// The PDF of the picture. onPixels, when given, hears the long side of the
// first page in the picture's own pixels once, before the PDF is built.
// Once `stop` is set the work ends where it can and gives no PDF.
PictureToPdfResult pictureToPdf(const Blob& bytes, std::string_view name, std::string_view mediaType,
                                const std::function<void(int)>& onPixels = {},
                                const std::atomic<bool>* stop = nullptr);

}  // namespace quorrel::print
