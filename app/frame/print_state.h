#pragma once
// The print as later views (the print canvas above all) watch it, as Qt
// signals over the print session:
//   renderedChanged  a newer rendering of the current page is shown, with
//                    its picture, text items and print lines (null when the
//                    print closes); an overtaken render never shows.
//   busyChanged      a print opens, a part loads or a page renders (true),
//                    or all of that has ended (false).
// The page number and the page count are the store's `page` and
// `pageCount`; bind to them through the store hub.

#include <QObject>

#include "app/frame/print_session.h"
#include "app/print/pdf/print_reader.h"

namespace quorrel::frame {

class PrintState : public QObject {
  Q_OBJECT

 public:
  explicit PrintState(PrintSession& session, QObject* parent = nullptr);
  ~PrintState() override;

  print::PageRenderRef rendered() const { return shown_; }
  bool busy() const { return busy_; }
  PrintSession& session() const { return session_; }

 signals:
  void renderedChanged(quorrel::print::PageRenderRef page);
  void busyChanged(bool busy);

 private:
  void update();

  PrintSession& session_;
  std::size_t token_ = 0;
  print::PageRenderRef shown_;
  bool busy_ = false;
};

}  // namespace quorrel::frame
