#include "app/print/pdf/print_reader.h"

#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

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
  enum class Kind { Open, Render, Close };
  struct Job {
    Kind kind = Kind::Open;
    quint64 ticket = 0;
    Blob bytes;
    int document = 0;
    int page = 0;
    bool facts = false;
  };

  // A render under way: read on the worker, then drawn on a thread of its
  // own. One that is given up (overtaken, closed, past its budget, or the
  // reader gone) is left to finish alone and answers no more.
  struct Render {
    Render(quint64 t, int d, int p, const DrawBudget& budget, std::function<void()> hook)
        : ticket(t),
          document(d),
          page(p),
          deadline(std::chrono::steady_clock::now() + budget.time),
          abort(budget.memory),
          onDrawStart(std::move(hook)) {}
    quint64 ticket;
    int document;
    int page;
    std::chrono::steady_clock::time_point deadline;
    RenderAbort abort;
    std::function<void()> onDrawStart;
    bool givenUp = false;  // guarded by State::mutex
  };

  // What the interface thread, the worker and the render threads share. A
  // render thread holds it, so it stays valid after the reader is gone.
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    PrintReader* owner = nullptr;  // null once the reader is gone
    std::deque<Job> jobs;
    bool stopping = false;
    quint64 nextTicket = 1;
    // The render under way of each document, not given up. A document draws
    // one page at a time, so that queued renders answer in order; documents
    // draw side by side, and opening never waits for a drawing.
    std::map<int, std::shared_ptr<Render>> rendering;
    std::map<int, quint64> overtakenBefore;  // document -> renders with smaller tickets are dropped
    DrawBudget budget;
    std::function<void()> onDrawStart;
    // The pictures being made, each with its stop flag; one that is let go
    // leaves this map and answers no more.
    std::map<quint64, std::shared_ptr<std::atomic<bool>>> pictures;
    // Picture threads not yet ended, let go or not: the reader going waits
    // for them, so none outlives what it uses (Qt's image plugins).
    int livePictures = 0;
    PictureMaker makePicture;

    bool overtaken(int document, quint64 ticket) {
      std::lock_guard lock(mutex);
      return isOvertaken(document, ticket);
    }
    // The callers of these hold the mutex.
    bool isOvertaken(int document, quint64 ticket) const {
      auto it = overtakenBefore.find(document);
      return it != overtakenBefore.end() && ticket < it->second;
    }
    void giveUp(int document) {
      auto it = rendering.find(document);
      if (it == rendering.end()) return;
      it->second->givenUp = true;
      it->second->abort.abort();
      rendering.erase(it);
      wake.notify_all();
    }
    // The first job that need not wait for a drawing of its document.
    std::deque<Job>::iterator nextJob() {
      return std::find_if(jobs.begin(), jobs.end(), [&](const Job& j) {
        return j.kind != Kind::Render || !rendering.contains(j.document);
      });
    }
    // Runs f(reader) on the interface thread, unless the reader is gone by
    // then.
    template <typename F>
    void answer(F f) {
      if (!owner) return;
      QMetaObject::invokeMethod(
          owner, [o = owner, f = std::move(f)] { f(o); }, Qt::QueuedConnection);
    }
  };

  std::shared_ptr<State> state = std::make_shared<State>();
  std::thread thread;
  std::thread watchdog;

  explicit Worker(PrintReader* owner) {
    state->owner = owner;
    thread = std::thread([s = state] { run(s); });
    watchdog = std::thread([s = state] { watch(s); });
  }

  // Waits for the worker's current job, never for a drawing.
  ~Worker() {
    {
      std::lock_guard lock(state->mutex);
      state->owner = nullptr;
      state->stopping = true;
      state->jobs.clear();
      while (!state->rendering.empty()) state->giveUp(state->rendering.begin()->first);
      for (auto& [ticket, stop] : state->pictures) *stop = true;
      state->pictures.clear();
      state->wake.notify_all();
    }
    thread.join();
    watchdog.join();
    // Told to stop, each picture ends at its next page or step.
    std::unique_lock lock(state->mutex);
    state->wake.wait(lock, [this] { return state->livePictures == 0; });
  }

  // Gives up each render that runs past its time, reading or drawing, and
  // answers that its page failed; the engine stops it where it can.
  static void watch(const std::shared_ptr<State>& s) {
    std::unique_lock lock(s->mutex);
    while (!s->stopping) {
      std::optional<std::chrono::steady_clock::time_point> next;
      for (const auto& [document, render] : s->rendering) {
        if (!next || render->deadline < *next) next = render->deadline;
      }
      if (next) {
        s->wake.wait_until(lock, *next);
      } else {
        s->wake.wait(lock);
      }
      const auto now = std::chrono::steady_clock::now();
      std::vector<std::shared_ptr<Render>> late;
      for (const auto& [document, render] : s->rendering) {
        if (render->deadline <= now) late.push_back(render);
      }
      for (const auto& render : late) {
        s->giveUp(render->document);
        failPage(s, render->ticket, render->document, render->page, kPageOverTime);
      }
    }
  }

  template <typename F>
  static void answer(State& s, F f) {
    std::lock_guard lock(s.mutex);
    s.answer(std::move(f));
  }

  quint64 post(Job job) {
    std::lock_guard lock(state->mutex);
    job.ticket = state->nextTicket++;
    const quint64 ticket = job.ticket;
    state->jobs.push_back(std::move(job));
    state->wake.notify_all();
    return ticket;
  }

  // Drops the renders of a document older than `ticket`, queued or running.
  void overtake(int document, quint64 ticket) {
    std::lock_guard lock(state->mutex);
    state->overtakenBefore[document] = ticket;
    std::erase_if(state->jobs, [&](const Job& j) {
      return j.kind == Kind::Render && j.document == document && j.ticket < ticket;
    });
    auto r = state->rendering.find(document);
    if (r != state->rendering.end() && r->second->ticket < ticket) state->giveUp(document);
  }

  // Makes the picture's PDF on a thread of its own and answers, unless it
  // is let go first.
  quint64 startPicture(Blob bytes, std::string name, std::string type) {
    auto stop = std::make_shared<std::atomic<bool>>(false);
    quint64 ticket = 0;
    PictureMaker make;
    {
      std::lock_guard lock(state->mutex);
      ticket = state->nextTicket++;
      state->pictures[ticket] = stop;
      ++state->livePictures;
      make = state->makePicture;
    }
    if (!make) {
      make = [](const Blob& b, const std::string& n, const std::string& t,
                const std::function<void(int)>& onPixels, const std::atomic<bool>& halt) {
        return quorrel::print::pictureToPdf(b, n, t, onPixels, &halt);
      };
    }
    auto run = [s = state, ticket, stop, make = std::move(make), bytes = std::move(bytes),
                name = std::move(name), type = std::move(type)] {
      // Counted out once all else here is done, the lock below let go.
      struct Ended {
        std::shared_ptr<State> s;
        ~Ended() {
          std::lock_guard lock(s->mutex);
          --s->livePictures;
          s->wake.notify_all();
        }
      } ended{s};
      PictureToPdfResult r = make(
          bytes, name, type,
          [&](int pixels) {
            std::lock_guard lock(s->mutex);
            if (s->pictures.contains(ticket)) {
              s->answer([ticket, pixels](PrintReader* o) { emit o->picturePixels(ticket, pixels); });
            }
          },
          *stop);
      auto blob =
          r.pdf.empty() ? Blob() : std::make_shared<const std::vector<std::uint8_t>>(std::move(r.pdf));
      std::lock_guard lock(s->mutex);
      if (s->pictures.erase(ticket) == 0 || *stop) return;
      if (blob) {
        s->answer([ticket, blob, n = QString::fromStdString(r.notice)](PrintReader* o) {
          emit o->pictureConverted(ticket, blob, n);
        });
      } else if (!r.refusal.empty()) {
        s->answer([ticket, m = QString::fromStdString(r.refusal)](PrintReader* o) {
          emit o->pictureRefused(ticket, m);
        });
      } else {
        s->answer([ticket, e = QString::fromStdString(r.error)](PrintReader* o) {
          emit o->pictureFailed(ticket, e);
        });
      }
    };
    try {
      // Never joined: the job holds all it uses, the shared state included,
      // and the reader going waits for its count.
      std::thread(std::move(run)).detach();
    } catch (const std::system_error&) {
      std::lock_guard lock(state->mutex);
      state->pictures.erase(ticket);
      --state->livePictures;
      state->answer([ticket](PrintReader* o) {
        emit o->pictureFailed(ticket, QStringLiteral("No thread could be had for the picture."));
      });
    }
    return ticket;
  }

  void dropPicture(quint64 ticket) {
    std::lock_guard lock(state->mutex);
    const auto it = state->pictures.find(ticket);
    if (it == state->pictures.end()) return;
    *it->second = true;
    state->pictures.erase(it);
  }

  // Draws a prepared page and answers, on a thread of its own.
  static void draw(const std::shared_ptr<State>& s, Render& render, PageDrawing& drawing, int pageNumber,
                   bool withFacts) {
    if (render.onDrawStart) render.onDrawStart();
    RenderResult r = drawing.draw(&render.abort);
    PageRenderRef page;
    if (r.ok && !render.abort.aborted()) {
      auto p = std::make_shared<PageRender>();
      p->page = pageNumber;
      p->width = r.page.width;
      p->height = r.page.height;
      if (withFacts) p->facts = readPrintFacts(pageNumber, r.page.text, r.page.lines);
      // In the 32-bit format the view draws from, converted here rather
      // than on the interface thread, where it held up every opened print.
      p->canvas = toImage(std::move(r.page.canvas)).convertToFormat(QImage::Format_RGB32);
      p->text = std::move(r.page.text);
      p->lines = std::move(r.page.lines);
      page = std::move(p);
    }
    std::lock_guard lock(s->mutex);
    const quint64 ticket = render.ticket;
    const int d = render.document;
    if (render.givenUp) return;
    s->rendering.erase(d);
    s->wake.notify_all();  // the document's next render may start
    if (r.aborted || s->isOvertaken(d, ticket)) return;
    // Checked again on the interface thread: a render asked for after this
    // one finished still overtakes it.
    if (page) {
      s->answer([s, ticket, d, page](PrintReader* o) {
        if (!s->overtaken(d, ticket)) emit o->pageRendered(ticket, d, page);
      });
    } else {
      failPage(s, ticket, d, pageNumber, r.error);
    }
  }

  // Answers that a page failed, unless it is overtaken by then. The caller
  // holds the mutex.
  static void failPage(const std::shared_ptr<State>& s, quint64 ticket, int document, int pageNumber,
                       const std::string& error) {
    s->answer([s, ticket, document, pageNumber, e = QString::fromStdString(error)](PrintReader* o) {
      if (!s->overtaken(document, ticket)) emit o->pageFailed(ticket, document, pageNumber, e);
    });
  }

  // Reads a page on the worker and hands it to a thread of its own to draw.
  static void renderPage(const std::shared_ptr<State>& s, PdfEngine& engine, PdfDocument& doc,
                         const Job& job) {
    std::shared_ptr<Render> task;
    {
      std::lock_guard lock(s->mutex);
      if (s->stopping || s->isOvertaken(job.document, job.ticket)) return;
      task = std::make_shared<Render>(job.ticket, job.document, job.page, s->budget, s->onDrawStart);
      s->rendering[job.document] = task;
      s->wake.notify_all();  // the watchdog looks at its time
    }
    PreparedPage prepared = engine.prepare(doc, job.page, &task->abort);
    if (!prepared.drawing) {
      std::lock_guard lock(s->mutex);
      if (task->givenUp) return;
      s->rendering.erase(job.document);
      s->wake.notify_all();
      if (!prepared.failure.aborted) failPage(s, job.ticket, job.document, job.page, prepared.failure.error);
      return;
    }
    {
      std::lock_guard lock(s->mutex);
      if (task->givenUp) return;  // past its time already: not drawn at all
    }
    auto drawing = std::shared_ptr<PageDrawing>(std::move(prepared.drawing));
    try {
      // Never joined: a drawing holds all it uses, the shared state included.
      std::thread([s, task, drawing, page = job.page, facts = job.facts] {
        draw(s, *task, *drawing, page, facts);
      }).detach();
    } catch (const std::system_error&) {
      draw(s, *task, *drawing, job.page, job.facts);  // no thread to be had: draw here
    }
  }

  static void run(std::shared_ptr<State> s) {
    PdfEngine engine;
    std::map<int, std::unique_ptr<PdfDocument>> documents;
    int nextDocument = 1;
    for (;;) {
      Job job;
      {
        std::unique_lock lock(s->mutex);
        s->wake.wait(lock, [&] { return s->stopping || s->nextJob() != s->jobs.end(); });
        if (s->stopping) break;
        const auto next = s->nextJob();
        job = std::move(*next);
        s->jobs.erase(next);
      }
      const quint64 ticket = job.ticket;
      switch (job.kind) {
        case Kind::Open: {
          OpenResult r = engine.open(job.bytes);
          if (!r.document) {
            answer(*s, [ticket, e = QString::fromStdString(r.error)](PrintReader* o) {
              emit o->pdfFailed(ticket, e);
            });
            break;
          }
          const int id = nextDocument++;
          const int pages = r.document->pageCount();
          documents[id] = std::move(r.document);
          answer(*s, [ticket, id, pages](PrintReader* o) { emit o->pdfOpened(ticket, id, pages); });
          break;
        }
        case Kind::Render: {
          auto doc = documents.find(job.document);
          if (doc == documents.end()) {
            answer(*s, [ticket, d = job.document, p = job.page](PrintReader* o) {
              emit o->pageFailed(ticket, d, p, QStringLiteral("The document is not open."));
            });
            break;
          }
          renderPage(s, engine, *doc->second, job);
          break;
        }
        case Kind::Close:
          documents.erase(job.document);
          break;
      }
    }
    // Documents go before the engine; drawings still under way keep theirs.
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
  return worker_->startPicture(std::move(bytes), fileName.toStdString(), mediaType.toStdString());
}

void PrintReader::dropPicture(quint64 ticket) { worker_->dropPicture(ticket); }

void PrintReader::setPictureMaker(PictureMaker maker) {
  std::lock_guard lock(worker_->state->mutex);
  worker_->state->makePicture = std::move(maker);
}

void PrintReader::setDrawBudget(DrawBudget budget) {
  std::lock_guard lock(worker_->state->mutex);
  worker_->state->budget = budget;
}

void PrintReader::setDrawStartHook(std::function<void()> hook) {
  std::lock_guard lock(worker_->state->mutex);
  worker_->state->onDrawStart = std::move(hook);
}

void PrintReader::closeDocument(int document) {
  Worker::Job job;
  job.kind = Worker::Kind::Close;
  job.document = document;
  const quint64 ticket = worker_->post(std::move(job));
  worker_->overtake(document, ticket);
}

}  // namespace quorrel::print
