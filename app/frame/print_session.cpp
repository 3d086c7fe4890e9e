#include "app/frame/print_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

#include "app/frame/frame_rules.h"
#include "app/frame/steps_model.h"
#include "app/print/print_rules.h"
#include "app/tooling/materials.h"

namespace quorrel::frame {

using records::Part;
using store::PartList;
using store::State;

std::string pictureOpenError(const std::string& fileName) {
  return "Could not open \"" + fileName + "\". Check that it is a TIF, JPG or PNG picture of the print.";
}

std::string pictureTooLargeError(const std::string& fileName, const std::string& why) {
  return "Could not open \"" + fileName + "\". " + why;
}

std::string pdfOpenError(const std::string& fileName) {
  return "Could not open \"" + fileName + "\". Check that it is a PDF and is not password protected.";
}

std::string pageDrawError(int page) {
  return "Could not draw page " + std::to_string(page) + " of this PDF.";
}

namespace {

std::string pastBudgetReason(PrintService::PastBudget past) {
  return past == PrintService::PastBudget::Memory ? "needs more memory to draw than a print may take."
                                                  : "took too long to draw.";
}

}  // namespace

std::string pdfPastBudgetError(const std::string& fileName, PrintService::PastBudget past) {
  return "Could not open \"" + fileName + "\". Its first page " + pastBudgetReason(past);
}

std::string pagePastBudgetError(int page, PrintService::PastBudget past) {
  return pageDrawError(page) + " The page " + pastBudgetReason(past);
}

namespace {

// Runs `f` once the object it was made for still lives.
template <class F>
auto guarded(const std::shared_ptr<bool>& alive, F f) {
  return [weak = std::weak_ptr<bool>(alive), f = std::move(f)](auto&&... args) mutable {
    const auto a = weak.lock();
    if (!a || !*a) return;
    f(std::forward<decltype(args)>(args)...);
  };
}

std::optional<std::size_t> indexOfPart(const PartList& parts, const std::string& id) {
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].id == id) return i;
  }
  return std::nullopt;
}

}  // namespace

PrintSession::PrintSession(store::ProjectStore& store, PrintService& service, SessionHooks hooks)
    : store_(store), service_(service), hooks_(std::move(hooks)) {
  storeToken_ = store_.subscribe([this](const State& now, const State& before) {
    if (now.page != before.page) maybeRender();
    // A print's notice dismissed or replaced on its own part is not shown
    // again when the part comes back.
    if (now.notice != before.notice && now.activePartId == before.activePartId && before.notice) {
      const auto it = printNotices_.find(now.activePartId);
      if (it != printNotices_.end() && it->second == *before.notice) printNotices_.erase(it);
    }
  });
}

PrintSession::~PrintSession() {
  *alive_ = false;
  store_.unsubscribe(storeToken_);
  if (document_) service_.closeDocument(*document_);
  if (trying_) service_.closeDocument(*trying_);
}

std::optional<std::string> PrintSession::printNoticeOf(const std::string& partId) const {
  const auto it = printNotices_.find(partId);
  if (it == printNotices_.end()) return std::nullopt;
  return it->second;
}

bool PrintSession::renderIsCurrent() const {
  return rendered_ && document_ && renderedFor_ == std::make_pair(*document_, store_.state().page);
}

std::size_t PrintSession::subscribe(std::function<void()> listener) {
  listeners_.emplace_back(nextToken_, std::move(listener));
  return nextToken_++;
}

void PrintSession::unsubscribe(std::size_t token) {
  std::erase_if(listeners_, [token](const auto& l) { return l.first == token; });
}

void PrintSession::notify() {
  const auto copy = listeners_;
  for (const auto& [token, listener] : copy) listener();
}

void PrintSession::setError(std::optional<std::string> text) {
  error_ = std::move(text);
  notify();
}

void PrintSession::ask(ChoiceRequest request) {
  question_ = std::move(request);
  notify();
}

void PrintSession::answer(std::size_t index) {
  if (!question_ || index >= question_->options.size()) return;
  const auto run = question_->options[index].run;
  question_.reset();
  notify();
  if (run) run();
}

void PrintSession::cancelQuestion() {
  if (!question_) return;
  question_.reset();
  notify();
}

// --- documents and rendering -------------------------------------------------

