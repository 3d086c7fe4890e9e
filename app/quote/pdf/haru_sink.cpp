/*
 * Draws PDF pages through libharu for callers who measure y downwards from the top; each drawing
 * call flips it with pdfPageHeight because PDF counts upwards. Font, colour and line width setters
 * only store wanted values in Impl. The drawing calls write them to the current page when needed
 * and skip those the page already holds. libharu reports errors through a callback that keeps the
 * first one, and check() later turns it into an exception. Drawing needs a page from addPage,
 * while measuring text does not. bytes() serialises the document once the drawing is done.
 */
#include "app/quote/pdf/haru_sink.h"

#include <hpdf.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "app/quote/pdf/win_ansi.h"
#include "app/quote/pdf_layout.h"

namespace quorrel::quote {

std::optional<JpegInfo> readJpegInfo(const std::vector<std::uint8_t>& bytes) {
  // Walks the markers the way the writer does: the first frame header
  // (baseline, extended or progressive) gives the size.
  const std::size_t n = bytes.size();
  if (n < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
  std::size_t pos = 2;
  while (pos + 4 <= n) {
    if (bytes[pos] != 0xFF) return std::nullopt;
    const std::uint8_t marker = bytes[pos + 1];
    if (marker == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    // The big-endian length counts its own two bytes but not the two marker bytes. Bytes 00 10
    // give 16, so the next marker is 18 bytes on.
    const std::size_t len = static_cast<std::size_t>(bytes[pos + 2]) << 8 | bytes[pos + 3];
    if (len < 2) return std::nullopt;
    if (marker == 0xC0 || marker == 0xC1 || marker == 0xC2) {
      // The component count at pos + 9 is the last byte read. A length of 8 covers the length
      // itself (2), precision (1), height (2), width (2) and count (1).
      if (pos + 10 > n || len < 8) return std::nullopt;
      JpegInfo info;
      // High byte first: 01 2C is 1 * 256 + 44 = 300.
      info.height = bytes[pos + 5] << 8 | bytes[pos + 6];
      info.width = bytes[pos + 7] << 8 | bytes[pos + 8];
      info.components = bytes[pos + 9];
      if (info.width <= 0 || info.height <= 0) return std::nullopt;
      if (info.components != 1 && info.components != 3 && info.components != 4) return std::nullopt;
      return info;
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
    // len is at least 2 here, so each step moves forward by 4 or more and the loop must end.
    pos += 2 + len;
  }
  return std::nullopt;
}

namespace {

// What a page's graphics state holds already, so unchanged settings are not
// written again.
struct PageState {
  // Empty means nothing has been written on this page yet, so the first draw writes the setting.
  // size counts only once font is set.
  std::optional<PdfFont> font;
  double size = 0;
  std::optional<Rgb> fill;
  std::optional<Rgb> stroke;
  std::optional<double> lineWidth;
};

}  // namespace

struct HaruSink::Impl {
  Impl() = default;
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;
  // The document goes with the Impl, so a constructor that fails half way
  // frees it too.
  ~Impl() {
    if (doc) HPDF_Free(doc);
  }

  // The document owns the fonts, pages and images below; HPDF_Free releases them with it.
  HPDF_Doc doc = nullptr;
  HPDF_Font regular = nullptr;
  HPDF_Font bold = nullptr;
  std::vector<HPDF_Page> pages;
  // Runs parallel to pages, one entry per page, and both are indexed by current.
  std::vector<PageState> applied;
  std::vector<HPDF_Image> images;
  int current = -1;

  // Wanted settings, kept across page changes; applied tells what each page really has.
  PdfFont font = PdfFont::Regular;
  double size = 10;
  Rgb textColor;
  Rgb drawColor;
  Rgb fillColor;
  double lineWidth = 1;

  HPDF_STATUS error = HPDF_OK;
  HPDF_STATUS detail = HPDF_OK;

  // Only records the error: the wrapper checks after each call and raises
  // in C++, never through the writer's C frames.
  static void onError(HPDF_STATUS error, HPDF_STATUS detail, void* user) {
    auto* impl = static_cast<Impl*>(user);
    // The first error is kept, since later ones may only follow from it.
    if (impl->error == HPDF_OK) {
      impl->error = error;
      impl->detail = detail;
    }
  }

  // libharu keeps an error state in the document besides the copy here. Both must go, or the old
  // error would spoil later calls.
  void clearError() {
    error = HPDF_OK;
    detail = HPDF_OK;
    HPDF_ResetError(doc);
  }

  // Raises the first error the writer recorded since the last check.
  void check(const char* what) {
    if (error == HPDF_OK) return;
    char buf[96];
    std::snprintf(buf, sizeof buf, "PDF writer failed in %s (error 0x%04X, detail %u)", what,
                  static_cast<unsigned>(error), static_cast<unsigned>(detail));
    // Clears only after the message is formatted, as clearing wipes the codes it prints.
    clearError();
    throw std::runtime_error(buf);
  }

  HPDF_Page page() {
    if (current < 0) throw std::runtime_error("PDF writer has no page to draw on");
    return pages[static_cast<std::size_t>(current)];
  }

  PageState& state() {
    // Called for its exception: without a page, current is -1 and must not become an index.
    page();
    return applied[static_cast<std::size_t>(current)];
  }

  void applyFont() {
    PageState& s = state();
    if (s.font == font && s.size == size) return;
    HPDF_Page_SetFontAndSize(page(), font == PdfFont::Bold ? bold : regular, static_cast<HPDF_REAL>(size));
    check("font");
    // Recorded only after check() passes, so a failed write is tried again at the next draw.
    s.font = font;
    s.size = size;
  }

  // PDF paints text and filled areas with the same fill colour, so text() and fillRect() share
  // this cached value and each pass their own colour.
  void applyFill(Rgb c) {
    PageState& s = state();
    if (s.fill == c) return;
    // Scales 0 to 255 down to the 0 to 1 that PDF uses: 51 becomes 0.2.
    HPDF_Page_SetRGBFill(page(), c.r / 255.0f, c.g / 255.0f, c.b / 255.0f);
    check("fill colour");
    s.fill = c;
  }

  void applyStroke() {
    PageState& s = state();
    if (s.stroke != drawColor) {
      HPDF_Page_SetRGBStroke(page(), drawColor.r / 255.0f, drawColor.g / 255.0f, drawColor.b / 255.0f);
      check("draw colour");
      s.stroke = drawColor;
    }
    if (s.lineWidth != lineWidth) {
      HPDF_Page_SetLineWidth(page(), static_cast<HPDF_REAL>(lineWidth));
      check("line width");
      s.lineWidth = lineWidth;
    }
  }
};

HaruSink::HaruSink() : impl_(std::make_unique<Impl>()) {
  // The callback gets the Impl pointer, which stays valid because the Impl lives on the heap for
  // as long as the document.
  impl_->doc = HPDF_New(&Impl::onError, impl_.get());
  if (!impl_->doc) throw std::runtime_error("PDF writer could not start");
  HPDF_SetCompressionMode(impl_->doc, HPDF_COMP_ALL);
  impl_->regular = HPDF_GetFont(impl_->doc, "Helvetica", "WinAnsiEncoding");
  impl_->bold = HPDF_GetFont(impl_->doc, "Helvetica-Bold", "WinAnsiEncoding");
  impl_->check("set-up");
  if (!impl_->regular || !impl_->bold) throw std::runtime_error("PDF writer has no Helvetica");
}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HaruSink::~HaruSink() = default;

void HaruSink::addPage() {
  HPDF_Page page = HPDF_AddPage(impl_->doc);
  impl_->check("new page");
  HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_LETTER, HPDF_PAGE_PORTRAIT);
  impl_->check("page size");
  // Stored only after both calls succeed, so a failure leaves pages, applied and current as they
  // were.
  impl_->pages.push_back(page);
  impl_->applied.emplace_back();
  impl_->current = static_cast<int>(impl_->pages.size()) - 1;
}

int HaruSink::pageCount() const { return static_cast<int>(impl_->pages.size()); }

void HaruSink::goToPage(int index) {
  if (index < 0 || index >= pageCount()) throw std::runtime_error("PDF writer has no such page");
  impl_->current = index;
}

void HaruSink::setFont(PdfFont font, double size) {
  impl_->font = font;
  impl_->size = size;
}

void HaruSink::setTextColor(Rgb color) { impl_->textColor = color; }
void HaruSink::setDrawColor(Rgb color) { impl_->drawColor = color; }
void HaruSink::setFillColor(Rgb color) { impl_->fillColor = color; }
void HaruSink::setLineWidth(double width) { impl_->lineWidth = width; }

double HaruSink::textWidth(std::string_view text) const {
  const std::string enc = toWinAnsi(text);
  if (enc.empty()) return 0;
  HPDF_Font font = impl_->font == PdfFont::Bold ? impl_->bold : impl_->regular;
  HPDF_TextWidth w = HPDF_Font_TextWidth(font, reinterpret_cast<const HPDF_BYTE*>(enc.data()),
                                         static_cast<HPDF_UINT>(enc.size()));
  // Glyph widths are in thousandths of the font size: 722 units at size 10 give 7.22.
  return static_cast<double>(w.width) * impl_->size / 1000.0;
}

void HaruSink::text(double x, double y, std::string_view text) {
  const std::string enc = toWinAnsi(text);
  // Text with nothing left after conversion returns before the page check, so it does not raise
  // even without a page.
  if (enc.empty()) return;
  impl_->applyFont();
  impl_->applyFill(impl_->textColor);
  HPDF_Page page = impl_->page();
  HPDF_Page_BeginText(page);
  HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(pdfPageHeight - y), enc.c_str());
  HPDF_Page_EndText(page);
  impl_->check("text");
}

void HaruSink::line(double x1, double y1, double x2, double y2) {
  // Settings go first: PDF does not allow them between starting a path and painting it.
  impl_->applyStroke();
  HPDF_Page page = impl_->page();
  HPDF_Page_MoveTo(page, static_cast<HPDF_REAL>(x1), static_cast<HPDF_REAL>(pdfPageHeight - y1));
  HPDF_Page_LineTo(page, static_cast<HPDF_REAL>(x2), static_cast<HPDF_REAL>(pdfPageHeight - y2));
  HPDF_Page_Stroke(page);
  impl_->check("line");
}

void HaruSink::strokeRect(double x, double y, double w, double h) {
  impl_->applyStroke();
  HPDF_Page page = impl_->page();
  // PDF anchors a rectangle at its lower left corner, while y is the top edge, so h comes off too.
  // With y 80 and h 20 the anchor is pdfPageHeight - 100.
  HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(pdfPageHeight - y - h),
                      static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
  HPDF_Page_Stroke(page);
  impl_->check("rectangle");
}

void HaruSink::fillRect(double x, double y, double w, double h) {
  impl_->applyFill(impl_->fillColor);
  HPDF_Page page = impl_->page();
  HPDF_Page_Rectangle(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(pdfPageHeight - y - h),
                      static_cast<HPDF_REAL>(w), static_cast<HPDF_REAL>(h));
  HPDF_Page_Fill(page);
  impl_->check("filled rectangle");
}

int HaruSink::loadJpeg(const std::vector<std::uint8_t>& bytes) {
  if (!readJpegInfo(bytes)) return -1;
  HPDF_Image image =
      HPDF_LoadJpegImageFromMem(impl_->doc, bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
  if (!image || impl_->error != HPDF_OK) {
    // A picture the writer refuses is left out; the document goes on.
    impl_->clearError();
    return -1;
  }
  impl_->images.push_back(image);
  return static_cast<int>(impl_->images.size()) - 1;
}

void HaruSink::drawImage(int id, double x, double y, double w, double h) {
  // An unknown id draws nothing, so the -1 of a refused loadJpeg() may be passed straight in.
  if (id < 0 || static_cast<std::size_t>(id) >= impl_->images.size()) return;
  HPDF_Page_DrawImage(impl_->page(), impl_->images[static_cast<std::size_t>(id)], static_cast<HPDF_REAL>(x),
                      static_cast<HPDF_REAL>(pdfPageHeight - y - h), static_cast<HPDF_REAL>(w),
                      static_cast<HPDF_REAL>(h));
  impl_->check("picture");
}

std::vector<std::uint8_t> HaruSink::bytes() {
  HPDF_SaveToStream(impl_->doc);
  impl_->check("saving");
  std::vector<std::uint8_t> out(HPDF_GetStreamSize(impl_->doc));
  impl_->check("saving");
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(out.size());
  // size goes in as the buffer's capacity and comes back as the number of bytes read, hence the
  // resize below. Reaching the end of the stream counts as success, and clearError() drops any
  // trace of it.
  const HPDF_STATUS read = HPDF_ReadFromStream(impl_->doc, out.data(), &size);
  if (read != HPDF_OK && read != HPDF_STREAM_EOF) impl_->check("reading the document");
  impl_->clearError();
  out.resize(size);
  if (out.empty()) throw std::runtime_error("PDF writer gave an empty document");
  return out;
}

}  // namespace quorrel::quote
