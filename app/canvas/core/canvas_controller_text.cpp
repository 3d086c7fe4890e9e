// Text on the print: picking the part number and description, the band
// dragged over text in pan mode, and the text menu it opens.
#include <algorithm>

#include "app/base/text.h"
#include "app/canvas/core/canvas_controller.h"
#include "app/canvas/core/canvas_tools.h"
#include "app/print/print_text.h"

namespace quorrel::canvas {

namespace {

// Held back from the view's width as the right-hand limit for the menu's left edge: in a view 800
// px wide that limit is 564.
constexpr double kTextMenuWidth = 236;   // 230 px and a margin
constexpr double kTextMenuHeight = 178;  // room kept below its top
constexpr double kBandMinPx = 4;

}  // namespace

// A band must be open, since it is read without a check. It is copied out and cleared first, so no
// early return leaves a band behind.
void CanvasController::endTextBand(Point viewAt) {
  const TextBand band = *s_.textBand;
  s_.textBand.reset();
  // The band's ends are in page units and the limit is in view pixels, hence the scale. At scale 2
  // a drag of 1.5 units is 3 px and is dropped as a plain click, while 2 units is 4 px and is
  // read.
  if (!page_ || geometry::dist(band.from, band.to) * t_.scale < kBandMinPx) return;
  // The corners are sorted because a drag can run up or to the left.
  const records::PageBox box{std::min(band.from.x, band.to.x), std::min(band.from.y, band.to.y),
                             std::max(band.from.x, band.to.x), std::max(band.from.y, band.to.y)};
  std::string text = print::readTextInBox(box, page_->text, page_->lines);
  // Trimming only tests for blank text; the menu gets the text as it was read.
  if (!base::trimText(text).empty()) openTextMenu(viewAt, std::move(text));
}

void CanvasController::openTextMenu(Point viewAt, std::string text) {
  const Point at = clampBox(viewAt, -1e9, view_.w - kTextMenuWidth, 4, view_.h - kTextMenuHeight);
  s_.textMenu = TextMenu{at.x, at.y, std::move(text)};
}

void CanvasController::addMenuTextToNotes() {
  if (!s_.textMenu) return;
  // Copied before the reset destroys the menu, because both the notes and the message need it.
  const std::string text = s_.textMenu->text;
  s_.textMenu.reset();
  const std::string notes = notesWithText(store().quote->notes, text);
  store_.setQuote([&](records::QuoteSettings& q) { q.notes = notes; });
  setMessage("Added to the notes on the quote: " + text);
}

void CanvasController::copyMenuText() {
  if (!s_.textMenu) return;
  ui_.copyText(s_.textMenu->text);
  s_.textMenu.reset();
  afterChange();
}

void CanvasController::closeTextMenu() {
  s_.textMenu.reset();
  afterChange();
}

// A click that hits no text changes nothing and keeps the mode, so the user can try again. A plain
// hit returns to Pan; a Shift hit stays for more words.
void CanvasController::pickTextAt(Point p, bool shift) {
  const State& st = store();
  if (!page_ || !st.textTarget) {
    store_.setMode(Mode::Pan);
    return;
  }
  const auto* item = pickTextItem(page_->text, p, tol(3));
  if (!item) return;
  const bool partNo = *st.textTarget == store::TextTarget::PartNo;
  // Worked out from the field's present text before the edit starts, so Shift can build on what is
  // already there.
  const std::string value =
      pickedFieldText(partNo ? st.quote->partNo : st.quote->description, item->str, shift);
  store_.setQuote([&](records::QuoteSettings& q) { (partNo ? q.partNo : q.description) = value; });
  if (!shift) store_.setMode(Mode::Pan);
}

// Needs a loaded page. With no target set the comparison is false, so the wording falls back to
// the description.
std::string CanvasController::pickTextInstruction() const {
  if (page_->text.empty())
    return "This print has no text to pick. It is a scanned picture, so type the part number and "
           "description "
           "in.";
  return std::string("Click the ") +
         (store().textTarget == store::TextTarget::PartNo ? "part number" : "description") +
         " on the print. Shift-click to add more words. Esc to stop.";
}

}  // namespace quorrel::canvas