void PrintSession::dropDocument() {
  if (document_) service_.closeDocument(*document_);
  document_.reset();
  // The last drawn page stays shown until the next one is drawn.
  renderedFor_.reset();
  requestedFor_.reset();
  // A render still on its way is stale now and must not leave busy set.
  ++renderGeneration_;
  rendering_ = false;
}

void PrintSession::adoptDocument(int document, Blob bytes) {
  dropDocument();
  document_ = document;
  bytes_ = std::move(bytes);
}

void PrintSession::overtakeOpens() {
  ++printEpoch_;
  // The open under way is over for the window at once, and the print it
  // tries is let go: its drawing stops where it can, and nothing waits for
  // it to answer.
  if (openUnderWay_ && *openUnderWay_) {
    *openUnderWay_ = false;
    --opening_;
  }
  openUnderWay_.reset();
  if (trying_) service_.closeDocument(*trying_);
  trying_.reset();
  service_.dropPictures();
  letGoOfQuoteReading();
}

void PrintSession::clearPrint() {
  overtakeOpens();  // an open or load under way is nobody's now
  dropDocument();
  rendered_.reset();
  bytes_.reset();
  store_.setPrintFacts(nullptr);
  notify();
  flushAfterRender();
}

void PrintSession::whenRendered(std::function<void()> fn) {
  if (!rendering_) {
    fn();
    return;
  }
  afterRender_.push_back(std::move(fn));
}

void PrintSession::flushAfterRender() {
  auto pending = std::move(afterRender_);
  afterRender_.clear();
  for (auto& fn : pending) fn();
}

void PrintSession::maybeRender() {
  if (!document_) {
    if (rendering_) {
      rendering_ = false;
      ++renderGeneration_;
      notify();
    }
    if (store_.state().printFacts) store_.setPrintFacts(nullptr);
    return;
  }
  const int doc = *document_;
  const int page = store_.state().page;
  if (requestedFor_ == std::make_pair(doc, page)) return;
  requestedFor_ = {doc, page};
  const std::uint64_t generation = ++renderGeneration_;
  rendering_ = true;
  notify();
  service_.renderPage(
      doc, page, guarded(alive_, [this, generation, doc, page](std::optional<PrintService::Rendered> r) {
        // Overtaken by another document, page or render: ignored entirely.
        if (generation != renderGeneration_ || document_ != doc || store_.state().page != page) return;
        rendering_ = false;
        if (r && r->page) {
          rendered_ = r->page;
          renderedFor_ = {doc, page};
          store_.batch([&] {
            store_.setPrintFacts(r->facts);
            store_.setStockNote(std::nullopt);
          });
        } else {
          requestedFor_.reset();  // a later page change back may try again
          error_ = r && r->past != PrintService::PastBudget::No ? pagePastBudgetError(page, r->past)
                                                                : pageDrawError(page);
          // The page kept in sight stays only while it is of this print:
          // another part's drawing never shows under this part's tab.
          if (!renderedFor_ || renderedFor_->first != doc) {
            rendered_.reset();
            renderedFor_.reset();
            store_.setPrintFacts(nullptr);
          }
        }
        notify();
        flushAfterRender();
      }));
}

// --- opening prints ------------------------------------------------------------

void PrintSession::openDroppedFiles(std::vector<InFile> files) {
  std::vector<DroppedName> names;
  names.reserve(files.size());
  for (const auto& f : files) names.push_back({f.name, f.mediaType});
  const DropPlan plan = planDrop(names);
  if (plan.quoteFile) {
    openQuoteFile(std::move(files[*plan.quoteFile]));
    return;
  }
  std::vector<InFile> prints;
  for (const std::size_t i : plan.prints) prints.push_back(std::move(files[i]));
  openPrintFiles(std::move(prints));
}

void PrintSession::openPrintFiles(std::vector<InFile> files) {
  if (files.empty()) return;
  if (files.size() == 1) {
    openPrintFile(std::move(files.front()));
    return;
  }
  const State& s = store_.state();
  const bool fresh = isFreshPart(printOpen(), s.awaitingPrint.has_value(), hasWork(s));
  auto list = std::make_shared<std::vector<InFile>>(std::move(files));
  auto firstPart = std::make_shared<std::string>();
  // One file after another: each step opens file i, then starts step i + 1.
  auto step = std::make_shared<std::function<void(std::size_t)>>();
  *step = [this, list, firstPart, fresh, weakStep = std::weak_ptr(step)](std::size_t i) {
    if (i >= list->size()) {
      if (!firstPart->empty() && store_.state().activePartId != *firstPart) switchPart(*firstPart);
      return;
    }
    if (!(i == 0 && fresh)) addPart();
    if (i == 0) *firstPart = store_.state().activePartId;
    const auto self = weakStep.lock();
    // The next part is added only after this one's page is drawn, so the
    // stash gives this part the picture of its own print.
    openPrint(std::move((*list)[i]), false, [this, self, i](bool) {
      whenRendered([self, i] {
        if (self) (*self)(i + 1);
      });
    });
  };
  // Each pending step's completion holds the chain.
  (*step)(0);
}

