#pragma once
// Draws every page of a PDF for the document preview, off the interface
// thread. The real one uses the print reader's one worker, which owns the
// PDF engine; tests give a fake.

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/print/pdf/pdf_reader.h"

namespace quorrel::print {
class PrintReader;
}

namespace quorrel::panels::quote {

struct PreviewPages {
  std::vector<QImage> pages;  // in page order; empty with an error
  QString error;              // empty when every page was drawn
};

class PreviewRenderer {
 public:
  using Done = std::function<void(PreviewPages)>;
  virtual ~PreviewRenderer() = default;
  // Draws every page of `bytes` (the job keeps them alive); `done` runs
  // once on the interface thread, unless the job is cancelled first.
  virtual quint64 start(print::Blob bytes, Done done) = 0;
  // The job never answers; whatever it still holds is let go.
  virtual void cancel(quint64 job) = 0;
};

class ReaderPreviewRenderer : public QObject, public PreviewRenderer {
  Q_OBJECT
 public:
  explicit ReaderPreviewRenderer(print::PrintReader& reader, QObject* parent = nullptr);
  quint64 start(print::Blob bytes, Done done) override;
  void cancel(quint64 job) override;

 private:
  struct Job {
    print::Blob bytes;
    Done done;
    int document = -1;
    int pageCount = 0;
    std::map<int, QImage> pages;
    std::map<quint64, int> renders;  // ticket -> page
  };
  void finish(quint64 job, PreviewPages result);
  quint64 jobOfRender(quint64 ticket) const;

  print::PrintReader& reader_;
  std::map<quint64, Job> jobs_;  // by the open ticket
  std::set<quint64> dropped_;    // cancelled before their document opened
};

}  // namespace quorrel::panels::quote
