#include "app/print/pdf/print_reader.h"

#include <QMetaObject>
#include <QPointer>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "app/print/pdf/picture_pdf.h"

namespace quorrel::print {

namespace {

void freePixels(void* info) { delete static_cast<std::shared_ptr<std::uint8_t[]>*>(info); }

}  // namespace

QImage toImage(Bitmap&& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 || !bitmap.pixels) return {};
  auto* pixels = new std::shared_ptr<std::uint8_t[]>(std::move(bitmap.pixels));
  return QImage(pixels->get(), bitmap.width, bitmap.height, static_cast<qsizetype>(bitmap.stride),
                QImage::Format_RGB888, freePixels, pixels);
}

struct PrintReader::Worker {
  enum class Kind { Open, Render, Picture, Close };
  struct Job {
    Kind kind = Kind::Open;
    quint64 ticket = 0;
    Blob bytes;
    int document = 0;
    int page = 0;
    bool facts = false;
    QString name;
    QString type;
  };

  PrintReader* owner;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  bool stopping = false;
  quint64 nextTicket = 1;
  // The ticket of the render running now, and how to stop it.
  quint64 runningTicket = 0;
  int runningDocument = 0;
  RenderAbort* runningAbort = nullptr;
  // Tickets whose answers must not be given (overtaken or closed).
  std::map<int, quint64> overtakenBefore;  // document -> renders with smaller tickets are dropped
  std::thread thread;

  explicit Worker(PrintReader* o) : owner(o) {
    thread = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
      jobs.clear();
      if (runningAbort) runningAbort->abort();
    }
    wake.notify_all();
    thread.join();
  }

  quint64 post(Job job) {
    std::lock_guard lock(mutex);
    job.ticket = nextTicket++;
    const quint64 ticket = job.ticket;
    jobs.push_back(std::move(job));
    wake.notify_all();
    return ticket;
  }

  // Drops the renders of a document older than `ticket`, queued or running.
  void overtake(int document, quint64 ticket) {
    std::lock_guard lock(mutex);
    overtakenBefore[document] = ticket;
    std::erase_if(jobs, [&](const Job& j) {
      return j.kind == Kind::Render && j.document == document && j.ticket < ticket;
    });
    if (runningAbort && runningDocument == document && runningTicket < ticket) runningAbort->abort();
  }

  bool isOvertaken(int document, quint64 ticket) {
    std::lock_guard lock(mutex);
    auto it = overtakenBefore.find(document);
    return it != overtakenBefore.end() && ticket < it->second;
  }

  // Runs f on the interface thread, unless the reader is gone by then.
  template <typename F>
  void answer(F f) {
    QMetaObject::invokeMethod(owner, std::move(f), Qt::QueuedConnection);
  }

  void run() {
    PdfEngine engine;
    std::map<int, std::unique_ptr<PdfDocument>> documents;
    int nextDocument = 1;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || !jobs.empty(); });
        if (stopping) break;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      PrintReader* o = owner;
      const quint64 ticket = job.ticket;
      switch (job.kind) {
        case Kind::Open: {
          OpenResult r = engine.open(job.bytes);
          if (!r.document) {
            answer([o, ticket, e = QString::fromStdString(r.error)] { emit o->pdfFailed(ticket, e); });
            break;
          }
          const int id = nextDocument++;
          const int pages = r.document->pageCount();
          documents[id] = std::move(r.document);
          answer([o, ticket, id, pages] { emit o->pdfOpened(ticket, id, pages); });
          break;
        }
        case Kind::Render: {
          auto doc = documents.find(job.document);
          if (doc == documents.end()) {
            answer([o, ticket, d = job.document, p = job.page] {
              emit o->pageFailed(ticket, d, p, QStringLiteral("The document is not open."));
            });
            break;
          }
          RenderAbort abort;
          {
            std::lock_guard lock(mutex);
            runningTicket = ticket;
            runningDocument = job.document;
            runningAbort = &abort;
            if (auto it = overtakenBefore.find(job.document);
                it != overtakenBefore.end() && ticket < it->second) {
              abort.abort();
            }
          }
          RenderResult r = engine.render(*doc->second, job.page, &abort);
          {
            std::lock_guard lock(mutex);
            runningAbort = nullptr;
            runningTicket = 0;
          }
          if (r.aborted || isOvertaken(job.document, ticket)) break;
          if (!r.ok) {
            answer([this, o, ticket, d = job.document, p = job.page, e = QString::fromStdString(r.error)] {
              if (!isOvertaken(d, ticket)) emit o->pageFailed(ticket, d, p, e);
            });
            break;
          }
          auto page = std::make_shared<PageRender>();
          page->page = job.page;
          page->width = r.page.width;
          page->height = r.page.height;
          if (job.facts) page->facts = readPrintFacts(job.page, r.page.text, r.page.lines);
          page->canvas = toImage(std::move(r.page.canvas));
          page->text = std::move(r.page.text);
          page->lines = std::move(r.page.lines);
          // Checked again on the interface thread: a render asked for after
          // this one finished still overtakes it.
          answer([this, o, ticket, d = job.document, p = PageRenderRef(std::move(page))] {
            if (!isOvertaken(d, ticket)) emit o->pageRendered(ticket, d, p);
          });
          break;
        }
        case Kind::Picture: {
          auto r = quorrel::print::pictureToPdf(
              job.bytes, job.name.toStdString(), job.type.toStdString(),
              [&](int pixels) { answer([o, ticket, pixels] { emit o->picturePixels(ticket, pixels); }); });
          if (r.pdf.empty()) {
            answer([o, ticket, e = QString::fromStdString(r.error)] { emit o->pictureFailed(ticket, e); });
          } else {
            auto blob = std::make_shared<const std::vector<std::uint8_t>>(std::move(r.pdf));
            answer([o, ticket, b = Blob(std::move(blob)), n = QString::fromStdString(r.notice)] {
              emit o->pictureConverted(ticket, b, n);
            });
          }
          break;
        }
        case Kind::Close:
          documents.erase(job.document);
          break;
      }
    }
    // Documents go before the engine that owns their context.
    documents.clear();
  }
};

PrintReader::PrintReader(QObject* parent) : QObject(parent) {
  qRegisterMetaType<PageRenderRef>();
  qRegisterMetaType<Blob>();
  worker_ = std::make_unique<Worker>(this);
}

PrintReader::~PrintReader() = default;

quint64 PrintReader::openPdf(Blob bytes) {
  Worker::Job job;
  job.kind = Worker::Kind::Open;
  job.bytes = std::move(bytes);
  return worker_->post(std::move(job));
}

quint64 PrintReader::renderPage(int document, int pageNumber, bool withFacts, bool overtake) {
  Worker::Job job;
  job.kind = Worker::Kind::Render;
  job.document = document;
  job.page = pageNumber;
  job.facts = withFacts;
  const quint64 ticket = worker_->post(std::move(job));
  if (overtake) worker_->overtake(document, ticket);
  return ticket;
}

quint64 PrintReader::pictureToPdf(Blob bytes, const QString& fileName, const QString& mediaType) {
  Worker::Job job;
  job.kind = Worker::Kind::Picture;
  job.bytes = std::move(bytes);
  job.name = fileName;
  job.type = mediaType;
  return worker_->post(std::move(job));
}

void PrintReader::closeDocument(int document) {
  Worker::Job job;
  job.kind = Worker::Kind::Close;
  job.document = document;
  const quint64 ticket = worker_->post(std::move(job));
  worker_->overtake(document, ticket);
}

}  // namespace quorrel::print