void PrintSession::openPrintFilesAt(std::vector<FileToRead> files, bool dropped) {
  // The error of the print before goes as soon as the next is chosen, not
  // once it has been read. (What a drop holds is known only once read.)
  if (!dropped && !files.empty() && error_) setError(std::nullopt);
  std::uint64_t total = 0;
  for (const FileToRead& f : files) total += f.size;
  auto read = std::make_shared<std::vector<InFile>>();
  auto work = [read, files = std::move(files)] {
    for (const FileToRead& f : files) {
      if (f.read) read->push_back(f.read());
    }
  };
  auto open = [this, read, dropped] {
    if (read->empty()) return;
    dropped ? openDroppedFiles(std::move(*read)) : openPrintFiles(std::move(*read));
  };
  if (!hooks_.aside || total < kPrintReadAsideBytes) {
    work();
    open();
    return;
  }
  const std::uint64_t epoch = printEpoch_;
  ++printsReading_;
  notify();
  hooks_.aside(std::move(work), guarded(alive_, [this, epoch, open] {
                 --printsReading_;
                 // Overtaken by another open, a part or a new quote: let go.
                 if (epoch == printEpoch_) open();
                 notify();
               }));
}

void PrintSession::openPrintFile(InFile file) {
  const State& s = store_.state();
  switch (openModeFor(s.awaitingPrint.has_value(), hasWork(s))) {
    case OpenMode::KeepWork:
      openPrint(std::move(file), true);
      return;
    case OpenMode::ClearWork:
      openPrint(std::move(file), false);
      return;
    case OpenMode::Ask:
      break;
  }
  // The question comes only once the new print is known to draw: a print
  // that cannot be drawn is refused before it can replace anything.
  const std::string name = file.name;
  readPrint(std::move(file), [this, name](std::shared_ptr<ReadyPrint> ready) {
    if (!ready) return;
    ChoiceRequest q;
    q.title = "This part already has tool paths or stock";
    q.text = "Opening \"" + name + "\" can keep them, for a new revision of the same print, or clear them.";
    q.options.push_back({"Keep them", true, [this, ready] { showPrint(*ready, true); }});
    q.options.push_back({"Clear them", false, [this, ready] { showPrint(*ready, false); }});
    ask(std::move(q));
  });
}

// A print read and its first page drawn, not yet shown. Its document is
// closed when it goes without being shown (the question cancelled or
// replaced).
struct PrintSession::ReadyPrint {
  ReadyPrint(PrintService& service, std::string name, int document, int pageCount, Blob bytes,
             PrintService::Rendered first, std::string notice)
      : service(service),
        name(std::move(name)),
        document(document),
        pageCount(pageCount),
        bytes(std::move(bytes)),
        first(std::move(first)),
        notice(std::move(notice)) {}
  ~ReadyPrint() {
    if (!shown) service.closeDocument(document);
  }
  ReadyPrint(const ReadyPrint&) = delete;
  ReadyPrint& operator=(const ReadyPrint&) = delete;

  PrintService& service;
  std::string name;
  int document;
  int pageCount;
  Blob bytes;
  PrintService::Rendered first;
  std::string notice;
  // True once another open, part load or new quote came after it.
  std::function<bool()> overtaken;
  bool shown = false;
};

void PrintSession::openPrint(InFile file, bool keepWork, std::function<void(bool)> done) {
  readPrint(std::move(file), [this, keepWork, done](std::shared_ptr<ReadyPrint> ready) {
    if (ready) showPrint(*ready, keepWork);
    if (done) done(ready != nullptr);
  });
}

