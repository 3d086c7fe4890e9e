#pragma once
// The steps every DXF import button shares (mill stock, lathe stock, lathe
// core): refuse a DWG file, read the text, report a drawing without shapes
// in the caller's words, and bring the shapes to inches; and the imports of
// one window, each read beside it.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/records/records_geometry.h"
#include "app/ui/file_dialogs.h"

class QWidget;

namespace quorrel::store {
class ProjectStore;
}

namespace quorrel::ui {

// How a caller names what it looked for in the no-shapes notice.
inline constexpr std::string_view kNoLinesArcsOrPolylines = "No lines, arcs or polylines";
inline constexpr std::string_view kNoLinesArcsCirclesOrPolylines = "No lines, arcs, circles or polylines";

struct DxfImport {
  // The file's name, as its notices tell it.
  std::string fileName;
  // Set when the import stops: show it as a notice.
  std::string notice;
  // The shapes in inches when it goes on.
  std::vector<records::SketchShape> shapes;
  // Whether the file states its units, and the entity types it did not read.
  bool statedUnits = false;
  std::vector<std::string> skipped;
  // Shapes left out for sizes that could not be read or are none.
  std::size_t leftOut = 0;
};

// The notice for a drawing beyond what an import reads.
std::string dxfTooLargeNotice(std::string_view fileName);

// What a drawing read left behind, as every import's notice tells it:
// " Not read: SPLINE, TEXT." and " Left out: 5 shapes whose size could not be
// read.", each only when there is any; empty when nothing was.
std::string dxfLeftBehind(const std::vector<std::string>& skipped, std::size_t leftOut);
// The notice of an import that goes on without some of its file, for the
// imports that give none of their own on success; nothing when the whole
// drawing was read.
std::optional<std::string> dxfLeftBehindNotice(const DxfImport& read);

// `fileName` is the chosen file's name, `text` its contents; a drawing that
// does not state its units is read in millimetres when the user works in
// them, else in inches.
DxfImport importDxf(std::string_view fileName, std::string_view text, bool userWorksInMm,
                    std::string_view noShapesWording = kNoLinesArcsOrPolylines);

// A copy of a shape with each point that defines it (and a circle's radius)
// multiplied by k; every other field is copied unchanged.
records::SketchShape scaleShape(const records::SketchShape& shape, double k);

// A chosen drawing, read only when its import runs: its name, its size as
// the folder lists it, and `read`, which reads it on any thread.
struct DxfFile {
  std::string name;
  std::uint64_t size = 0;
  std::function<LocalFile()> read;
};

// The drawing at `path`, read as a drawing is (a plain file within its bound).
DxfFile dxfFileAt(const QString& path);

// A drawing this large takes longer than a moment to read: a note says so
// while it is read.
inline constexpr std::uint64_t kDxfNoteBytes = std::uint64_t{4} << 20;
std::string dxfReadingNote(std::string_view fileName);

// What an import's answer lands on: the setup it was asked from, in the
// part and project worked on then, or that setup's active layer. The answer
// is dropped once the window has left it.
enum class DxfFor { Setup, Layer };

// Runs `work` beside the window, then `done` on the window's thread.
using RunAside = std::function<void(std::function<void()> work, std::function<void()> done)>;

// The DXF imports of one window. Each file is read and brought in beside the
// window, so the window answers meanwhile; its answer is applied on the
// window's thread. A second import while one is read takes over: the last
// file chosen is the one the estimator wants, and the earlier answer is
// dropped.
class DxfImports {
 public:
  // Asks for one drawing under a chooser's `title` with `filter`; nothing
  // when cancelled.
  using Choose =
      std::function<std::optional<DxfFile>(QWidget* parent, const QString& title, const QString& filter)>;
  // Without `aside` each import is read at once, on the calling thread;
  // without `choose` the system's file dialog asks.
  explicit DxfImports(store::ProjectStore& store, RunAside aside = {}, Choose choose = {});
  ~DxfImports();
  DxfImports(const DxfImports&) = delete;
  DxfImports& operator=(const DxfImports&) = delete;

  std::optional<DxfFile> choose(QWidget* parent, const QString& title, const QString& filter) const;
  // Reads `file` and brings its shapes to inches in the units the user works
  // in now; `land` gets the import on the window's thread, unless a later
  // import began or the record `reach` names is no longer the one worked on.
  void start(DxfFile file, DxfFor reach, std::string_view noShapesWording,
             std::function<void(DxfImport)> land);
  // A drawing is being read.
  bool reading() const { return underWay_ > 0; }

 private:
  store::ProjectStore& store_;
  RunAside aside_;
  Choose choose_;
  std::uint64_t begun_ = 0;
  int underWay_ = 0;
  // The reading note this shows, while the store still shows it.
  std::optional<std::string> note_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quorrel::ui
