#include "app/print/pdf/pdf_reader.h"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "app/print/pdf/path_walk.h"
#include "app/print/print_lines.h"
#include "app/print/print_rules.h"
#include "app/print/text_runs.h"

namespace quorrel::print {

namespace {

void quiet(void*, const char*) {}

Matrix toMatrix(fz_matrix m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }

// ------------------------------------------------------------ capture device

// Collects the stroked subpaths and the text glyphs a page draws. Callbacks
// never let a C++ exception into MuPDF's C frames: a failure marks the
// capture failed and the rest is ignored.
struct CaptureDevice {
  fz_device super;
  LineCollector* lines;
  TextRunBuilder* text;
  const fz_text* lastText;
  bool failed;
};

void captureStroke(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                   fz_matrix ctm) {
  auto* cap = reinterpret_cast<CaptureDevice*>(dev);
  cap->lastText = nullptr;
  if (cap->failed || !cap->lines->accepting()) return;
  try {
    bool dashed = false;
    const int n = stroke ? std::min(stroke->dash_len, 32) : 0;
    for (int i = 0; i < n; ++i) dashed = dashed || stroke->dash_list[i] > 0;
    cap->lines->beginPath(toMatrix(ctm), stroke ? stroke->linewidth : 1, dashed);
    if (!detail::PathWalk<LineCollector>::walk(ctx, path, *cap->lines)) {
      cap->failed = true;
      return;
    }
    cap->lines->endPath();
  } catch (...) {
    cap->failed = true;
  }
}

void devStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                   fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  captureStroke(ctx, dev, path, stroke, ctm);
}

// Pattern and shading strokes arrive as a stroke clip before their fill.
void devClipStrokePath(fz_context* ctx, fz_device* dev, const fz_path* path, const fz_stroke_state* stroke,
                       fz_matrix ctm, fz_rect) {
  captureStroke(ctx, dev, path, stroke, ctm);
}

float advanceOf(fz_context* ctx, fz_font* font, int gid) {
  volatile float adv = 0;
  fz_try(ctx) { adv = fz_advance_glyph(ctx, font, gid, 0); }
  fz_catch(ctx) { adv = 0; }
  return adv;
}

void captureText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  auto* cap = reinterpret_cast<CaptureDevice*>(dev);
  // Fill-and-stroke and fill-and-clip text arrive twice in a row.
  if (cap->failed || text == cap->lastText) return;
  cap->lastText = text;
  try {
    const Matrix page = toMatrix(ctm);
    for (const fz_text_span* span = text->head; span; span = span->next) {
      const Matrix trm = toMatrix(span->trm);
      for (int i = 0; i < span->len; ++i) {
        const fz_text_item& it = span->items[i];
        Glyph g;
        g.font = reinterpret_cast<std::uintptr_t>(span->font);
        g.ucs = it.ucs;
        if (it.gid < 0) {
          g.continuesGlyph = true;
        } else {
          Matrix m = trm;
          m.e = it.x;
          m.f = it.y;
          g.m = concat(m, page);
          g.advance = advanceOf(ctx, span->font, it.gid);
        }
        cap->text->add(g);
      }
    }
  } catch (...) {
    cap->failed = true;
  }
}

void devFillText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_colorspace*,
                 const float*, float, fz_color_params) {
  captureText(ctx, dev, text, ctm);
}
void devStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                   fz_matrix ctm, fz_colorspace*, const float*, float, fz_color_params) {
  captureText(ctx, dev, text, ctm);
}
void devClipText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm, fz_rect) {
  captureText(ctx, dev, text, ctm);
}
void devClipStrokeText(fz_context* ctx, fz_device* dev, const fz_text* text, const fz_stroke_state*,
                       fz_matrix ctm, fz_rect) {
  captureText(ctx, dev, text, ctm);
}
// Invisible text (render mode 3), as scanned prints carry their OCR layer.
void devIgnoreText(fz_context* ctx, fz_device* dev, const fz_text* text, fz_matrix ctm) {
  captureText(ctx, dev, text, ctm);
}
void devFillPath(fz_context*, fz_device* dev, const fz_path*, int, fz_matrix, fz_colorspace*, const float*,
                 float, fz_color_params) {
  reinterpret_cast<CaptureDevice*>(dev)->lastText = nullptr;
}