void PrintSession::readPrint(InFile file, std::function<void(std::shared_ptr<ReadyPrint>)> done) {
  error_.reset();
  // The print goes to the part it was opened for, and only while no other
  // open, part load or new quote came after it: else its bytes and its
  // document would land in another part.
  overtakeOpens();
  const std::uint64_t epoch = printEpoch_;
  const std::string partId = store_.state().activePartId;
  const auto overtaken = [this, epoch, partId] {
    return epoch != printEpoch_ || store_.state().activePartId != partId;
  };
  ++opening_;
  auto underWay = std::make_shared<bool>(true);
  openUnderWay_ = underWay;
  notify();
  const auto end = [this, underWay] {
    if (*underWay) --opening_;
    *underWay = false;
    if (openUnderWay_ == underWay) openUnderWay_.reset();
    notify();
  };
  const bool picture = print::isPictureFile(file.name, file.mediaType);
  const std::string name = file.name;
  auto finish = [end, done](std::shared_ptr<ReadyPrint> ready) {
    end();
    done(std::move(ready));
  };
  // An overtaken open ends without a word; a run of several files stops.
  auto drop = [end] { end(); };
  auto failWith = [this, finish](std::string message) {
    error_ = std::move(message);
    finish(nullptr);
  };
  auto fail = [name, picture, failWith](PrintService::PastBudget past = PrintService::PastBudget::No) {
    failWith(past != PrintService::PastBudget::No ? pdfPastBudgetError(name, past)
             : picture                            ? pictureOpenError(name)
                                                  : pdfOpenError(name));
  };
  auto open = [this, name, finish, fail, drop, overtaken](Blob pdf, std::string notice) {
    service_.openPdf(
        pdf, guarded(alive_, [=, this](std::optional<PrintService::Opened> opened) {
          if (overtaken()) {
            if (opened) service_.closeDocument(opened->document);
            drop();
            return;
          }
          if (!opened || opened->pageCount < 1) {
            if (opened) service_.closeDocument(opened->document);
            fail();
            return;
          }
          // A document that opens but whose first page cannot be
          // drawn in its budget is refused like one that does not
          // open.
          const int document = opened->document, pages = opened->pageCount;
          trying_ = document;
          service_.renderPage(
              document, 1, guarded(alive_, [=, this](std::optional<PrintService::Rendered> first) {
                const bool tried = trying_ == document;
                if (tried) trying_.reset();
                if (overtaken() || !first || !first->page) {
                  // An overtaken trial was closed when it was overtaken.
                  if (tried) service_.closeDocument(document);
                  overtaken() ? drop() : fail(first ? first->past : PrintService::PastBudget::No);
                  return;
                }
                auto ready = std::make_shared<ReadyPrint>(service_, name, document, pages, pdf,
                                                          std::move(*first), notice);
                ready->overtaken = overtaken;
                finish(std::move(ready));
              }));
        }));
  };
  if (!file.refusal.empty()) {
    error_ = file.refusal;
    finish(nullptr);
    return;
  }
  if (!file.bytes) {
    fail();
    return;
  }
  if (picture) {
    service_.pictureToPdf(file.bytes, file.name, file.mediaType,
                          guarded(alive_, [open, fail, failWith, drop, overtaken,
                                           name](std::optional<PrintService::Picture> pic) {
                            if (overtaken()) {
                              drop();
                              return;
                            }
                            if (pic && !pic->pdf && !pic->refusal.empty()) {
                              failWith(pictureTooLargeError(name, pic->refusal));
                              return;
                            }
                            if (!pic || !pic->pdf) {
                              fail();
                              return;
                            }
                            std::string notice = print::isLowDetail(pic->pixels)
                                                     ? std::string(kLowDetailNotice)
                                                     : std::string();
                            if (!pic->notice.empty()) notice += (notice.empty() ? "" : " ") + pic->notice;
                            open(pic->pdf, std::move(notice));
                          }));
  } else {
    open(file.bytes, std::string());
  }
}

