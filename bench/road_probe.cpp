// Whole-process probes for the figures of the main road; bench/road_figures
// runs them and sets each beside its reference.
//
//   quorrel_road_probe a3-write <path>   writes an A3 print: the Gripper
//                                        drawing's lines and text scaled up
//   quorrel_road_probe a3-open <path>    opens and renders its first page as
//                                        the window does (pixels, text and
//                                        lines), then prints the resolution
//   quorrel_road_probe memory bare       a bare window of the window's size
//   quorrel_road_probe memory quote      the window with ten parts open, each
//                                        with its print drawn
// The memory probes print the peak resident size in MiB.

#include <sys/resource.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>

#include "app/print/pdf/pdf_reader.h"
#include "app/print/pdf/test_pdf.h"
#include "app/print/print_rules.h"
#include "app/ui/theme.h"
#include "src/lib/testing/road_driver.h"

namespace {

using namespace quorrel;

print::Blob readFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  return std::make_shared<const std::vector<std::uint8_t>>(b.begin(), b.end());
}

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  return buf;
}

// The Gripper print's lines and text, scaled by the square root of two: A4
// becomes A3.
int writeA3(const char* path) {
  print::PdfEngine engine;
  auto opened = engine.open(readFile(QStringLiteral(QUORREL_FIXTURES_DIR "/prints/Gripper.PDF")));
  if (!opened.document) return 1;
  const auto page = engine.render(*opened.document, 1).page;
  const double k = std::numbers::sqrt2;
  const double h = page.height * k;
  std::string content;
  for (const auto& line : page.lines) {
    content += num(std::max(line.w, 0.1) * k) + " w ";
    for (std::size_t i = 0; i < line.pts.size(); ++i) {
      content += num(line.pts[i].x * k) + " " + num(h - line.pts[i].y * k) + (i == 0 ? " m " : " l ");
    }
    content += "S\n";
  }
  for (const auto& t : page.text) {
    std::string escaped;
    for (char c : t.str) {
      if (c == '(' || c == ')' || c == '\\') escaped += '\\';
      escaped += c;
    }
    // A run standing on end has its length as its box's height.
    const double w = t.x1 - t.x0, ht = t.y1 - t.y0;
    const double size = (t.str.size() > 2 && ht > 1.5 * w ? w : ht) * k * 0.8;
    content += "BT /F1 " + num(size) + " Tf " + num(t.x0 * k) + " " + num(h - t.y1 * k) + " Td (" + escaped +
               ") Tj ET\n";
  }
  const auto pdf = print::testing::onePagePdf(
      content, "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
      "/MediaBox [0 0 " + num(page.width * k) + " " + num(h) + "]");
  QFile out(QString::fromLocal8Bit(path));
  if (!out.open(QIODevice::WriteOnly)) return 1;
  out.write(reinterpret_cast<const char*>(pdf->data()), static_cast<qint64>(pdf->size()));
  return 0;
}

int openA3(const char* path) {
  print::PdfEngine engine;
  auto opened = engine.open(readFile(QString::fromLocal8Bit(path)));
  if (!opened.document) return 1;
  const auto r = engine.render(*opened.document, 1);
  if (!r.ok) return 1;
  // The resolution the page was drawn at, for mutool's -r.
  std::printf("%.0f\n", 72.0 * r.page.canvas.width / r.page.width);
  return 0;
}

double peakMiB() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;
}

int memory(int argc, char** argv, bool quote) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::applyTheme(app);
  if (!quote) {
    QMainWindow window;
    window.resize(1280, 800);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QApplication::processEvents();
    std::printf("%.1f\n", peakMiB());
    return 0;
  }
  QTemporaryDir dir;
  host::testing::RoadDriver road(dir.path());
  const QString prints = QStringLiteral(QUORREL_FIXTURES_DIR "/prints/");
  QStringList ten;
  for (int i = 0; i < 10; ++i) {
    ten.push_back(prints + QStringList{"Gripper.PDF", "Halter.PDF", "Aufspannung.PDF"}[i % 3]);
  }
  if (!road.openPrints(ten)) return 1;
  std::printf("%.1f\n", peakMiB());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "a3-write") == 0) return writeA3(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "a3-open") == 0) return openA3(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "memory") == 0) {
    return memory(argc, argv, std::strcmp(argv[2], "quote") == 0);
  }
  std::fprintf(stderr, "usage: quorrel_road_probe a3-write|a3-open <path> | memory bare|quote\n");
  return 2;
}