fz_device* newCaptureDevice(fz_context* ctx, LineCollector* lines, TextRunBuilder* text) {
  auto* dev = fz_new_derived_device(ctx, CaptureDevice);
  dev->super.stroke_path = devStrokePath;
  dev->super.clip_stroke_path = devClipStrokePath;
  dev->super.fill_path = devFillPath;
  dev->super.fill_text = devFillText;
  dev->super.stroke_text = devStrokeText;
  dev->super.clip_text = devClipText;
  dev->super.clip_stroke_text = devClipStrokeText;
  dev->super.ignore_text = devIgnoreText;
  dev->lines = lines;
  dev->text = text;
  dev->lastText = nullptr;
  dev->failed = false;
  return &dev->super;
}

}  // namespace

// ---------------------------------------------------------------- the engine

struct RenderAbort::Cookie {
  fz_cookie cookie{};
};

// The engine's memory a render holds, counted while it runs on a thread
// (see MeterScope). Blocks carry the id of the meter they were counted on,
// so a block freed by another render or after this one is not taken off.
struct RenderAbort::Meter {
  std::uint64_t id = 0;
  std::size_t limit = 0;
  std::atomic<std::size_t> used{0};
  std::atomic<bool> over{false};
  int* abort = nullptr;  // the cookie's flag

  bool stopped() const { return std::atomic_ref<int>(*abort).load(std::memory_order_relaxed) != 0; }
  // Counts n more bytes, or refuses them once stopped or past the limit.
  // Without mayRefuse they are counted all the same: the render fails past
  // its limit, and stops at its next allocation that may be refused.
  bool take(std::size_t n, bool mayRefuse) {
    if (mayRefuse && stopped()) return false;
    const std::size_t now = used.load(std::memory_order_relaxed);
    if (limit > 0 && (n > limit || now > limit - n)) {
      over.store(true, std::memory_order_relaxed);
      if (mayRefuse) return false;
    }
    used.store(now + n, std::memory_order_relaxed);
    return true;
  }
  void give(std::size_t n) {
    const std::size_t now = used.load(std::memory_order_relaxed);
    used.store(now > n ? now - n : 0, std::memory_order_relaxed);
  }
};

namespace {

std::atomic<std::uint64_t> nextMeterId{1};
thread_local RenderAbort::Meter* currentMeter = nullptr;

// The engine's locks other than the allocator's that this thread holds. The
// engine answers a refused allocation by emptying its store, which drops
// fonts under the font lock; refused while this thread holds that lock (a
// font being loaded or drawn), it would take it twice and hang. So while it
// holds one, nothing is refused.
thread_local int heldEngineLocks = 0;
bool mayRefuse() { return heldEngineLocks == 0; }

// Counts this thread's allocations of the engine on a render's meter while
// it lives.
class MeterScope {
 public:
  explicit MeterScope(RenderAbort::Meter* meter) : before_(std::exchange(currentMeter, meter)) {}
  ~MeterScope() { currentMeter = before_; }
  MeterScope(const MeterScope&) = delete;
  MeterScope& operator=(const MeterScope&) = delete;