void PrintSession::showPrint(ReadyPrint& ready, bool keepWork) {
  // Answered after the window moved on: the print is nobody's now.
  if (ready.overtaken && ready.overtaken()) return;
  ready.shown = true;
  adoptDocument(ready.document, ready.bytes);
  // What the reader told of the print belongs to its part: it shows with it.
  const std::string& partId = store_.state().activePartId;
  if (ready.notice.empty()) {
    printNotices_.erase(partId);
  } else {
    printNotices_[partId] = ready.notice;
  }
  if (!keepWork) ++replacements_;
  store_.batch([&] {
    store_.setPdf(ready.name, ready.pageCount, keepWork);
    if (!keepWork) store_.advance();
    store_.setNotice(printNoticeOf(store_.state().activePartId));
    // The first page's facts come in this same turn: the material question
    // this print brings up is marked up before them, so the print does not
    // offer its scale (nor zoom to it) under the question.
    store_.setAskingSetup(setupAskVisible(store_.state()));
  });
  // The page drawn to try the print is the first page shown.
  const int page = store_.state().page;
  if (page == 1) {
    rendered_ = ready.first.page;
    renderedFor_ = requestedFor_ = std::make_pair(ready.document, 1);
    store_.batch([&] {
      store_.setPrintFacts(ready.first.facts);
      store_.setStockNote(std::nullopt);
    });
  }
  maybeRender();
  notify();
  if (!rendering_) flushAfterRender();
}

void PrintSession::stashActivePart(bool picture) {
  // Every save and part switch takes the quote here: the edit going on ends first.
  if (hooks_.endEdit) hooks_.endEdit();
  // Only a picture of the page now shown is this part's picture; while its
  // first render is still on the way the earlier picture (or none) stays.
  // Painting every shape takes long: it is done off the window's thread.
  if (picture && renderIsCurrent() && hooks_.capture) {
    pictures_[store_.state().activePartId] = {bytes_,
                                              hooks_.capture(guarded(alive_, [this] { keepPainted(); }))};
  }
  store_.stashPart(bytes_, std::nullopt);
  keepPainted();
}

void PrintSession::keepPainted() {
  if (pictures_.empty()) return;
  PartList parts = *store_.state().parts;
  bool changed = false;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    const auto& [id, pending] = *it;
    if (pending.picture.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
      ++it;
      continue;
    }
    const auto index = indexOfPart(parts, id);
    // Only while the part still holds the print it shows.
    if (index && parts[*index].bytes == pending.bytes && pending.picture.get()) {
      parts[*index].picture = pending.picture.get();
      changed = true;
    }
    it = pictures_.erase(it);
  }
  if (changed) store_.setParts(std::move(parts), store_.state().activePartId);
}

// --- parts ---------------------------------------------------------------------

void PrintSession::loadPart(const Part& part, std::function<void()> done) {
  // An error of the part left behind is not this part's.
  error_.reset();
  store_.batch([&] {
    store_.loadProject(*part.project, false);
    store_.setNotice(part.bytes ? printNoticeOf(part.id) : std::nullopt);
  });
  if (!part.bytes) {
    clearPrint();
    if (done) done();
    return;
  }
  overtakeOpens();
  const std::uint64_t generation = printEpoch_;
  dropDocument();
  // Another part's drawing never shows under this part's tab: until its
  // own page is drawn, none is.
  rendered_.reset();
  store_.setPrintFacts(nullptr);
  // The bytes change with the project, so a stash while the document is
  // still opening keeps this part's own print.
  bytes_ = part.bytes;
  ++loading_;
  notify();
  const std::string name = part.project->pdfName.value_or("print.pdf");
  const int page = part.page;
  const Blob bytes = part.bytes;
  service_.openPdf(bytes, guarded(alive_, [=, this](std::optional<PrintService::Opened> opened) {
                     --loading_;
                     if (generation != printEpoch_) {
                       // Another part was loaded meanwhile: this document is nobody's.
                       if (opened) service_.closeDocument(opened->document);
                       notify();
                       if (done) done();
                       return;
                     }
                     if (!opened || opened->pageCount < 1) {
                       if (opened) service_.closeDocument(opened->document);
                       clearPrint();
                       store_.setNotice(std::nullopt);
                       error_ = kPartPrintError;
                     } else {
                       adoptDocument(opened->document, bytes);
                       store_.batch([&] {
                         store_.setPdf(name, opened->pageCount, true);
                         if (page > 1 && page <= opened->pageCount) store_.setPage(page);
                       });
                       maybeRender();
                     }
                     notify();
                     if (done) done();
                   }));
}

void PrintSession::switchPart(std::string id, std::function<void()> done) {
  stashActivePart();
  const State& s = store_.state();
  const auto index = indexOfPart(*s.parts, id);
  if (!index) {
    if (done) done();
    return;
  }
  const Part part = (*s.parts)[*index];
  store_.setParts(*s.parts, id);
  ++loading_;
  notify();
  loadPart(part, [this, done] {
    const State& now = store_.state();
    if (printOpen() && now.calibrations->count(now.page) == 0) store_.advance();
    --loading_;
    notify();
    if (done) done();
  });
}

