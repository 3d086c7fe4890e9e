// Both PDF libraries link and work: libharu writes a page, MuPDF reads it.
#include <gtest/gtest.h>
#include <hpdf.h>

extern "C" {
#include <mupdf/fitz.h>
}

#include <vector>

// Builds a blank two-page PDF in memory with libharu, then has MuPDF count its pages from a copy
// of those bytes.
TEST(PdfLibraries, HaruWritesWhatMuPdfReads) {
  HPDF_Doc doc = HPDF_New(nullptr, nullptr);
  ASSERT_NE(doc, nullptr);
  HPDF_AddPage(doc);
  HPDF_AddPage(doc);
  ASSERT_EQ(HPDF_SaveToStream(doc), HPDF_OK);
  std::vector<unsigned char> bytes(HPDF_GetStreamSize(doc));
  HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size());
  // On entry size is the room in the buffer; on return it is the count of bytes read.
  HPDF_ReadFromStream(doc, bytes.data(), &size);
  HPDF_Free(doc);
  ASSERT_GT(size, 0u);

  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  ASSERT_NE(ctx, nullptr);
  // fz_try rests on setjmp, so locals changed inside it must be volatile to keep their values
  // after a throw.
  volatile int pages = -1;
  fz_buffer* volatile buf = nullptr;
  fz_stream* volatile stm = nullptr;
  fz_document* volatile pdf = nullptr;
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    buf = fz_new_buffer_from_copied_data(ctx, bytes.data(), size);
    stm = fz_open_buffer(ctx, buf);
    pdf = fz_open_document_with_stream(ctx, "application/pdf", stm);
    pages = fz_count_pages(ctx, pdf);
  }
  fz_always(ctx) {
    // Runs after a throw too; pointers not yet set are null, which the drop calls accept.
    fz_drop_document(ctx, pdf);
    fz_drop_stream(ctx, stm);
    fz_drop_buffer(ctx, buf);
  }
  fz_catch(ctx) { pages = -2; }
  fz_drop_context(ctx);
  EXPECT_EQ(pages, 2);
}
