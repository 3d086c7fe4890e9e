#pragma once
// PrintSession: the frame's state that belongs to no project (the open
// document, its bytes, the rendered page, the error, the pending question,
// busy) and the flows around it: opening prints, rendering the current page,
// the part tabs, the quote file, a new quote and the close guard.
//
// It works over the store and a PrintService and holds no Qt, so every flow
// is tested with a fake service whose completions the test triggers.
//
// For later views (the print canvas above all), the session is the print's
// state: `rendered()` is the page as last rendered (kept until a newer render
// of the current document and page succeeds, also while another part's print
// opens; null once the print is closed), `renderIsCurrent()` whether it is
// the page of the open document and the store's page, `busy()`
// is true while a print opens, a part loads or a page renders, and the
// listeners are told after each change of any of these. The page number
// itself is the store's `page`.

#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/model/quote_file.h"
#include "app/store/store.h"
#include "app/ui/host_bridge.h"

namespace quorrel::print {
struct PageRender;
struct PrintFacts;
}  // namespace quorrel::print

namespace quorrel::frame {

using records::Blob;

// A file the user chose or dropped, read whole.
struct InFile {
  std::string name;
  std::string mediaType;
  Blob bytes;
  // Why it was refused before it was read (not a plain file, or larger
  // than a file of its kind may be): the message shown in place of opening
  // it. Empty for a file read.
  std::string refusal = {};
};

// A file chosen, to be read when its turn comes (on any thread).
struct FileToRead {
  std::uint64_t size = 0;
  std::function<InFile()> read;
};

struct ChoiceOption {
  std::string label;
  bool primary = false;
  std::function<void()> run;
};

// A question of the root view; the dialog shows "Cancel" before the options.
struct ChoiceRequest {
  std::string title;
  std::string text;
  std::vector<ChoiceOption> options;
};

// Print reading as the frame uses it. Every call answers exactly once, later,
// on the interface thread (a render may never answer when a newer render of
// the same document overtakes it).
class PrintService {
 public:
  struct Picture {
    Blob pdf;            // null when the picture was refused
    int pixels = 0;      // the picture's longer side
    std::string notice;  // what the reader has to tell of the picture, if anything
    // Why a picture with more pixels than a print may have is not opened,
    // as the user reads it after the file's name.
    std::string refusal = {};
  };
  struct Opened {
    int document = 0;
    int pageCount = 0;
  };
  // Why a page gave no drawing, when it is known: it ran past the time or
  // the memory a print may take to draw.
  enum class PastBudget { No, Time, Memory };
  struct Rendered {
    std::shared_ptr<const print::PageRender> page;
    std::shared_ptr<const print::PrintFacts> facts;
    PastBudget past = PastBudget::No;  // with no page
  };

  virtual ~PrintService() = default;
  virtual void pictureToPdf(Blob bytes, const std::string& name, const std::string& mediaType,
                            std::function<void(std::optional<Picture>)> done) = 0;
  // The bytes are only read, never changed, so the kept print stays intact.
  virtual void openPdf(Blob bytes, std::function<void(std::optional<Opened>)> done) = 0;
  virtual void renderPage(int document, int page, std::function<void(std::optional<Rendered>)> done) = 0;
  virtual void closeDocument(int document) = 0;
  // Lets go of every picture being made: each stops where it can and never
  // answers.
  virtual void dropPictures() = 0;
};

// A picture of the print being painted off the window's thread: nothing
// when there was no page in sight, or its painting failed.
using PictureFuture = std::shared_future<std::optional<records::PrintImage>>;

// What the session needs from its surroundings.
struct SessionHooks {
  // Takes the picture of the print as the canvas shows it now, for a part's
  // record, and paints it off the window's thread; `painted` is called on
  // the interface thread once it is painted (never once the window is gone).
  std::function<PictureFuture(std::function<void()> painted)> capture;
  // Presses the print chooser (after "Next part" adds a part).
  std::function<void()> choosePrints;
  // Runs `work` off the window's thread, then `done` on it. Without it, a
  // quote file is read on the window's thread.
  std::function<void(std::function<void()> work, std::function<void()> done)> aside;
  // Saves a file whose bytes `make` makes, on any thread, while the name is
  // asked for: "saved", "declined" or "failed".
  std::function<ui::SaveResult(const std::string& name, std::function<std::vector<std::uint8_t>()> make)>
      saveFile;
  // The same, written beside the window: `done` hears how it ended. When
  // given, a quote is saved through it.
  std::function<void(const std::string& name, std::function<std::vector<std::uint8_t>()> make,
                     std::function<void(ui::SaveResult)> done)>
      saveFileAside;
  // Asks the window to close again (it goes through the close guard).
  std::function<void()> requestClose;
  // Why and where the last failed save failed.
  std::function<ui::SaveFailure()> saveFailure;
  // Ends the edit of the box being typed in, as Enter does, before the
  // quote is taken (a save, the close guard's save, a part switch).
  std::function<void()> endEdit;
};

class PrintSession {
 public:
  PrintSession(store::ProjectStore& store, PrintService& service, SessionHooks hooks = {});
  ~PrintSession();
  PrintSession(const PrintSession&) = delete;
  PrintSession& operator=(const PrintSession&) = delete;