void PrintSession::addPart() {
  stashActivePart();
  const records::QuoteSettings remembered = *store_.state().quote;
  error_.reset();  // the part left behind keeps its errors to itself
  clearPrint();
  store_.batch([&] {
    store_.newQuote();
    store_.setQuote([&](records::QuoteSettings& q) {
      q = model::withSharedQuoteFields(q, model::sharedQuoteFields(&remembered));
      q.lots = remembered.lots;
      q.marginPct = remembered.marginPct;
      q.materialMarkupPct = remembered.materialMarkupPct;
      q.toolSetupMin = remembered.toolSetupMin;
      q.boreToolSetupMin = remembered.boreToolSetupMin;
      q.faiMin = remembered.faiMin;
      q.engineeringHr = remembered.engineeringHr;
      q.laborRate = remembered.laborRate;
    });
    Part part;
    part.id = model::newPartId(*store_.env().ids);
    part.project = records::makeRef(store_.toProject());
    PartList parts = *store_.state().parts;
    parts.push_back(part);
    store_.setParts(std::move(parts), part.id);
    store_.setNotice(std::nullopt);
  });
  notify();
}

std::string PrintSession::partTitleAt(std::size_t index) const {
  const State& s = store_.state();
  if (index >= s.parts->size()) return {};
  const Part& part = (*s.parts)[index];
  if (part.id == s.activePartId) return model::partTitle(store_.toProject(), static_cast<int>(index));
  return model::partTitle(*part.project, static_cast<int>(index));
}

void PrintSession::removePart(std::string id) {
  const State& s = store_.state();
  const auto index = indexOfPart(*s.parts, id);
  if (!index || s.parts->size() < 2) return;
  ChoiceRequest q;
  q.title = "Remove " + partTitleAt(*index) + " from this quote?";
  q.text = "Its print, tool paths and prices go with it. This cannot be undone.";
  q.options.push_back({"Remove part", true, [this, id] {
                         const State& now = store_.state();
                         const auto at = indexOfPart(*now.parts, id);
                         if (!at || now.parts->size() < 2) return;
                         printNotices_.erase(id);
                         if (id != now.activePartId) {
                           stashActivePart();
                           PartList parts = *store_.state().parts;
                           parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(*at));
                           store_.setParts(std::move(parts), store_.state().activePartId);
                           return;
                         }
                         // The removed part is not stashed: it goes.
                         PartList parts = *now.parts;
                         parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(*at));
                         const Part next = parts[std::min(*at, parts.size() - 1)];
                         store_.setParts(std::move(parts), next.id);
                         ++loading_;
                         notify();
                         loadPart(next, [this] {
                           --loading_;
                           notify();
                         });
                       }});
  ask(std::move(q));
}

void PrintSession::nextPart() {
  store_.setBottomTab(store::BottomTab::Ops);
  const State& s = store_.state();
  const auto index = indexOfPart(*s.parts, s.activePartId);
  if (index && *index + 1 < s.parts->size()) {
    switchPart((*s.parts)[*index + 1].id);
    return;
  }
  addPart();
  if (hooks_.choosePrints) hooks_.choosePrints();
}

void PrintSession::resetParts() {
  Part part;
  part.id = model::newPartId(*store_.env().ids);
  part.project = records::makeRef(store_.toProject());
  part.bytes = bytes_;
  part.page = store_.state().page;
  store_.setParts({part}, part.id);
}

// --- the quote file ----------------------------------------------------------------

