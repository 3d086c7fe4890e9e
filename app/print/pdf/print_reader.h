#pragma once
// The print reader of the interface: one worker thread owns the PDF engine
// and every open document, and each page is drawn on a thread of its own.
// Requests return a ticket at once; the answer comes back on the interface
// thread by signal with that ticket. A newer render of a document overtakes
// the older ones, and closing a document gives up its renders: they are
// stopped where the engine can stop them, never waited for, and never
// answer. So is a render past its budget, which answers that the page
// failed. A picture is made a PDF on a thread of its own too, so no open
// waits for it, and one let go stops where it can and never answers.
// Destroying the reader does not wait for a drawing or a picture either.

#include <QImage>
#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/print/pdf/pdf_reader.h"
#include "app/print/pdf/picture_pdf.h"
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

// How a picture is made a PDF: pictureToPdf's arguments and result, the
// bytes, name and media type as given and the stop flag of the job.
using PictureMaker = std::function<PictureToPdfResult(
    const Blob& bytes, const std::string& name, const std::string& mediaType,
    const std::function<void(int)>& onPixels, const std::atomic<bool>& stop)>;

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
  // Lets go of a picture being made: it stops where it can and never answers.
  void dropPicture(quint64 ticket);
  // How the pictures asked for from now on are made (pictureToPdf unless told).
  void setPictureMaker(PictureMaker maker);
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
  // The picture has more pixels than a print may: why, for the user.
  void pictureRefused(quint64 ticket, const QString& message);

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace quorrel::print

Q_DECLARE_METATYPE(quorrel::print::PageRenderRef)
Q_DECLARE_METATYPE(quorrel::print::Blob)
