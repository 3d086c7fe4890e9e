#pragma once
// The print service over the print reader's worker: tickets in, callbacks
// out on the interface thread. Renders that the reader drops because a newer
// render overtook them never answer; their callbacks are forgotten.

#include <QObject>
#include <functional>
#include <map>

#include "app/frame/print_session.h"
#include "app/print/pdf/print_reader.h"

namespace quorrel::frame {

class ReaderPrintService : public QObject, public PrintService {
  Q_OBJECT

 public:
  explicit ReaderPrintService(print::PrintReader& reader, QObject* parent = nullptr);

  void pictureToPdf(Blob bytes, const std::string& name, const std::string& mediaType,
                    std::function<void(std::optional<Picture>)> done) override;
  void openPdf(Blob bytes, std::function<void(std::optional<Opened>)> done) override;
  void renderPage(int document, int page, std::function<void(std::optional<Rendered>)> done) override;
  void closeDocument(int document) override;
  void dropPictures() override;

 private:
  struct PendingRender {
    int document = 0;
    std::function<void(std::optional<Rendered>)> done;
  };
  struct PendingPicture {
    int pixels = 0;
    std::function<void(std::optional<Picture>)> done;
  };

  print::PrintReader& reader_;
  std::map<quint64, std::function<void(std::optional<Opened>)>> opens_;
  std::map<quint64, PendingRender> renders_;
  std::map<quint64, PendingPicture> pictures_;
};

}  // namespace quorrel::frame
