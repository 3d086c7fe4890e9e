#pragma once
// A print service whose answers the test gives, and small file helpers.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/print_session.h"
#include "app/print/pdf/print_reader.h"

namespace quorrel::frame::testing {

using records::Blob;

inline Blob bytesOf(const std::string& text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

inline InFile pdf(const std::string& name, const std::string& content = "") {
  return {name, "application/pdf", bytesOf(content.empty() ? "%PDF " + name : content)};
}

// A quote file of one part, `project` on a print of these bytes padded to
// the size of a file read beside the window.
inline InFile bigQuote(const std::string& name, records::Project project, const std::string& print) {
  project.pdfName = print;
  records::Part part;
  part.id = "big";
  part.project = records::makeRef(std::move(project));
  std::string bytes = "%PDF " + print + " ";
  bytes.resize(kQuoteReadAsideBytes, 'x');
  part.bytes = bytesOf(bytes);
  return {name, "", bytesOf(model::writeProjectFile({part}))};
}

inline constexpr const char* kTiffCutNotice = "Only the first 10,000 pages of this TIFF were opened.";
inline constexpr const char* kPixelsRefusal = "It has more pixels than a print may.";

// A print service whose answers the test gives. A PDF whose bytes start
// "bad" fails to open; pages are numbered by their order of opening.
class FakeService : public PrintService {
 public:
  struct Render {
    int document;
    int page;
    std::function<void(std::optional<Rendered>)> done;
  };
  void pictureToPdf(Blob bytes, const std::string&, const std::string&,
                    std::function<void(std::optional<Picture>)> done) override {
    const std::string text(bytes->begin(), bytes->end());
    if (text.starts_with("bad")) return done(std::nullopt);
    // One "... past its budget" is refused for its pixels; one held waits
    // for finishPicture.
    if (text.ends_with("past its budget")) return done(Picture{nullptr, 0, {}, kPixelsRefusal});
    if (text.starts_with("held")) {
      held.push_back([this, done = std::move(done), text] {
        done(Picture{bytesOf("%PDF from " + text), 4000, std::string()});
      });
      return;
    }
    // A picture named "... long" is a TIFF whose pages were cut.
    done(Picture{bytesOf("%PDF from " + text), text.starts_with("small") ? 1200 : 4000,
                 text.ends_with("long") ? std::string(kTiffCutNotice) : std::string()});
  }
  void openPdf(Blob bytes, std::function<void(std::optional<Opened>)> done) override {
    opens.push_back({bytes, std::move(done)});
  }
  void renderPage(int document, int page, std::function<void(std::optional<Rendered>)> done) override {
    renders.push_back({document, page, std::move(done)});
  }
  void closeDocument(int document) override { closed.push_back(document); }
  void dropPictures() override { ++pictureDrops; }

  // Answers the oldest open; pages: the count, or a failure for "bad" bytes.
  void finishOpen(int pages = 0) {
    if (pages == 0) pages = pageCount;
    ASSERT_FALSE(opens.empty());
    auto [bytes, done] = std::move(opens.front());
    opens.pop_front();
    if (std::string(bytes->begin(), bytes->end()).starts_with("bad")) return done(std::nullopt);
    done(Opened{++lastDoc, pages});
  }
  void finishRender(bool ok = true) {
    ASSERT_FALSE(renders.empty());
    Render r = std::move(renders.front());
    renders.pop_front();
    if (!ok) return r.done(std::nullopt);
    auto page = std::make_shared<print::PageRender>();
    page->page = r.page;
    r.done(Rendered{page, std::make_shared<print::PrintFacts>()});
  }
  // Answers the oldest held picture.
  void finishPicture() {
    ASSERT_FALSE(held.empty());
    auto answer = std::move(held.front());
    held.pop_front();
    answer();
  }
  // Opens and renders until nothing waits.
  void settle() {
    while (!opens.empty() || !renders.empty()) {
      if (!opens.empty()) {
        finishOpen();
      } else {
        finishRender();
      }
    }
  }

  std::deque<std::pair<Blob, std::function<void(std::optional<Opened>)>>> opens;
  std::deque<Render> renders;
  std::deque<std::function<void()>> held;
  std::vector<int> closed;
  int pictureDrops = 0;
  int lastDoc = 0;
  int pageCount = 2;
};

}  // namespace quorrel::frame::testing
