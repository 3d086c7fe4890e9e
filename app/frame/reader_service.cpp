/*
 * Matches the reader's answers to the callbacks that wait for them. Each request stores its
 * callback under the ticket the reader returned, in a map for its kind. The answering signal takes
 * the entry out and calls it with a result, or with nullopt on failure. An answer whose ticket is
 * gone from its map is ignored, which is how overtaken renders and dropped pictures stay silent.
 */
#include "app/frame/reader_service.h"

namespace quorrel::frame {

namespace {

// Removes the entry before the caller runs its callback, so a callback runs at most once and may
// start requests that change the same map. An unknown ticket gives an empty entry, whose callback
// tests false.
template <class Map>
auto take(Map& map, quint64 ticket) {
  typename Map::mapped_type out{};
  const auto it = map.find(ticket);
  if (it == map.end()) return out;
  out = std::move(it->second);
  map.erase(it);
  return out;
}

}  // namespace

ReaderPrintService::ReaderPrintService(print::PrintReader& reader, QObject* parent)
    : QObject(parent), reader_(reader) {
  using print::PrintReader;
  connect(&reader_, &PrintReader::pdfOpened, this, [this](quint64 ticket, int document, int pageCount) {
    if (auto done = take(opens_, ticket)) done(Opened{document, pageCount});
  });
  connect(&reader_, &PrintReader::pdfFailed, this, [this](quint64 ticket, const QString&) {
    if (auto done = take(opens_, ticket)) done(std::nullopt);
  });
  connect(&reader_, &PrintReader::pageRendered, this, [this](quint64 ticket, int, print::PageRenderRef page) {
    auto pending = take(renders_, ticket);
    if (!pending.done) return;
    std::shared_ptr<const print::PrintFacts> facts;
    // The facts are copied into a pointer of their own, so they can outlive the page; they stay
    // null when the page has none.
    if (page && page->facts) facts = std::make_shared<const print::PrintFacts>(*page->facts);
    pending.done(Rendered{page, facts});
  });
  connect(&reader_, &PrintReader::pageFailed, this, [this](quint64 ticket, int, int, const QString&) {
    auto pending = take(renders_, ticket);
    if (pending.done) pending.done(std::nullopt);
  });
  connect(&reader_, &PrintReader::picturePixels, this, [this](quint64 ticket, int pixels) {
    // Looks the entry up without taking it, as the conversion has yet to answer; pictureConverted
    // passes the count on, or 0 if none came.
    if (const auto it = pictures_.find(ticket); it != pictures_.end()) it->second.pixels = pixels;
  });
  connect(&reader_, &PrintReader::pictureConverted, this,
          [this](quint64 ticket, print::Blob pdf, const QString& notice) {
            auto pending = take(pictures_, ticket);
            if (pending.done) pending.done(Picture{std::move(pdf), pending.pixels, notice.toStdString()});
          });
  connect(&reader_, &PrintReader::pictureFailed, this, [this](quint64 ticket, const QString&) {
    auto pending = take(pictures_, ticket);
    if (pending.done) pending.done(std::nullopt);
  });
  connect(&reader_, &PrintReader::pictureRefused, this, [this](quint64 ticket, const QString& message) {
    auto pending = take(pictures_, ticket);
    // A refusal answers with a null pdf and the message, which sets it apart from a failure's
    // nullopt.
    if (pending.done) pending.done(Picture{nullptr, 0, {}, message.toStdString()});
  });
}

void ReaderPrintService::pictureToPdf(Blob bytes, const std::string& name, const std::string& mediaType,
                                      std::function<void(std::optional<Picture>)> done) {
  const quint64 ticket =
      reader_.pictureToPdf(std::move(bytes), QString::fromStdString(name), QString::fromStdString(mediaType));
  pictures_[ticket] = {0, std::move(done)};
}

void ReaderPrintService::openPdf(Blob bytes, std::function<void(std::optional<Opened>)> done) {
  opens_[reader_.openPdf(std::move(bytes))] = std::move(done);
}

void ReaderPrintService::renderPage(int document, int page,
                                    std::function<void(std::optional<Rendered>)> done) {
  // The reader drops the earlier renders of this document; so do we.
  std::erase_if(renders_, [document](const auto& r) { return r.second.document == document; });
  renders_[reader_.renderPage(document, page)] = {document, std::move(done)};
}

void ReaderPrintService::dropPictures() {
  // The reader is told first, since the tickets are known only from this map; the callbacks are
  // then dropped uncalled.
  for (const auto& [ticket, pending] : pictures_) reader_.dropPicture(ticket);
  pictures_.clear();
}

void ReaderPrintService::closeDocument(int document) {
  // Pending renders of this document are forgotten uncalled, so a late answer finds no entry.
  std::erase_if(renders_, [document](const auto& r) { return r.second.document == document; });
  reader_.closeDocument(document);
}

}  // namespace quorrel::frame
