#pragma once
// PDF prints through MuPDF: open from bytes, render a page on white, and
// capture its text runs and stroked lines in page units. A PdfEngine and its
// documents are used from one thread. Drawing a page can take very long (one
// path of many curves keeps the rasteriser busy past any abort), so a page
// can be read on that thread and drawn on another, which may be left to
// finish alone: a drawing keeps alive what it uses, the document and the
// engine's shared state included.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/print/text_item.h"
#include "app/records/print_line.h"

namespace quorrel::print {

using geometry::PrintLine;

// Print bytes, shared and never changed.
using Blob = std::shared_ptr<const std::vector<std::uint8_t>>;

// RGB pixels, 3 bytes each, rows from the top, `stride` bytes apart.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;
  std::shared_ptr<std::uint8_t[]> pixels;  // stride x height bytes
  const std::uint8_t* at(int x, int y) const {
    return pixels.get() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
  }
};

struct RenderedPage {
  Bitmap canvas;     // the pixels per page unit are canvas.width / width
  double width = 0;  // page units
  double height = 0;
  std::vector<TextItem> text;
  std::vector<PrintLine> lines;
};

// Lets another thread stop a render under way, and bounds the memory of the
// PDF engine that reading and drawing the page may hold (0: no bound; the
// bitmap is bounded by its pixels and does not count). MuPDF looks at the
// abort between the things a page draws, not inside one of them; but once
// aborted or past its memory, every allocation of the render fails, so one
// long path stops at its next allocation. Those made while the engine holds
// a lock of its fonts or glyphs are counted but never refused: refused,
// they would hang the engine.
class RenderAbort {
 public:
  explicit RenderAbort(std::size_t memoryLimit = 0);
  ~RenderAbort();
  RenderAbort(const RenderAbort&) = delete;
  RenderAbort& operator=(const RenderAbort&) = delete;
  void abort();  // any thread
  bool aborted() const;
  // An allocation of the render was refused for its memory bound.
  bool overMemory() const;

  struct Meter;

 private:
  friend class PdfEngine;
  friend class PageDrawing;
  struct Cookie;
  std::unique_ptr<Cookie> cookie_;
  std::unique_ptr<Meter> meter_;
};

class PdfDocument;
class PageDrawing;

struct OpenResult {
  std::unique_ptr<PdfDocument> document;  // null on failure
  std::string error;
};

struct RenderResult {
  bool ok = false;
  bool aborted = false;
  RenderedPage page;
  std::string error;
};

// A page read and ready to draw, or why it is not.
struct PreparedPage {
  std::unique_ptr<PageDrawing> drawing;  // null on failure
  RenderResult failure;                  // when drawing is null
};

inline constexpr const char* kNoDrawingSurface = "Could not create a drawing surface for the PDF page.";
inline constexpr const char* kPageOverMemory = "The page needs more memory to draw than a print may take.";

class PdfEngine {
 public:
  PdfEngine();
  ~PdfEngine();
  PdfEngine(const PdfEngine&) = delete;
  PdfEngine& operator=(const PdfEngine&) = delete;

  // A PDF, and only a PDF, from the bytes (kept, not copied). Damaged files,
  // files with a password and files without pages fail.
  OpenResult open(Blob bytes);
  int pageCount(const PdfDocument& doc) const;
  // Reads a 1-based page for drawing; the abort also stops the reading.
  PreparedPage prepare(PdfDocument& doc, int pageNumber, RenderAbort* abort = nullptr);
  // The 1-based page drawn over white at the print scale, with its text and
  // lines, on this thread. Text and lines that cannot be read are left empty;
  // the page still renders.
  RenderResult render(PdfDocument& doc, int pageNumber, RenderAbort* abort = nullptr);

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

class PdfDocument {
 public:
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;
  int pageCount() const { return pages_; }

  struct Hold;

 private:
  friend class PdfEngine;
  PdfDocument() = default;
  std::shared_ptr<Hold> hold_;  // shared with the drawings of its pages
  int pages_ = 0;
};

// Draws a prepared page on whichever thread holds it, one thread at a time.
// It may outlive the engine and the document it came from.
class PageDrawing {
 public:
  ~PageDrawing();
  PageDrawing(const PageDrawing&) = delete;
  PageDrawing& operator=(const PageDrawing&) = delete;
  // The page over white with its text and lines, as PdfEngine::render gives
  // it. Draws once; a second call fails.
  RenderResult draw(RenderAbort* abort = nullptr);

  struct State;

 private:
  friend class PdfEngine;
  explicit PageDrawing(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

// A PDF of picture pages: each a JPEG placed over the whole of a page of
// widthPt x heightPt points. The JPEG bytes go in as they are.
struct PicturePdfPage {
  std::vector<std::uint8_t> jpeg;
  double widthPt = 0;
  double heightPt = 0;
};

struct PdfBytesResult {
  std::vector<std::uint8_t> bytes;  // empty on failure
  std::string error;
};

// Once `stop` is set the writing ends where it can and gives no bytes.
PdfBytesResult writePicturePdf(const std::vector<PicturePdfPage>& pages,
                               const std::atomic<bool>* stop = nullptr);

}  // namespace quorrel::print