 private:
  RenderAbort::Meter* before_;
};

// Every block the engine allocates starts with its size and the meter it
// was counted on; 16 bytes, so the block keeps malloc's alignment.
struct BlockHead {
  std::size_t size;
  std::uint64_t meter;
};
static_assert(sizeof(BlockHead) % alignof(std::max_align_t) == 0);

void* meteredMalloc(void*, std::size_t size) {
  RenderAbort::Meter* m = currentMeter;
  if (size > SIZE_MAX - sizeof(BlockHead) || (m && !m->take(size, mayRefuse()))) return nullptr;
  auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
  if (!head) {
    if (m) m->give(size);
    return nullptr;
  }
  *head = {size, m ? m->id : 0};
  return head + 1;
}

void meteredFree(void*, void* block) {
  if (!block) return;
  auto* head = static_cast<BlockHead*>(block) - 1;
  if (RenderAbort::Meter* m = currentMeter; m && head->meter == m->id) m->give(head->size);
  std::free(head);
}

void* meteredRealloc(void* user, void* block, std::size_t size) {
  if (!block) return meteredMalloc(user, size);
  if (size == 0) {
    meteredFree(user, block);
    return nullptr;
  }
  auto* head = static_cast<BlockHead*>(block) - 1;
  RenderAbort::Meter* m = currentMeter;
  const bool ours = m && head->meter == m->id;
  const std::size_t old = head->size;
  // Growth is counted on this thread's meter; a block counted elsewhere
  // counts here whole.
  const std::size_t more = ours ? (size > old ? size - old : 0) : size;
  if (size > SIZE_MAX - sizeof(BlockHead) || (m && more > 0 && !m->take(more, mayRefuse()))) return nullptr;
  auto* grown = static_cast<BlockHead*>(std::realloc(head, sizeof(BlockHead) + size));
  if (!grown) {
    if (m && more > 0) m->give(more);
    return nullptr;
  }
  if (ours && size < old) m->give(old - size);
  *grown = {size, m ? m->id : 0};
  return grown + 1;
}

const fz_alloc_context kMeteredAlloc{nullptr, meteredMalloc, meteredRealloc, meteredFree};

}  // namespace

RenderAbort::RenderAbort(std::size_t memoryLimit)
    : cookie_(std::make_unique<Cookie>()), meter_(std::make_unique<Meter>()) {
  meter_->id = nextMeterId.fetch_add(1);
  meter_->limit = memoryLimit;
  meter_->abort = &cookie_->cookie.abort;
}
RenderAbort::~RenderAbort() = default;
void RenderAbort::abort() {
  // MuPDF polls this plain int from the rendering thread.
  std::atomic_ref<int>(cookie_->cookie.abort).store(1, std::memory_order_relaxed);
}
bool RenderAbort::aborted() const {
  return std::atomic_ref<int>(cookie_->cookie.abort).load(std::memory_order_relaxed) != 0;
}
bool RenderAbort::overMemory() const { return meter_->over.load(std::memory_order_relaxed); }

namespace {

void lockEngine(void* user, int lock) {
  static_cast<std::mutex*>(user)[lock].lock();
  if (lock != FZ_LOCK_ALLOC) ++heldEngineLocks;
}
void unlockEngine(void* user, int lock) {
  if (lock != FZ_LOCK_ALLOC) --heldEngineLocks;
  static_cast<std::mutex*>(user)[lock].unlock();
}

// A context of its own for a thread that is not the engine's. Contexts made
// this way share the store, the fonts and the glyph cache under the locks.
fz_context* cloneContext(fz_context* ctx) {
  fz_context* clone = fz_clone_context(ctx);
  if (clone) {
    fz_set_warning_callback(clone, quiet, nullptr);
    fz_set_error_callback(clone, quiet, nullptr);
  }
  return clone;
}

}  // namespace

// The engine's context and the locks that every context cloned from it uses.
// Documents and drawings hold it, so it goes with the last of them.
struct PdfEngine::Core {
  std::mutex locks[FZ_LOCK_MAX];  // outlive every context below
  fz_locks_context lockFunctions{locks, lockEngine, unlockEngine};
  fz_context* ctx = nullptr;  // used by the engine's thread only

  Core() {
    // Every context cloned from this one allocates through it too.
    ctx = fz_new_context(&kMeteredAlloc, &lockFunctions, FZ_STORE_DEFAULT);
    if (ctx) {
      // Damaged files are reported by the callers; the reader says nothing.
      fz_set_warning_callback(ctx, quiet, nullptr);
      fz_set_error_callback(ctx, quiet, nullptr);
    }
  }
  ~Core() { fz_drop_context(ctx); }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;
};

// A MuPDF document, its bytes, and a context of its own to drop it with on
// whichever thread lets go of it last.
struct PdfDocument::Hold {
  std::shared_ptr<PdfEngine::Core> core;
  fz_context* ctx = nullptr;
  fz_document* doc = nullptr;
  Blob bytes;  // the document reads them in place

  ~Hold() {
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
  }
};

struct PageDrawing::State {
  std::shared_ptr<PdfDocument::Hold> document;  // fonts and pictures of the list come from it
  fz_context* ctx = nullptr;                    // a clone for the drawing thread
  fz_display_list* list = nullptr;
  fz_rect bounds{};
  RenderSize size;

