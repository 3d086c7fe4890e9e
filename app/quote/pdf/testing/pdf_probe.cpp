/*
 * Gives the PDF tests a reader and a picture source. readPdf opens the bytes with MuPDF and goes
 * through each page twice, once to extract its text and once through a small device that counts
 * image draws. makeJpeg encodes a gradient in memory with libjpeg. MuPDF errors jump out of the
 * fz_try block and end as an empty result.
 */
#include "app/quote/pdf/testing/pdf_probe.h"

#include <cstdio>

extern "C" {
#include <jpeglib.h>
#include <mupdf/fitz.h>
}

namespace quorrel::quote::testing {

namespace {

// Counts image draws of a page.
struct ImageCounter {
  // Must stay the first member: MuPDF hands back a pointer to base, and countImage casts it to the
  // whole struct.
  fz_device base;
  int* count;
};

void countImage(fz_context*, fz_device* dev, fz_image*, fz_matrix, float, fz_color_params) {
  ++*reinterpret_cast<ImageCounter*>(dev)->count;
}

std::string stextOf(fz_context* ctx, fz_stext_page* page) {
  std::string out;
  for (fz_stext_block* b = page->first_block; b; b = b->next) {
    if (b->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (fz_stext_line* l = b->u.t.first_line; l; l = l->next) {
      for (fz_stext_char* c = l->first_char; c; c = c->next) {
        char buf[8];
        int n = fz_runetochar(buf, c->c);
        // fz_runetochar writes UTF-8 without a terminating zero, so the returned length decides
        // how much is appended.
        out.append(buf, static_cast<std::size_t>(n));
      }
      out += '\n';
    }
  }
  (void)ctx;
  return out;
}

}  // namespace

std::optional<PdfReadBack> readPdf(const std::vector<std::uint8_t>& bytes) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) return std::nullopt;
  PdfReadBack result;
  // fz_try is built on setjmp, so locals changed inside it must be volatile to keep their values
  // after an error jumps out.
  volatile bool ok = true;
  fz_buffer* volatile buf = nullptr;
  fz_stream* volatile stm = nullptr;
  fz_document* volatile doc = nullptr;
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    buf = fz_new_buffer_from_copied_data(ctx, bytes.data(), bytes.size());
    stm = fz_open_buffer(ctx, buf);
    doc = fz_open_document_with_stream(ctx, "application/pdf", stm);
    result.pages = fz_count_pages(ctx, doc);
    for (int i = 0; i < result.pages; ++i) {
      fz_page* page = fz_load_page(ctx, doc, i);
      fz_stext_page* text = fz_new_stext_page_from_page(ctx, page, nullptr);
      result.pageTexts.push_back(stextOf(ctx, text));
      fz_drop_stext_page(ctx, text);
      auto* dev =
          reinterpret_cast<ImageCounter*>(fz_new_device_of_size(ctx, static_cast<int>(sizeof(ImageCounter))));
      // Points at the shared total, so draws add up over all pages.
      dev->count = &result.images;
      dev->base.fill_image = countImage;
      fz_run_page(ctx, page, &dev->base, fz_identity, nullptr);
      // MuPDF wants a device closed before it is dropped, so that pending work is finished.
      fz_close_device(ctx, &dev->base);
      fz_drop_device(ctx, &dev->base);
      fz_drop_page(ctx, page);
    }
  }
  fz_always(ctx) {
    // Whatever was not yet opened is still null, which the drop functions accept.
    fz_drop_document(ctx, doc);
    fz_drop_stream(ctx, stm);
    fz_drop_buffer(ctx, buf);
  }
  fz_catch(ctx) { ok = false; }
  fz_drop_context(ctx);
  if (!ok) return std::nullopt;
  return result;
}

std::vector<std::uint8_t> makeJpeg(int width, int height) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  // A null buffer of size 0 makes jpeg_mem_dest allocate one itself; it is released with free()
  // once copied.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Derives its settings from in_color_space, so that must be set first.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 85, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < width; ++x) {
      // Rises from 0 to 255 across the row: at width 40, x = 20 gives 5100 / 39 = 130. The max()
      // avoids dividing by zero at width 1.
      auto v = static_cast<unsigned char>(255 * x / std::max(1, width - 1));
      row[static_cast<std::size_t>(x) * 3] = v;
      row[static_cast<std::size_t>(x) * 3 + 1] = v;
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<unsigned char>(cinfo.next_scanline % 256);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::vector<std::uint8_t> bytes(out, out + size);
  free(out);
  return bytes;
}

}  // namespace quorrel::quote::testing