bool PrintSession::saveQuoteFile(std::function<void(bool)> done) {
  const auto fail = [&done] {
    if (done) done(false);
    return false;
  };
  // One save at a time: the one being written ends first.
  if (quoteWriting_) return fail();
  // The file carries pictures only for a quote of several parts: a quote of
  // one is saved without painting one.
  stashActivePart(store_.state().parts->size() > 1);
  const PartList& parts = *store_.state().parts;
  if (parts.empty() || (!hooks_.saveFile && !hooks_.saveFileAside)) return fail();
  const records::Project& first = *parts.front().project;
  const std::string name =
      quoteFileBaseName(parts.size(), first.quote ? first.quote->quoteNo : std::nullopt, first.pdfName) +
      ".qplan";
  // A file that would be refused when opened again is not written.
  if (const auto over = model::quoteOverBound(parts)) {
    const std::string title = over->part >= 0 ? partTitleAt(static_cast<std::size_t>(over->part)) : "";
    setError(model::tooLargeToSaveMessage(title, *over));
    return fail();
  }
  // The text is made while the name is asked for, with the pictures still
  // being painted once they are.
  std::vector<std::pair<std::size_t, PictureFuture>> painting;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto it = pictures_.find(parts[i].id);
    if (it != pictures_.end() && it->second.bytes == parts[i].bytes)
      painting.emplace_back(i, it->second.picture);
  }
  auto tooLarge = std::make_shared<std::atomic<bool>>(false);
  auto make = [parts = PartList(parts), painting, tooLarge]() mutable {
    for (auto& [i, picture] : painting) {
      if (picture.get()) parts[i].picture = picture.get();
    }
    const std::string text = model::writeProjectFile(parts);
    if (text.size() > model::kMaxQuoteFileBytes) {
      // Not written: the save fails, and says why below.
      tooLarge->store(true);
      throw std::length_error("quote file beyond its bound");
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  const store::ProjectFields saved = store_.state().snapshot();
  const std::string savedPart = store_.state().activePartId;
  // A quote whose prints take a moment to write is written beside the
  // window; a small one at once.
  std::size_t printBytes = 0;
  for (const Part& part : parts) printBytes += part.bytes ? part.bytes->size() : 0;
  if (!hooks_.saveFileAside || (hooks_.saveFile && printBytes < kQuoteWriteAsideBytes)) {
    const ui::SaveResult result = hooks_.saveFile(name, std::move(make));
    const bool ok = saveEnded(result, tooLarge->load(), saved, savedPart);
    if (done) done(ok);
    return ok;
  }
  // Written beside the window, with a note while it is.
  quoteWriting_ = name;
  notify();
  auto ended = [this, tooLarge, saved, savedPart, done](ui::SaveResult result) {
    quoteWriting_.reset();
    const bool ok = saveEnded(result, tooLarge->load(), saved, savedPart);
    if (done) done(ok);
    // A close asked for while it was written goes on now, through the
    // guard again.
    if (closeAfterWriting_) {
      closeAfterWriting_ = false;
      if (hooks_.requestClose) hooks_.requestClose();
    }
  };
  hooks_.saveFileAside(name, std::move(make), guarded(alive_, std::move(ended)));
  return true;
}

bool PrintSession::saveEnded(ui::SaveResult result, bool tooLarge, const store::ProjectFields& saved,
                             const std::string& savedPart) {
  keepPainted();
  if (result == ui::SaveResult::Failed && tooLarge) {
    setError(model::tooLargeFileToSaveMessage());
    return false;
  }
  if (result == ui::SaveResult::Failed) {
    const std::string why = hooks_.saveFailure ? ui::saveFailureText(hooks_.saveFailure()) : std::string();
    setError(std::string(kSaveError) + (why.empty() ? "" : " " + why));
    return false;
  }
  if (result != ui::SaveResult::Saved) {
    notify();
    return false;
  }
  // Work changed while the file was written is not in it: still to save.
  if (store_.state().snapshot() == saved && store_.state().activePartId == savedPart) store_.clearDirty();
  notify();
  return true;
}

void PrintSession::openQuoteFile(InFile file) {
  const std::uint64_t size = file.bytes ? file.bytes->size() : 0;
  std::string name = file.name;
  openQuoteFile(std::move(name), size, [file = std::move(file)] { return file; });
}

void PrintSession::openQuoteFile(std::string name, std::uint64_t size, std::function<InFile()> readFile) {
  error_.reset();
  std::string defaultMaterial;
  if (const auto* table = store_.env().materials; table && !table->rows()->empty()) {
    defaultMaterial = table->rows()->front().id;
  }
  // Read beside the window; a newer quote, print or part overtakes it.
  struct Reading {
    std::string refusal;
    model::QuoteRead read;
  };
  auto reading = std::make_shared<Reading>();
  auto work = [reading, readFile = std::move(readFile), defaultMaterial] {
    InFile file = readFile();
    if (!file.refusal.empty()) {
      reading->refusal = std::move(file.refusal);
      return;
    }
    reading->read = model::readQuoteText(records::textOf(file.bytes), defaultMaterial);
  };
  const std::uint64_t count = ++quoteReadings_;
  auto done = [this, reading, count, name] {
    if (count != quoteReadings_) return;
    quoteReading_.reset();
    if (!reading->refusal.empty()) {
      setError(reading->refusal);
      return;
    }
    quoteRead(name, std::move(reading->read));
  };
  if (hooks_.aside && size >= kQuoteReadAsideBytes) {
    quoteReading_ = name;
    notify();
    hooks_.aside(std::move(work), guarded(alive_, std::move(done)));
    return;
  }
  quoteReading_.reset();
  notify();
  work();
  done();
}

void PrintSession::stopQuoteReading() {
  if (!quoteReading_) return;
  letGoOfQuoteReading();
  notify();
}

void PrintSession::letGoOfQuoteReading() {
  ++quoteReadings_;
  quoteReading_.reset();
}

void PrintSession::quoteRead(const std::string& name, model::QuoteRead read) {
  if (!read.record) {
    setError(read.over ? model::tooLargeQuoteMessage(name, *read.over)
                       : "\"" + name + "\"" + std::string(model::kNotQuoteFileMessage));
    return;
  }
  auto shared = std::make_shared<const model::ProjectRecord>(std::move(*read.record));
  if (!hasQuoteWork(store_.state())) {
    openQuoteRecord(shared);
    return;
  }
  ChoiceRequest q;
  q.title = "Open this quote?";
  q.text =
      "The parts, tool paths and stock in this quote will be replaced. Save them first if you need them.";
  q.options.push_back({"Open quote", true, [this, shared] { openQuoteRecord(shared); }});
  ask(std::move(q));
}

void PrintSession::openQuoteRecord(const std::shared_ptr<const model::ProjectRecord>& record) {
  if (auto* table = store_.env().materials) {
    model::adoptProjectMaterial(*record->project, *table);
    for (const auto& p : record->package) model::adoptProjectMaterial(*p.project, *table);
  }
  PartList parts = model::partsFromProjectFile(*record, *store_.env().ids);
  if (parts.empty()) return;
  const State& s = store_.state();
  const auto& pdfName = parts.front().project->pdfName;
  const auto openNotice = printNoticeOf(s.activePartId);
  printNotices_.clear();
  if (parts.size() == 1 && !parts.front().bytes && printOpen() && pdfName && pdfName == s.pdfName) {
    // The file was saved without its print and that very print is open.
    overtakeOpens();
    Part part = parts.front();
    if (openNotice) printNotices_[part.id] = *openNotice;
    store_.loadProject(*part.project, true);
    part.bytes = bytes_;
    store_.setParts({part}, part.id);
    store_.clearDirty();
    ++replacements_;
    notify();
    return;
  }
  const Part first = parts.front();
  store_.setParts(std::move(parts), first.id);
  ++replacements_;
  ++loading_;
  notify();
  loadPart(first, [this] {
    store_.clearDirty();
    --loading_;
    notify();
  });
}

void PrintSession::newQuoteFlow() {
  auto start = [this] {
    // What went wrong with the old quote's print is no more.
    error_.reset();
    clearPrint();
    printNotices_.clear();
    store_.batch([&] {
      store_.newQuote();
      store_.setNotice(std::nullopt);
    });
    resetParts();
    store_.clearDirty();
    ++replacements_;
    notify();
  };
  if (!hasQuoteWork(store_.state())) {
    start();
    return;
  }
  ChoiceRequest q;
  q.title = "Start a new quote?";
  q.text = "Every part in this quote will be cleared. Save them first if you need them.";
  q.options.push_back({"Start new quote", true, start});
  ask(std::move(q));
}

void PrintSession::closeConfirmed() {
  closingConfirmed_ = true;
  if (hooks_.requestClose) hooks_.requestClose();
}

bool PrintSession::allowClose() {
  // The quote being written is written whole first: the window closes
  // once it is, as the guard then finds.
  if (quoteWriting_) {
    closeAfterWriting_ = true;
    return false;
  }
  if (!shouldRefuseClose(store_.isDirty(), hasQuoteWork(store_.state()), closingConfirmed_)) return true;
  ChoiceRequest q;
  q.title = "Save this quote before closing?";
  q.text = "This quote has changes that have not been saved. If you close without saving, they are lost.";
  q.options.push_back({"Close without saving", false, [this] { closeConfirmed(); }});
  q.options.push_back({"Save and close", true, [this] {
                         saveQuoteFile([this](bool saved) {
                           if (saved) closeConfirmed();
                         });
                       }});
  ask(std::move(q));
  return false;
}

}  // namespace quorrel::frame