  ~State() {
    if (!ctx) return;
    fz_drop_display_list(ctx, list);
    fz_drop_context(ctx);
  }
};

PdfEngine::PdfEngine() : core_(std::make_shared<Core>()) {}

PdfEngine::~PdfEngine() = default;

PdfDocument::~PdfDocument() = default;

PageDrawing::PageDrawing(std::unique_ptr<State> state) : state_(std::move(state)) {}

PageDrawing::~PageDrawing() = default;

namespace {

// What opening a document gave; kept in memory, so longjmp leaves it intact.
struct OpenState {
  pdf_document* pdf = nullptr;
  int pages = 0;
  bool locked = false;
  char message[256] = {};
};

bool openDocument(fz_context* ctx, const std::uint8_t* data, std::size_t size, OpenState* st) {
  fz_buffer* volatile buf = nullptr;
  fz_stream* volatile stm = nullptr;
  fz_try(ctx) {
    // The document reads the shared bytes in place; the Blob outlives it.
    buf = fz_new_buffer_from_shared_data(ctx, data, size);
    stm = fz_open_buffer(ctx, buf);
    // PDF only: the generic opener would also take pictures and e-books.
    st->pdf = pdf_open_document_with_stream(ctx, stm);
    if (fz_needs_password(ctx, &st->pdf->super)) {
      st->locked = true;
    } else {
      st->pages = fz_count_pages(ctx, &st->pdf->super);
    }
  }
  fz_always(ctx) {
    fz_drop_stream(ctx, stm);
    fz_drop_buffer(ctx, buf);
  }
  fz_catch(ctx) {
    std::snprintf(st->message, sizeof st->message, "%s", fz_caught_message(ctx));
    if (st->pdf) fz_drop_document(ctx, &st->pdf->super);
    st->pdf = nullptr;
    return false;
  }
  return true;
}

}  // namespace

OpenResult PdfEngine::open(Blob bytes) {
  OpenResult out;
  fz_context* ctx = core_->ctx;
  if (!ctx) {
    out.error = "The PDF reader could not start.";
    return out;
  }
  if (!bytes || bytes->empty()) {
    out.error = "The file is empty.";
    return out;
  }
  OpenState st;
  if (!openDocument(ctx, bytes->data(), bytes->size(), &st)) {
    out.error = std::string("The file is damaged or not a PDF: ") + st.message;
    return out;
  }
  fz_context* dropper = nullptr;
  if (!st.locked && st.pages >= 1) dropper = cloneContext(ctx);
  if (!dropper) {
    fz_drop_document(ctx, &st.pdf->super);
    out.error = st.locked      ? "The PDF is protected by a password."
                : st.pages < 1 ? "The PDF has no pages."
                               : "The PDF reader could not start.";
    return out;
  }
  auto hold = std::make_shared<PdfDocument::Hold>();
  hold->core = core_;
  hold->ctx = dropper;
  hold->doc = &st.pdf->super;
  hold->bytes = std::move(bytes);
  out.document.reset(new PdfDocument());
  out.document->hold_ = std::move(hold);
  out.document->pages_ = st.pages;
  return out;
}

int PdfEngine::pageCount(const PdfDocument& doc) const { return doc.pageCount(); }

