#include "app/print/pdf/picture_pdf.h"

#include <tiffio.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "app/base/numbers.h"
#include "app/print/print_rules.h"

namespace quorrel::print {

namespace {

// Large scans are common; Qt's default limit (256 MB) refuses a 9000 x 8000
// picture. Anything past this is no print.
constexpr int kAllocationLimitMb = 2048;
constexpr double kMaxTiffPixels = 400'000'000;
// Pages read from one TIFF; the rest are left out with a notice.
constexpr int kMaxTiffPages = 10'000;

// The picture over white, scaled so its long side is at most 6000 pixels.
QImage canvasOf(const QImage& picture) {
  const auto size = pictureSize(picture.width(), picture.height(), kDefaultPictureDpi);
  if (!size) return {};
  QImage canvas(size->canvasWidth, size->canvasHeight, QImage::Format_RGB32);
  if (canvas.isNull()) return {};
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  if (size->canvasWidth == picture.width() && size->canvasHeight == picture.height()) {
    painter.drawImage(0, 0, picture);
  } else {
    // Scaled by averaging, so thin lines of a drawing survive.
    painter.drawImage(0, 0,
                      picture.scaled(size->canvasWidth, size->canvasHeight, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation));
  }
  painter.end();
  return canvas;
}

std::optional<PicturePage> pageOf(const QImage& picture, double dpi) {
  const auto size = pictureSize(picture.width(), picture.height(), dpi);
  if (!size) return std::nullopt;
  PicturePage page;
  page.canvas = canvasOf(picture);
  if (page.canvas.isNull()) return std::nullopt;
  page.widthIn = picture.width() / dpi;
  page.heightIn = picture.height() / dpi;
  page.dpi = dpi;
  return page;
}

// ----------------------------------------------------------- TIFF in memory

struct MemoryFile {
  const std::uint8_t* data;
  toff_t size;
  toff_t pos;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  if (n < 0 || f->pos >= f->size) return 0;
  const toff_t count = std::min<toff_t>(static_cast<toff_t>(n), f->size - f->pos);
  std::memcpy(buf, f->data + f->pos, count);
  f->pos += count;
  return static_cast<tsize_t>(count);
}
tsize_t memWrite(thandle_t, tdata_t, tsize_t) { return -1; }
toff_t memSeek(thandle_t h, toff_t off, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
  f->pos = base + off;
  return f->pos;
}
int memClose(thandle_t) { return 0; }
toff_t memSize(thandle_t h) { return static_cast<MemoryFile*>(h)->size; }
int memMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

void silentTiff(const char*, const char*, va_list) {}

PictureDecodeResult decodeTiff(const Blob& bytes) {
  PictureDecodeResult out;
  // libtiff reports through process-wide handlers; this program shows its own message.
  TIFFSetErrorHandler(silentTiff);
  TIFFSetWarningHandler(silentTiff);
  MemoryFile file{bytes->data(), static_cast<toff_t>(bytes->size()), 0};
  TIFF* tif =
      TIFFClientOpen("print", "rm", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
  if (!tif) {
    out.error = "The TIFF picture cannot be read.";
    return out;
  }
  // Every directory is a page; a page that does not decode is skipped.
  bool more = true;
  for (int page = 0; page < kMaxTiffPages && more; ++page) {
    std::uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w > 0 && h > 0 && double(w) * double(h) <= kMaxTiffPixels &&
        w <= std::numeric_limits<int>::max() / 4 &&
        h <= static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
      QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32);
      if (!image.isNull() &&
          TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<std::uint32_t*>(image.bits()),
                                    ORIENTATION_TOPLEFT, 0) == 1) {
        // libtiff packs A B G R from the high byte down; Qt wants A R G B.
        for (int y = 0; y < image.height(); ++y) {
          auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
          for (int x = 0; x < image.width(); ++x) {
            const std::uint32_t p = row[x];
            row[x] = (TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p);
          }
        }
        float xres = 0;
        std::uint16_t unit = 0;
        std::optional<double> xResolution;
        std::optional<int> resolutionUnit;
        if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1) xResolution = xres;
        if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) == 1) resolutionUnit = unit;
        if (auto page = pageOf(image, tiffDpi(xResolution, resolutionUnit)))
          out.pages.push_back(std::move(*page));
      }
    }
    more = TIFFReadDirectory(tif) != 0;
  }
  TIFFClose(tif);
  if (more) out.notice = kTiffPagesCutNotice;
  if (out.pages.empty()) out.error = "no pages";
  return out;
}

PictureDecodeResult decodeWithQt(const Blob& bytes) {
  PictureDecodeResult out;
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                            static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Photographs of prints stand as the camera held them.
  reader.setAutoTransform(true);
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    out.error = reader.errorString().toStdString();
    if (out.error.empty()) out.error = "The picture cannot be read.";
    return out;
  }
  if (auto page = pageOf(image, kDefaultPictureDpi)) {
    out.pages.push_back(std::move(*page));
  } else {
    out.error = "no canvas";
  }
  return out;
}

}  // namespace

PictureDecodeResult decodePicturePages(const Blob& bytes, std::string_view name, std::string_view mediaType) {
  if (!bytes || bytes->empty()) return {{}, "The picture is empty.", {}};
  return isTiffFile(name, mediaType) ? decodeTiff(bytes) : decodeWithQt(bytes);
}

PictureToPdfResult pictureToPdf(const Blob& bytes, std::string_view name, std::string_view mediaType,
                                const std::function<void(int)>& onPixels) {
  PictureToPdfResult out;
  PictureDecodeResult decoded = decodePicturePages(bytes, name, mediaType);
  if (decoded.pages.empty()) {
    out.error = decoded.error.empty() ? "no pages" : decoded.error;
    return out;
  }
  out.notice = std::move(decoded.notice);
  const PicturePage& first = decoded.pages.front();
  out.pixels = static_cast<int>(base::roundHalfUp(std::max(first.widthIn, first.heightIn) * first.dpi));
  if (onPixels) onPixels(out.pixels);

  std::vector<PicturePdfPage> pages;
  for (PicturePage& p : decoded.pages) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(p.canvas)) {
      out.error = writer.errorString().toStdString();
      return out;
    }
    p.canvas = QImage();  // its JPEG is all that is needed now
    pages.push_back({std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), p.widthIn * 72, p.heightIn * 72});
  }
  PdfBytesResult pdf = writePicturePdf(pages);
  if (pdf.bytes.empty()) {
    out.error = pdf.error;
    return out;
  }
  out.pdf = std::move(pdf.bytes);
  return out;
}

}  // namespace quorrel::print
