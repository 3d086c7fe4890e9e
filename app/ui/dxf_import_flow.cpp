/*
 * Turns a chosen DXF drawing into shapes in inches, or into a notice saying why it stopped, and
 * runs the reading beside the window when a runner is given. start() notes which record is worked
 * on, hands the reading to the runner, and passes the answer on if no later import began and that
 * record is still the active one. The reading half works on its own copies and a shared answer;
 * the counters, the note and the store belong to the window's thread, where start() and the
 * finishing half run.
 */
#include "app/ui/dxf_import_flow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "app/print/dxf.h"
#include "app/store/store.h"

namespace quorrel::ui {

records::SketchShape scaleShape(const records::SketchShape& shape, double k) {
  using records::ShapeKind;
  records::SketchShape s = shape;
  auto mul = [k](records::Point& p) { p = {p.x * k, p.y * k}; };
  // There is no default case: a kind missing here would come back unscaled, its sizes still in the
  // drawing's units.
  switch (s.kind) {
    case ShapeKind::Line:
    case ShapeKind::Box:
      mul(s.a);
      mul(s.b);
      break;
    case ShapeKind::Circle:
      mul(s.c);
      s.r *= k;
      break;
    // No radius is scaled as for a circle: the three points carry the arc's size.
    case ShapeKind::Arc:
      mul(s.a);
      mul(s.m);
      mul(s.b);
      break;
    case ShapeKind::Point:
      mul(s.p);
      break;
    case ShapeKind::Poly:
      for (records::Point& p : s.pts) mul(p);
      break;
  }
  return s;
}

DxfImport importDxf(std::string_view fileName, std::string_view text, bool userWorksInMm,
                    std::string_view noShapesWording) {
  DxfImport out;
  out.fileName = fileName;
  // Decided by the name before the text is parsed, so start() can hand over empty text for a DWG
  // and still get this notice.
  if (print::isDwgFile(fileName)) {
    out.notice = print::kDwgNotice;
    return out;
  }
  const print::DxfDrawing drawing = print::readDxf(text);
  if (drawing.tooLarge) {
    out.notice = dxfTooLargeNotice(fileName);
    return out;
  }
  if (drawing.shapes.empty() && drawing.leftOut > 0) {
    // Shapes were there, but none could be read: say which and why.
    out.notice = std::string(noShapesWording) + " could be read from \"" + std::string(fileName) + "\"." +
                 dxfLeftBehind(drawing.skipped, drawing.leftOut);
    return out;
  }
  if (drawing.shapes.empty()) {
    out.notice = std::string(noShapesWording) + " were found in \"" + std::string(fileName) +
                 "\". It may be a binary DXF, or hold only splines.";
    return out;
  }
  const double k = print::dxfInchesPerUnit(drawing, userWorksInMm);
  out.shapes.reserve(drawing.shapes.size());
  for (const records::SketchShape& s : drawing.shapes) out.shapes.push_back(scaleShape(s, k));
  out.statedUnits = drawing.inchesPerUnit.has_value();
  // Handed on with the shapes so the caller can tell of a partial read; where the import stops
  // early, these fields stay empty.
  out.skipped = drawing.skipped;
  out.leftOut = drawing.leftOut;
  return out;
}

std::string dxfTooLargeNotice(std::string_view fileName) {
  return "The drawing in \"" + std::string(fileName) +
         "\" is too large to bring in. Save the outline alone as DXF from your CAD system and import that.";
}

// Each sentence begins with a space, so the result can be appended to a finished sentence. One
// skipped TEXT and one shape left out give " Not read: TEXT. Left out: 1 shape whose size could
// not be read."
std::string dxfLeftBehind(const std::vector<std::string>& skipped, std::size_t leftOut) {
  std::string text;
  if (!skipped.empty()) {
    text += " Not read: ";
    for (std::size_t i = 0; i < skipped.size(); ++i) text += (i ? ", " : "") + skipped[i];
    text += ".";
  }
  if (leftOut > 0) {
    text += " Left out: " + std::to_string(leftOut) + (leftOut == 1 ? " shape" : " shapes") +
            " whose size could not be read.";
  }
  return text;
}

std::optional<std::string> dxfLeftBehindNotice(const DxfImport& read) {
  const std::string left = dxfLeftBehind(read.skipped, read.leftOut);
  if (left.empty()) return std::nullopt;
  return "Not all of \"" + read.fileName + "\" was brought in." + left;
}

// The size is taken now and the contents later, from a copy of the path. Whatever is not a plain
// file counts as 0 bytes, which is below the size that shows a reading note.
DxfFile dxfFileAt(const QString& path) {
  const QFileInfo info(path);
  return {info.fileName().toStdString(), info.isFile() ? static_cast<std::uint64_t>(info.size()) : 0,
          [path] { return readLocalFile(path, OpenedAs::Drawing); }};
}

std::string dxfReadingNote(std::string_view fileName) { return "Reading \"" + std::string(fileName) + "\"…"; }

namespace {

std::optional<DxfFile> chooseOnDisk(QWidget* parent, const QString& title, const QString& filter) {
  QFileDialog dialog(parent, title,
                     listableFolder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)),
                     filter);
  useNameOnlyIcons(dialog);
  dialog.setAccessibleName(title);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dxfFileAt(dialog.selectedFiles().front());
}