namespace {

// A page being read; kept in memory, so longjmp leaves it intact.
struct ReadState {
  fz_page* page = nullptr;
  fz_display_list* list = nullptr;
  fz_rect bounds{};
  RenderSize size;
  char message[256] = {};
};

bool readPage(fz_context* ctx, fz_document* doc, int index, fz_cookie* cookie, ReadState* st) {
  fz_device* volatile dev = nullptr;
  fz_try(ctx) {
    st->page = fz_load_page(ctx, doc, index);
    st->bounds = fz_bound_page(ctx, st->page);
    const auto rs = renderSize(st->bounds.x1 - st->bounds.x0, st->bounds.y1 - st->bounds.y0);
    if (!rs) fz_throw(ctx, FZ_ERROR_GENERIC, "page without area");
    st->size = *rs;
    // One interpretation of the page serves the bitmap, the text and the
    // lines; the cookie lets an abort stop a long content stream.
    st->list = fz_new_display_list(ctx, st->bounds);
    dev = fz_new_list_device(ctx, st->list);
    fz_run_page(ctx, st->page, dev, fz_identity, cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) {
    fz_drop_device(ctx, dev);
    fz_drop_page(ctx, st->page);
    st->page = nullptr;
  }
  fz_catch(ctx) {
    std::snprintf(st->message, sizeof st->message, "%s", fz_caught_message(ctx));
    fz_drop_display_list(ctx, st->list);
    st->list = nullptr;
    return false;
  }
  return true;
}

// A page being drawn; kept in memory, so longjmp leaves it intact.
struct DrawState {
  fz_display_list* list = nullptr;
  fz_pixmap* pix = nullptr;  // draws into `pixels`, which it does not own
  std::uint8_t* pixels = nullptr;
  fz_rect bounds{};
  RenderSize size;
  bool noSurface = false;
  char message[256] = {};
};

bool allocatePixmap(fz_context* ctx, DrawState* st) {
  const int stride = st->size.width * 3;
  fz_try(ctx) {
    st->pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), st->size.width, st->size.height, nullptr, 0,
                                      stride, st->pixels);
  }
  fz_catch(ctx) { return false; }
  return true;
}

bool drawPixels(fz_context* ctx, fz_cookie* cookie, DrawState* st) {
  fz_device* volatile dev = nullptr;
  fz_try(ctx) {
    if (!allocatePixmap(ctx, st)) {
      st->noSurface = true;
      fz_throw(ctx, FZ_ERROR_GENERIC, "no drawing surface");
    }
    fz_clear_pixmap_with_value(ctx, st->pix, 0xFF);
    // Page units start at the top-left of the page as shown, also when its
    // box does not start at 0, 0.
    const fz_matrix toPage = fz_translate(-st->bounds.x0, -st->bounds.y0);
    dev = fz_new_draw_device(ctx, fz_concat(toPage, fz_scale(st->size.scale, st->size.scale)), st->pix);
    fz_run_display_list(ctx, st->list, dev, fz_identity, fz_infinite_rect, cookie);
    fz_close_device(ctx, dev);
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) {
    std::snprintf(st->message, sizeof st->message, "%s", fz_caught_message(ctx));
    return false;
  }
  return true;
}

bool capturePage(fz_context* ctx, DrawState* st, LineCollector* lines, TextRunBuilder* text) {
  fz_device* volatile dev = nullptr;
  volatile bool failed = false;
  fz_try(ctx) {
    dev = newCaptureDevice(ctx, lines, text);
    fz_run_display_list(ctx, st->list, dev, fz_translate(-st->bounds.x0, -st->bounds.y0), fz_infinite_rect,
                        nullptr);
    fz_close_device(ctx, dev);
    failed = reinterpret_cast<CaptureDevice*>(dev)->failed;
  }
  fz_always(ctx) { fz_drop_device(ctx, dev); }
  fz_catch(ctx) { return false; }
  return !failed;
}

RenderResult abortedResult() {
  RenderResult out;
  out.aborted = true;
  out.error = "Aborted.";
  return out;
}

}  // namespace

PreparedPage PdfEngine::prepare(PdfDocument& doc, int pageNumber, RenderAbort* abort) {
  PreparedPage out;
  fz_context* ctx = core_->ctx;
  if (!ctx || !doc.hold_ || doc.hold_->core != core_ || pageNumber < 1 || pageNumber > doc.pages_) {
    out.failure.error = "No such page.";
    return out;
  }
  ReadState st;
  bool read = false;
  {
    const MeterScope metered(abort ? abort->meter_.get() : nullptr);
    read = readPage(ctx, doc.hold_->doc, pageNumber - 1, abort ? &abort->cookie_->cookie : nullptr, &st);
  }
  if (abort && abort->aborted()) {
    fz_drop_display_list(ctx, st.list);
    out.failure = abortedResult();
    return out;
  }
  // The engine goes on past a part of the page it could not allocate for:
  // such a page is not the page, and fails.
  if (abort && abort->overMemory()) {
    fz_drop_display_list(ctx, st.list);
    out.failure.error = kPageOverMemory;
    return out;
  }
  if (!read) {
    out.failure.error = st.message;
    return out;
  }
  auto state = std::make_unique<PageDrawing::State>();
  state->ctx = cloneContext(ctx);
  if (!state->ctx) {
    fz_drop_display_list(ctx, st.list);
    out.failure.error = kNoDrawingSurface;
    return out;
  }
  state->document = doc.hold_;
  state->list = st.list;
  state->bounds = st.bounds;
  state->size = st.size;
  out.drawing.reset(new PageDrawing(std::move(state)));
  return out;
}

