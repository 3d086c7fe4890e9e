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

// Qt's own limit on what one picture may take: a page within the pixel
// budget at the 8 bytes a pixel of a 16-bit picture. The budget itself is
// checked from the header before this is reached.
constexpr int kAllocationLimitMb = 1200;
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

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(); }

// Each page as it is decoded; false from the sink stops the walk.
using PageSink = std::function<bool(PicturePage&&)>;

// ----------------------------------------------------------- TIFF in memory

struct MemoryFile {
  const std::uint8_t* data;
  toff_t size;
  toff_t pos;
  const std::atomic<bool>* stop;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n) {
  auto* f = static_cast<MemoryFile*>(h);
  // Told to stop, the file ends here: libtiff gives up the page it reads.
  if (n < 0 || f->pos >= f->size || stopped(f->stop)) return 0;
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

// One decoded TIFF page, or a null image.
QImage readTiffPage(TIFF* tif, std::uint32_t w, std::uint32_t h) {
  if (w == 0 || h == 0 || w > std::numeric_limits<int>::max() / 4 ||
      h > static_cast<std::uint32_t>(std::numeric_limits<int>::max())) {
    return {};
  }
  QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_ARGB32_Premultiplied);
  if (image.isNull() || TIFFReadRGBAImageOriented(tif, w, h, reinterpret_cast<std::uint32_t*>(image.bits()),
                                                  ORIENTATION_TOPLEFT, 0) != 1) {
    return {};
  }
  // libtiff packs A B G R from the high byte down, its alpha premultiplied;
  // Qt wants A R G B: red and blue change places, in place.
  return std::move(image).rgbSwapped();
}

PictureDecodeResult walkTiff(const Blob& bytes, const std::atomic<bool>* stop, const PageSink& sink) {
  PictureDecodeResult out;
  // libtiff reports through process-wide handlers; this program shows its own message.
  TIFFSetErrorHandler(silentTiff);
  TIFFSetWarningHandler(silentTiff);
  MemoryFile file{bytes->data(), static_cast<toff_t>(bytes->size()), 0, stop};
  TIFF* tif =
      TIFFClientOpen("print", "rm", &file, memRead, memWrite, memSeek, memClose, memSize, memMap, memUnmap);
  if (!tif) {
    out.error = "The TIFF picture cannot be read.";
    return out;
  }
  // Every directory is a page. Their sizes first, from the headers alone:
  // a file past the budget is refused before a pixel is decoded.
  std::vector<PicturePixels> sizes;
  bool more = true;
  while (more && sizes.size() < kMaxTiffPages && !stopped(stop)) {
    PicturePixels size;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &size.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &size.height);
    sizes.push_back(size);
    more = TIFFReadDirectory(tif) != 0;
  }
  if (stopped(stop)) {
    TIFFClose(tif);
    return out;
  }
  if (more) out.notice = kTiffPagesCutNotice;
  if (auto refusal = pictureOverBudget(sizes)) {
    TIFFClose(tif);
    out.refusal = *refusal;
    out.error = std::move(*refusal);
    return out;
  }
  // A page that does not decode is skipped.
  const bool first = TIFFSetDirectory(tif, 0) == 1;
  for (std::size_t page = 0; first && page < sizes.size() && !stopped(stop); ++page) {
    if (page > 0 && TIFFReadDirectory(tif) != 1) break;
    const QImage image = readTiffPage(tif, sizes[page].width, sizes[page].height);
    if (image.isNull() || stopped(stop)) continue;
    float xres = 0;
    std::uint16_t unit = 0;
    std::optional<double> xResolution;
    std::optional<int> resolutionUnit;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) == 1) xResolution = xres;
    if (TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &unit) == 1) resolutionUnit = unit;
    if (auto p = pageOf(image, tiffDpi(xResolution, resolutionUnit))) {
      ++out.decoded;
      if (!sink(std::move(*p))) break;
    }
  }
  TIFFClose(tif);
  if (out.decoded == 0) out.error = "no pages";
  return out;
}

PictureDecodeResult walkWithQt(const Blob& bytes, const std::atomic<bool>* stop, const PageSink& sink) {
  PictureDecodeResult out;
  QImageReader::setAllocationLimit(kAllocationLimitMb);
  QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->data()),
                                            static_cast<qsizetype>(bytes->size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  // Photographs of prints stand as the camera held them.
  reader.setAutoTransform(true);
  // The size its header states, before anything is decoded.
  if (const QSize size = reader.size(); size.isValid()) {
    if (auto refusal = pictureOverBudget(
            {{static_cast<std::uint32_t>(size.width()), static_cast<std::uint32_t>(size.height())}})) {
      out.refusal = *refusal;
      out.error = std::move(*refusal);
      return out;
    }
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    out.error = reader.errorString().toStdString();
    if (out.error.empty()) out.error = "The picture cannot be read.";
    return out;
  }
  if (stopped(stop)) return out;
  auto page = pageOf(image, kDefaultPictureDpi);
  image = QImage();
  if (!page) {
    out.error = "no canvas";
    return out;
  }
  ++out.decoded;
  sink(std::move(*page));
  return out;
}

PictureDecodeResult walkPicture(const Blob& bytes, std::string_view name, std::string_view mediaType,
                                const std::atomic<bool>* stop, const PageSink& sink) {
  if (!bytes || bytes->empty()) return {{}, "The picture is empty.", {}, {}, 0};
  return isTiffFile(name, mediaType) ? walkTiff(bytes, stop, sink) : walkWithQt(bytes, stop, sink);
}

}  // namespace

PictureDecodeResult decodePicturePages(const Blob& bytes, std::string_view name, std::string_view mediaType) {
  std::vector<PicturePage> pages;
  PictureDecodeResult out = walkPicture(bytes, name, mediaType, nullptr, [&](PicturePage&& page) {
    pages.push_back(std::move(page));
    return true;
  });
  out.pages = std::move(pages);
  return out;
}

PictureToPdfResult pictureToPdf(const Blob& bytes, std::string_view name, std::string_view mediaType,
                                const std::function<void(int)>& onPixels, const std::atomic<bool>* stop) {
  PictureToPdfResult out;
  std::vector<PicturePdfPage> pages;
  // Each page is kept only as its JPEG, made as soon as it is decoded: the
  // memory of a file of many pages is that of one.
  const PictureDecodeResult walked = walkPicture(bytes, name, mediaType, stop, [&](PicturePage&& p) {
    if (stopped(stop)) return false;
    if (pages.empty()) {
      out.pixels = static_cast<int>(base::roundHalfUp(std::max(p.widthIn, p.heightIn) * p.dpi));
      if (onPixels) onPixels(out.pixels);
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kJpegQuality);
    if (!writer.write(p.canvas)) {
      out.error = writer.errorString().toStdString();
      return false;
    }
    p.canvas = QImage();
    pages.push_back({std::vector<std::uint8_t>(jpeg.begin(), jpeg.end()), p.widthIn * 72, p.heightIn * 72});
    return !stopped(stop);
  });
  if (stopped(stop)) {
    out.error = "stopped";
    return out;
  }
  if (!out.error.empty()) return out;
  if (pages.empty()) {
    out.error = walked.error.empty() ? "no pages" : walked.error;
    out.refusal = walked.refusal;
    return out;
  }
  out.notice = walked.notice;
  PdfBytesResult pdf = writePicturePdf(pages, stop);
  if (stopped(stop)) {
    out.error = "stopped";
    return out;
  }
  if (pdf.bytes.empty()) {
    out.error = pdf.error;
    return out;
  }
  out.pdf = std::move(pdf.bytes);
  return out;
}

}  // namespace quorrel::print
