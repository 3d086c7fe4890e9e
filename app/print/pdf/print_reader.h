#pragma once
// The print reader of the interface: one worker thread owns the PDF engine
// and every open document, and each page is drawn on a thread of its own.
// Requests return a ticket at once; the answer comes back on the interface
// thread by signal with that ticket. A newer render of a document overtakes
// the older ones, and closing a document gives up its renders: they are
// stopped where the engine can stop them, never waited for, and never
// answer. So is a render past its budget, which answers that the page
// failed. Destroying the reader does not wait for a drawing either.

#include <QImage>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/print/pdf/pdf_reader.h"
#include "app/print/print_facts.h"

namespace quorrel::print {

// A rendered page as the interface shows it.
struct PageRender {
  int page = 0;
  QImage canvas;  // RGB32 over white; pixels per page unit = canvas.width() / width
  double width = 0;
  double height = 0;
  std::vector<TextItem> text;
  std::vector<PrintLine> lines;
  std::optional<PrintFacts> facts;  // when asked for, read on the worker
};
using PageRenderRef = std::shared_ptr<const PageRender>;

// The Qt image of a bitmap, sharing its pixels (no copy).
QImage toImage(Bitmap&& bitmap);

// What reading and drawing one page may take: past its time or its memory
// of the PDF engine, the render is given up and answers that the page
// failed. A shop's largest prints draw in a few seconds within a few hundred
// megabytes; a page past this is broken or hostile, and holds nobody up.
struct DrawBudget {
  std::chrono::milliseconds time{15000};
  std::size_t memory = std::size_t{1} << 30;
};

class PrintReader : public QObject {
  Q_OBJECT

 public:
  explicit PrintReader(QObject* parent = nullptr);
  ~PrintReader() override;

  // Opens a PDF from the bytes (kept as they are, never copied or changed).
  quint64 openPdf(Blob bytes);
  // Renders a 1-based page. With overtake, every earlier render of the
  // document that has not answered yet is dropped; without it (a preview
  // drawing every page) renders queue up.
  quint64 renderPage(int document, int pageNumber, bool withFacts = true, bool overtake = true);
  // Makes a PDF from a picture print.
  quint64 pictureToPdf(Blob bytes, const QString& fileName, const QString& mediaType);
  // Forgets a document; its pending renders never answer.
  void closeDocument(int document);
  // The budget of the renders that start from now on.
  void setDrawBudget(DrawBudget budget);
  // Called on each drawing's own thread as it starts, before the page is
  // drawn, for the renders that start from now on: a test holds a drawing
  // there to see what goes on while one is under way.
  void setDrawStartHook(std::function<void()> hook);

 signals:
  void pdfOpened(quint64 ticket, int document, int pageCount);
  void pdfFailed(quint64 ticket, const QString& error);
  void pageRendered(quint64 ticket, int document, quorrel::print::PageRenderRef page);
  void pageFailed(quint64 ticket, int document, int pageNumber, const QString& error);
  // The long side of the picture's first page, before its PDF is made.
  void picturePixels(quint64 ticket, int pixels);
  // The PDF of the picture, and a notice for the user (empty when none).
  void pictureConverted(quint64 ticket, quorrel::print::Blob pdf, const QString& notice);
  void pictureFailed(quint64 ticket, const QString& error);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace quorrel::print

Q_DECLARE_METATYPE(quorrel::print::PageRenderRef)
Q_DECLARE_METATYPE(quorrel::print::Blob)