RenderResult PdfEngine::render(PdfDocument& doc, int pageNumber, RenderAbort* abort) {
  PreparedPage prepared = prepare(doc, pageNumber, abort);
  if (!prepared.drawing) return std::move(prepared.failure);
  return prepared.drawing->draw(abort);
}

RenderResult PageDrawing::draw(RenderAbort* abort) {
  RenderResult out;
  State& s = *state_;
  if (!s.list) {
    out.error = "No such page.";
    return out;
  }
  fz_context* ctx = s.ctx;
  DrawState st;
  st.list = s.list;
  st.bounds = s.bounds;
  st.size = s.size;
  fz_cookie* cookie = abort ? &abort->cookie_->cookie : nullptr;
  const MeterScope metered(abort ? abort->meter_.get() : nullptr);
  std::shared_ptr<std::uint8_t[]> pixels;
  bool drawn = true;
  try {
    // Drawn into in place: the bitmap is never copied.
    pixels.reset(new std::uint8_t[static_cast<std::size_t>(st.size.width) * 3 *
                                  static_cast<std::size_t>(st.size.height)]);
  } catch (const std::bad_alloc&) {
    st.noSurface = true;
    drawn = false;
  }
  if (drawn) {
    st.pixels = pixels.get();
    drawn = drawPixels(ctx, cookie, &st);
  }
  fz_drop_pixmap(ctx, st.pix);
  st.pix = nullptr;
  if (abort && abort->aborted()) out = abortedResult();
  // The engine goes on past what it could not allocate for: a page drawn
  // so is not the page.
  const auto overMemory = [abort] { return abort && abort->overMemory(); };
  if (overMemory()) drawn = false;
  if (!drawn && !out.aborted) {
    out.error = overMemory() ? kPageOverMemory : st.noSurface ? kNoDrawingSurface : st.message;
  }
  if (drawn && !out.aborted) {
    out.page.width = st.bounds.x1 - st.bounds.x0;
    out.page.height = st.bounds.y1 - st.bounds.y0;
    Bitmap& bm = out.page.canvas;
    bm.width = st.size.width;
    bm.height = st.size.height;
    bm.stride = static_cast<std::size_t>(st.size.width) * 3;
    bm.pixels = std::move(pixels);

    // Text and lines: a failure leaves them empty, the page still stands.
    LineCollector lines;
    TextRunBuilder text;
    if (capturePage(ctx, &st, &lines, &text)) {
      out.page.text = text.take();
      out.page.lines = lines.takeLines();
    }
    out.ok = !overMemory();
    if (!out.ok) {
      out.page = {};
      out.error = kPageOverMemory;
    }
  }
  // Drawn once: the list goes now, not when the drawing does.
  fz_drop_display_list(ctx, s.list);
  s.list = nullptr;
  return out;
}

// ------------------------------------------------------- picture PDF writing

namespace {

bool addPicturePage(fz_context* ctx, pdf_document* pdf, const std::uint8_t* jpegData, std::size_t jpegSize,
                    double widthPt, double heightPt) {
  fz_buffer* volatile jpeg = nullptr;
  fz_image* volatile image = nullptr;
  fz_buffer* volatile contents = nullptr;
  pdf_obj* volatile resources = nullptr;
  pdf_obj* volatile pageObj = nullptr;
  fz_try(ctx) {
    jpeg = fz_new_buffer_from_copied_data(ctx, jpegData, jpegSize);
    image = fz_new_image_from_buffer(ctx, jpeg);
    // The JPEG is stored as it was encoded (DCTDecode), not re-encoded.
    pdf_obj* ref = pdf_add_image(ctx, pdf, image);
    resources = pdf_new_dict(ctx, pdf, 1);
    pdf_obj* xobjects = pdf_dict_put_dict(ctx, resources, PDF_NAME(XObject), 1);
    pdf_dict_puts_drop(ctx, xobjects, "Im0", ref);
    contents = fz_new_buffer(ctx, 64);
    fz_append_printf(ctx, contents, "q %g 0 0 %g 0 0 cm /Im0 Do Q", widthPt, heightPt);
    pageObj =
        pdf_add_page(ctx, pdf, fz_make_rect(0, 0, static_cast<float>(widthPt), static_cast<float>(heightPt)),
                     0, resources, contents);
    pdf_insert_page(ctx, pdf, -1, pageObj);
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, pageObj);
    pdf_drop_obj(ctx, resources);
    fz_drop_buffer(ctx, contents);
    fz_drop_image(ctx, image);
    fz_drop_buffer(ctx, jpeg);
  }
  fz_catch(ctx) { return false; }
  return true;
}