  // --- state ---------------------------------------------------------------
  bool printOpen() const { return document_.has_value(); }
  // A print is open, or a part's print or a print chosen is being read or
  // opened: the place of the drawing belongs to it, not to the invitation
  // to open one.
  bool printShowing() const {
    return document_.has_value() || loading_ > 0 || opening_ > 0 || printsReading_ > 0;
  }
  const Blob& printBytes() const { return bytes_; }
  const std::shared_ptr<const print::PageRender>& rendered() const { return rendered_; }
  // The rendered page belongs to the open document and the store's page.
  bool renderIsCurrent() const;
  const std::optional<std::string>& error() const { return error_; }
  const std::optional<ChoiceRequest>& question() const { return question_; }
  bool busy() const {
    return opening_ > 0 || loading_ > 0 || rendering_ || quoteReading_ || printsReading_ > 0;
  }
  // The name of the quote file being read beside the window, while one is.
  const std::optional<std::string>& quoteReading() const { return quoteReading_; }
  // The name of the quote file being written beside the window, while one is.
  const std::optional<std::string>& quoteWriting() const { return quoteWriting_; }
  // How many times the quote was replaced: New, a quote opened, a print
  // opened over cleared work.
  std::uint64_t replacements() const { return replacements_; }

  std::size_t subscribe(std::function<void()> listener);
  void unsubscribe(std::size_t token);

  void setError(std::optional<std::string> text);
  void dismissError() { setError(std::nullopt); }
  // Closes the question and runs option `index` (after "Cancel", from 0).
  void answer(std::size_t index);
  void cancelQuestion();

  // --- prints ----------------------------------------------------------------
  void openDroppedFiles(std::vector<InFile> files);
  void openPrintFiles(std::vector<InFile> files);
  // The prints chosen (`dropped` on the window), read first: beside the
  // window when they come to kPrintReadAsideBytes or more. Another open, a
  // part load or a new quote meanwhile lets them go.
  void openPrintFilesAt(std::vector<FileToRead> files, bool dropped);
  void openPrintFile(InFile file);
  // Reads the print and draws its first page; only then does it replace
  // the open print. `done` tells whether it did; an open overtaken by
  // another open, a part load or a new quote ends without a word.
  void openPrint(InFile file, bool keepWork, std::function<void(bool)> done = {});
  void clearPrint();
  // Writes the active part's state into its record; with `picture`, the
  // page in sight is painted for it and joins it once painted (until then it
  // keeps the picture it had).
  void stashActivePart(bool picture = true);

  // --- parts -----------------------------------------------------------------
  void switchPart(std::string id, std::function<void()> done = {});
  void addPart();
  void removePart(std::string id);
  void nextPart();
  void resetParts();
  void movePart(const std::string& id, int step) { store_.movePart(id, step); }
  // The tab title of the part at `index`: the live project for the active part.
  std::string partTitleAt(std::size_t index) const;

  // --- the quote file --------------------------------------------------------
  // Saves the quote; `done` hears whether it was saved. Written beside the
  // window, it answers true once the writing has begun, and `done` later.
  bool saveQuoteFile(std::function<void(bool)> done = {});
  void openQuoteFile(InFile file);
  // The quote file of this name and size that `readFile` reads (on any
  // thread). One of kQuoteReadAsideBytes or more is read and parsed beside
  // the window (`aside`); the quote in the window stays as it is until then.
  void openQuoteFile(std::string name, std::uint64_t size, std::function<InFile()> readFile);
  // Lets go of the quote file being read: the open quote stays as it is.
  void stopQuoteReading();
  void newQuoteFlow();
  // The close guard: true lets the window close; false refuses and asks.
  bool allowClose();
  bool closingConfirmed() const { return closingConfirmed_; }