// The record an import was asked for, as the store shows it when it begins.
struct Asker {
  // Compared besides the ids, since a project loaded again can bring back the same part and setup
  // ids.
  std::uint64_t loads = 0;
  std::string part;
  std::string setup;
  std::string layer;
};

// For a Setup import the layer stays empty, which stillAsks() takes as "whichever layer is
// active".
Asker askerOf(const store::ProjectStore& store, DxfFor reach) {
  const store::State& s = store.state();
  return {store.projectLoads(), s.activePartId, s.activeSetupId,
          reach == DxfFor::Layer ? s.activeLayerId : std::string()};
}

// The window still works on that record: the same project, part and setup,
// and the layer when the import names one.
bool stillAsks(const Asker& asker, const store::ProjectStore& store) {
  const store::State& s = store.state();
  return store.projectLoads() == asker.loads && s.activePartId == asker.part &&
         s.activeSetupId == asker.setup && (asker.layer.empty() || s.activeLayerId == asker.layer);
}

}  // namespace

DxfImports::DxfImports(store::ProjectStore& store, RunAside aside, Choose choose)
    : store_(store), aside_(std::move(aside)), choose_(choose ? std::move(choose) : Choose(chooseOnDisk)) {}

// Pending finishing halves share this flag and return on it before they touch a member of the
// destroyed object.
DxfImports::~DxfImports() { *alive_ = false; }

std::optional<DxfFile> DxfImports::choose(QWidget* parent, const QString& title,
                                          const QString& filter) const {
  return choose_(parent, title, filter);
}

void DxfImports::start(DxfFile file, DxfFor reach, std::string_view noShapesWording,
                       std::function<void(DxfImport)> land) {
  // Ticket, record and units are taken now, because the user can change part, setup or units while
  // the file is read.
  const std::uint64_t ticket = ++begun_;
  const Asker asker = askerOf(store_, reach);
  const bool mm = store_.state().units == records::Units::Mm;
  const bool slow = aside_ && file.size >= kDxfNoteBytes;
  // Built before `file` is moved into the work below, after which its name can't be relied on.
  const std::string note = dxfReadingNote(file.name);
  auto answer = std::make_shared<DxfImport>();
  // Holds only what it was given, so it may end after the window.
  auto work = [answer, file = std::move(file), mm, wording = std::string(noShapesWording)] {
    LocalFile read;
    // A DWG is refused by its name before anything is read.
    if (!print::isDwgFile(file.name) && file.read) read = file.read();
    // The answer then carries the notice alone: no shapes, and an empty fileName.
    if (!read.refusal.empty()) {
      answer->notice = std::move(read.refusal);
      return;
    }
    *answer = importDxf(file.name, records::textOf(read.bytes), mm, wording);
  };
  // The order matters: the flag comes before any member, and the count drops before the ticket
  // check, or an overtaken import would leave reading() true for good.
  auto done = [this, alive = alive_, ticket, asker, answer, land = std::move(land)] {
    if (!*alive) return;
    --underWay_;
    // Overtaken by a later import: that one tells.
    if (ticket != begun_) return;
    store_.batch([&] {
      // Another notice shown meanwhile is left alone. The note may come from an overtaken import,
      // and it goes even when the record has been left.
      if (note_ && store_.state().notice == note_) store_.setNotice(std::nullopt);
      note_.reset();
      if (land && stillAsks(asker, store_)) land(std::move(*answer));
    });
  };
  ++underWay_;
  if (!aside_) {
    work();
    done();
    return;
  }
  // 4 MiB exactly shows the note, one byte less does not. It is set before the runner is called,
  // so a runner that finishes at once still finds it to take down.
  if (slow) {
    note_ = note;
    store_.setNotice(note);
  }
  aside_(std::move(work), std::move(done));
}

}  // namespace quorrel::ui