// The document's bytes go into a buffer through a writer that gives up,
// and so ends the writing, once told to stop.
struct StoppableBuffer {
  fz_buffer* buffer;
  const std::atomic<bool>* stop;
};

void writeStoppable(fz_context* ctx, void* state, const void* data, size_t n) {
  auto* out = static_cast<StoppableBuffer*>(state);
  if (out->stop && out->stop->load()) fz_throw(ctx, FZ_ERROR_GENERIC, "stopped");
  fz_append_data(ctx, out->buffer, data, n);
}

// The writer places its cross-references by where it is in the output.
int64_t tellStoppable(fz_context*, void* state) {
  return static_cast<int64_t>(static_cast<StoppableBuffer*>(state)->buffer->len);
}

bool writeDocument(fz_context* ctx, pdf_document* pdf, fz_buffer* result, const std::atomic<bool>* stop) {
  StoppableBuffer state{result, stop};
  fz_output* volatile output = nullptr;
  fz_try(ctx) {
    output = fz_new_output(ctx, 64 * 1024, &state, writeStoppable, nullptr, nullptr);
    output->tell = tellStoppable;
    pdf_write_options opts = pdf_default_write_options;
    opts.do_compress = 1;
    pdf_write_document(ctx, pdf, output, &opts);
    fz_close_output(ctx, output);
  }
  fz_always(ctx) { fz_drop_output(ctx, output); }
  fz_catch(ctx) { return false; }
  return true;
}

pdf_document* createDocument(fz_context* ctx) {
  pdf_document* volatile pdf = nullptr;
  fz_try(ctx) { pdf = pdf_create_document(ctx); }
  fz_catch(ctx) { return nullptr; }
  return pdf;
}

fz_buffer* newBuffer(fz_context* ctx) {
  fz_buffer* volatile buf = nullptr;
  fz_try(ctx) { buf = fz_new_buffer(ctx, 1024); }
  fz_catch(ctx) { return nullptr; }
  return buf;
}

}  // namespace

PdfBytesResult writePicturePdf(const std::vector<PicturePdfPage>& pages, const std::atomic<bool>* stop) {
  PdfBytesResult out;
  if (pages.empty()) {
    out.error = "no pages";
    return out;
  }
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) {
    out.error = "no canvas";
    return out;
  }
  fz_set_warning_callback(ctx, quiet, nullptr);
  fz_set_error_callback(ctx, quiet, nullptr);
  pdf_document* pdf = createDocument(ctx);
  bool ok = pdf != nullptr;
  const auto stopped = [stop] { return stop && stop->load(); };
  for (std::size_t i = 0; ok && i < pages.size(); ++i) {
    ok = !stopped() && addPicturePage(ctx, pdf, pages[i].jpeg.data(), pages[i].jpeg.size(), pages[i].widthPt,
                                      pages[i].heightPt);
  }
  fz_buffer* result = ok ? newBuffer(ctx) : nullptr;
  ok = result && !stopped() && writeDocument(ctx, pdf, result, stop);
  if (ok) {
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, result, &data);
    try {
      out.bytes.assign(data, data + len);
    } catch (const std::bad_alloc&) {
      out.bytes.clear();
    }
  }
  if (out.bytes.empty()) out.error = "The picture could not be written as a PDF.";
  fz_drop_buffer(ctx, result);
  pdf_drop_document(ctx, pdf);
  fz_drop_context(ctx);
  return out;
}

}  // namespace quorrel::print