 private:
  struct ReadyPrint;
  // Opens the print and draws its first page; on failure sets the error and
  // gives null; overtaken, it gives nothing.
  void readPrint(InFile file, std::function<void(std::shared_ptr<ReadyPrint>)> done);
  void showPrint(ReadyPrint& ready, bool keepWork);
  void loadPart(const records::Part& part, std::function<void()> done);
  // Counts another open, part load or closing of the print, which overtakes
  // every open under way.
  void overtakeOpens();
  // Puts the pictures painted by now into their parts.
  void keepPainted();
  // What the reader told of the part's print (a picture of little detail).
  std::optional<std::string> printNoticeOf(const std::string& partId) const;
  void adoptDocument(int document, Blob bytes);
  void dropDocument();
  void maybeRender();
  // Runs `fn` once no render is under way (now, when none is).
  void whenRendered(std::function<void()> fn);
  void flushAfterRender();
  void ask(ChoiceRequest request);
  void notify();
  void quoteRead(const std::string& name, model::QuoteRead read);
  void letGoOfQuoteReading();
  void openQuoteRecord(const std::shared_ptr<const model::ProjectRecord>& record);
  void closeConfirmed();
  // Tells the save's end: its error, or the quote saved (still dirty when
  // it changed while it was written).
  bool saveEnded(ui::SaveResult result, bool tooLarge, const store::ProjectFields& saved,
                 const std::string& savedPart);

  store::ProjectStore& store_;
  PrintService& service_;
  SessionHooks hooks_;
  std::size_t storeToken_ = 0;

  std::optional<int> document_;
  Blob bytes_;
  std::shared_ptr<const print::PageRender> rendered_;
  std::optional<std::pair<int, int>> renderedFor_;   // document and page
  std::optional<std::pair<int, int>> requestedFor_;  // the render asked for last
  std::uint64_t renderGeneration_ = 0;
  bool rendering_ = false;
  std::vector<std::function<void()>> afterRender_;
  int opening_ = 0;
  int loading_ = 0;
  int printsReading_ = 0;
  std::uint64_t replacements_ = 0;
  // Counts the opens, part loads and closings of the print: a completion
  // that sees another number was overtaken.
  std::uint64_t printEpoch_ = 0;
  // The open under way (false once over), and the document whose first page
  // it draws.
  std::shared_ptr<bool> openUnderWay_;
  std::optional<int> trying_;
  // Each part's print notice, by part id.
  std::map<std::string, std::string> printNotices_;
  // The pictures being painted, by part id, with the print they show.
  struct PendingPicture {
    Blob bytes;
    PictureFuture picture;
  };
  std::map<std::string, PendingPicture> pictures_;

  // The quote file being read, and the count of the readings begun or let
  // go: a reading that sees another count was overtaken.
  std::optional<std::string> quoteReading_;
  std::uint64_t quoteReadings_ = 0;
  // The quote file being written, and whether the window waits to close
  // until it is.
  std::optional<std::string> quoteWriting_;
  bool closeAfterWriting_ = false;

  std::optional<std::string> error_;
  std::optional<ChoiceRequest> question_;
  bool closingConfirmed_ = false;

  std::vector<std::pair<std::size_t, std::function<void()>>> listeners_;
  std::size_t nextToken_ = 1;
  // Completions that outlive the session see this go false.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The error texts of the flows.
std::string pictureOpenError(const std::string& fileName);
// A picture past the pixel budget: the file's name and why.
std::string pictureTooLargeError(const std::string& fileName, const std::string& why);
std::string pdfOpenError(const std::string& fileName);
std::string pageDrawError(int page);
// The same for a PDF whose first page, or a page, ran past its drawing budget.
std::string pdfPastBudgetError(const std::string& fileName, PrintService::PastBudget past);
std::string pagePastBudgetError(int page, PrintService::PastBudget past);
inline constexpr const char* kPartPrintError =
    "This part's print could not be opened. Open the print file to see the drawing.";
inline constexpr const char* kSaveError = "The quote could not be saved.";
// A quote file this large or larger is read beside the window: it takes
// longer than a moment.
inline constexpr std::size_t kQuoteReadAsideBytes = std::size_t{4} << 20;
// Prints chosen that come to this many bytes or more are read beside the
// window.
inline constexpr std::size_t kPrintReadAsideBytes = kQuoteReadAsideBytes;
// A quote whose prints take this many bytes or more is written beside the
// window, as it takes longer than a moment to make and write.
inline constexpr std::size_t kQuoteWriteAsideBytes = kQuoteReadAsideBytes;
inline constexpr const char* kLowDetailNotice =
    "This picture has little detail, so small holes and thin lines are hard to hit. For the best results, "
    "save the print from your CAD program as a PDF.";

}  // namespace quorrel::frame
