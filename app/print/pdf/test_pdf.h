#pragma once
// Small PDFs written by the tests: objects in order, a correct cross
// reference table, one or more pages.

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/print/pdf/pdf_reader.h"

namespace quorrel::print::testing {

class PdfBuilder {
 public:
  // Adds an object; its number is returned. Objects count from 1.
  int add(const std::string& body) {
    objects_.push_back(body);
    return static_cast<int>(objects_.size());
  }
  int addStream(const std::string& dict, const std::string& data) {
    return add("<< " + dict + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
               "\nendstream");
  }
  static std::string ref(int n) { return std::to_string(n) + " 0 R"; }

  // A page with its content; pageKeys are extra keys of the page dictionary.
  void page(const std::string& content, const std::string& resources = "<< >>",
            const std::string& pageKeys = "/MediaBox [0 0 612 792]") {
    pages_.push_back({addStream("", content), resources, pageKeys});
  }

  Blob finish() {
    const int pagesNum = static_cast<int>(objects_.size()) + 1;
    std::string kids;
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      kids += ref(pagesNum + 1 + static_cast<int>(i)) + " ";
    }
    add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages_.size()) + " >>");
    for (const Page& p : pages_) {
      add("<< /Type /Page /Parent " + ref(pagesNum) + " " + p.keys + " /Resources " + p.resources +
          " /Contents " + ref(p.content) + " >>");
    }
    const int root = add("<< /Type /Catalog /Pages " + ref(pagesNum) + " >>");
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects_.size(); ++i) {
      offsets.push_back(out.size());
      out += std::to_string(i + 1) + " 0 obj\n" + objects_[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(objects_.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
      char line[24];
      std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
      out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects_.size() + 1) + " /Root " + ref(root) +
           " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return std::make_shared<const std::vector<std::uint8_t>>(out.begin(), out.end());
  }

 private:
  struct Page {
    int content;
    std::string resources;
    std::string keys;
  };
  std::vector<std::string> objects_;
  std::vector<Page> pages_;
};

// The points of `curves` cubic curves, each thrown across a page of 612 x
// 792 points: x1 y1 x2 y2 x3 y3, the same every run.
inline std::vector<std::array<int, 6>> tangleCurves(int curves) {
  std::uint32_t seed = 12345;
  const auto next = [&](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  std::vector<std::array<int, 6>> out(static_cast<std::size_t>(curves));
  for (auto& c : out) {
    for (int k = 0; k < 6; k += 2) {
      c[k] = next(612);
      c[k + 1] = next(792);
    }
  }
  return out;
}

inline std::string curveText(const std::array<int, 6>& c) {
  std::string out;
  for (const int v : c) out += std::to_string(v) + " ";
  return out + "c\n";
}

// Page content that keeps the rasteriser busy long, and that an abort cannot
// cut short: one stroked path of `curves` curves thrown across a page of
// 612 x 792 points. Each curve adds its edges to every row of pixels it spans.
inline std::string tangledPath(int curves) {
  std::string content = "1 w 10 10 m\n";
  for (const auto& c : tangleCurves(curves)) content += curveText(c);
  return content + "S";
}

// The same curves, each stroked on its own: as slow to draw, but the engine
// can stop between any two of them.
inline std::string tangledStrokes(int curves) {
  std::string content = "1 w\n";
  int x = 10, y = 10;
  for (const auto& c : tangleCurves(curves)) {
    content += std::to_string(x) + " " + std::to_string(y) + " m " + curveText(c) + "S\n";
    x = c[4];
    y = c[5];
  }
  return content;
}

// A one-page PDF of 612 x 792 points with the content given.
inline Blob onePagePdf(const std::string& content, const std::string& resources = "<< >>",
                       const std::string& pageKeys = "/MediaBox [0 0 612 792]") {
  PdfBuilder b;
  b.page(content, resources, pageKeys);
  return b.finish();
}

}  // namespace quorrel::print::testing
