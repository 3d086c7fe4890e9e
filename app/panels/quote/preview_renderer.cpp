/*
 * Turns the print reader's ticketed signals into one answer per preview job. start opens the PDF
 * and files the job under the open ticket; once the document is open, one render per page is asked
 * for, and the last page to come back lets finish close the document and hand over the images.
 * Tickets that belong to no job here are ignored.
 */
#include "app/panels/quote/preview_renderer.h"

#include "app/print/pdf/print_reader.h"

namespace quorrel::panels::quote {

ReaderPreviewRenderer::ReaderPreviewRenderer(print::PrintReader& reader, QObject* parent)
    : QObject(parent), reader_(reader) {
  connect(&reader_, &print::PrintReader::pdfOpened, this,
          [this](quint64 ticket, int document, int pageCount) {
            // The job was cancelled while the document was still opening, so its entry is gone and
            // the document has to be closed here.
            if (dropped_.erase(ticket)) {
              reader_.closeDocument(document);
              return;
            }
            auto it = jobs_.find(ticket);
            if (it == jobs_.end()) return;
            Job& job = it->second;
            job.document = document;
            job.pageCount = pageCount;
            if (pageCount <= 0) {
              finish(ticket, {{}, QStringLiteral("The PDF has no pages.")});
              return;
            }
            // Pages count from 1. Three pages leave three tickets in renders, and the job is done
            // when the last one is erased.
            for (int page = 1; page <= pageCount; ++page) {
              job.renders[reader_.renderPage(document, page, false, false)] = page;
            }
          });
  connect(&reader_, &print::PrintReader::pdfFailed, this, [this](quint64 ticket, const QString& error) {
    dropped_.erase(ticket);
    if (jobs_.count(ticket)) finish(ticket, {{}, error});
  });
  connect(&reader_, &print::PrintReader::pageRendered, this,
          [this](quint64 ticket, int, const print::PageRenderRef& page) {
            const quint64 id = jobOfRender(ticket);
            if (!id) return;
            Job& job = jobs_.at(id);
            // A missing page is kept as a null image, so the number of pages still matches the
            // document.
            job.pages[job.renders.at(ticket)] = page ? page->canvas : QImage();
            job.renders.erase(ticket);
            if (!job.renders.empty()) return;
            PreviewPages result;
            // The map is sorted by page number, so the order holds even if the renders come back
            // in another one.
            for (auto& [n, image] : job.pages) result.pages.push_back(std::move(image));
            finish(id, std::move(result));
          });
  connect(&reader_, &print::PrintReader::pageFailed, this,
          [this](quint64 ticket, int, int, const QString& error) {
            if (const quint64 id = jobOfRender(ticket)) finish(id, {{}, error});
          });
}

quint64 ReaderPreviewRenderer::start(print::Blob bytes, Done done) {
  const quint64 ticket = reader_.openPdf(bytes);
  Job& job = jobs_[ticket];
  job.bytes = std::move(bytes);
  job.done = std::move(done);
  return ticket;
}

void ReaderPreviewRenderer::cancel(quint64 job) {
  auto it = jobs_.find(job);
  if (it == jobs_.end()) return;
  // An open document can be closed now; one still opening has no number yet, so its ticket is
  // noted for pdfOpened or pdfFailed to clear.
  if (it->second.document >= 0) {
    reader_.closeDocument(it->second.document);
  } else {
    dropped_.insert(job);
  }
  jobs_.erase(it);
}

void ReaderPreviewRenderer::finish(quint64 id, PreviewPages result) {
  auto it = jobs_.find(id);
  if (it == jobs_.end()) return;
  // The callback is moved out and the job erased before the call, so the callback may start or
  // cancel jobs without meeting this entry.
  Done done = std::move(it->second.done);
  if (it->second.document >= 0) reader_.closeDocument(it->second.document);
  jobs_.erase(it);
  if (done) done(std::move(result));
}

// 0 means that no job waits for this ticket, which relies on open tickets not being 0.
quint64 ReaderPreviewRenderer::jobOfRender(quint64 ticket) const {
  for (const auto& [id, job] : jobs_) {
    if (job.renders.count(ticket)) return id;
  }
  return 0;
}

}  // namespace quorrel::panels::quote
