#pragma once
// Pictures written by the tests and benchmarks that are far larger than
// their files: white TIFF pages of any size in a few kilobytes (one bit a
// pixel, fax-compressed), and a JPEG whose header claims a size its data
// does not have.

#include <tiffio.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/print/pdf/pdf_reader.h"

namespace quorrel::print::testing {

inline Blob blobOf(const QByteArray& bytes) {
  return std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
}

// A TIFF of white pages of these sizes at 300 dpi; null when it could not
// be written.
inline Blob whiteTiff(const std::vector<QSize>& pages) {
  QTemporaryDir dir;
  const QString path = dir.filePath("white.tif");
  TIFF* t = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!t) return {};
  for (const QSize& size : pages) {
    const auto width = static_cast<std::uint32_t>(size.width());
    const auto height = static_cast<std::uint32_t>(size.height());
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 300.0);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    std::vector<std::uint8_t> row((width + 7) / 8, 0);
    for (std::uint32_t y = 0; y < height; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return blobOf(file.readAll());
}

// A small JPEG whose frame header says it is `claimed` (each side at most
// 65,535); null when Qt cannot write JPEG.
inline Blob jpegClaiming(QSize claimed) {
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::white);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!QImageWriter(&buffer, "jpeg").write(image)) return {};
  // The baseline frame header: FF C0, its length, the precision, then the
  // height and the width, each in two bytes, high byte first.
  const qsizetype sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
  if (sof < 0 || sof + 9 > bytes.size()) return {};
  const auto put = [&](qsizetype at, int value) {
    bytes[at] = static_cast<char>((value >> 8) & 0xFF);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
  };
  put(sof + 5, claimed.height());
  put(sof + 7, claimed.width());
  return blobOf(bytes);
}

}  // namespace quorrel::print::testing
