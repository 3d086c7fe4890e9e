/*
 * Builds the dialog in which the user edits the materials table and moves the whole library in and
 * out of a file. Edits go to a LibraryEditor, a working copy made by startEditing, and reach the
 * store only through Save materials. Handlers that change the editor then call refreshView, which
 * writes the editor's rows, message and button states back to the widgets. Opening and closing
 * follow the store's libraryOpen flag, so closeLibrary sets that flag as well as shutting the
 * window.
 */
#include "app/panels/setup/library_dialog.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "app/model/library_file.h"
#include "app/model/settings.h"
#include "app/tooling/materials.h"
#include "app/ui/buttons.h"
#include "app/ui/fields.h"
#include "app/ui/file_dialogs.h"
#include "app/ui/number_field_model.h"
#include "app/ui/readouts.h"
#include "app/ui/stored_value.h"
#include "app/ui/theme.h"

namespace quorrel::panels::setup {

namespace {

// Rows as wide as the list's view at most.
class ListWidthDelegate : public QStyledItemDelegate {
 public:
  // The view is also the parent, so it owns the delegate and outlives it; the plain pointer kept
  // here stays valid.
  explicit ListWidthDelegate(QAbstractItemView* view) : QStyledItemDelegate(view), view_(view) {}
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The viewport's width leaves out the frame and the scroll bar. A hint of 300 in a 190 px
    // viewport becomes 190, while a shorter one keeps its own width.
    s.setWidth(std::min(s.width(), view_->viewport()->width()));
    return s;
  }

 private:
  QAbstractItemView* view_;
};

}  // namespace

namespace {
// The user's own table: the open parts' copies of their materials stay
// with the parts.
std::vector<records::Material> workingRows(store::StoreHub& hub) { return *materialsOf(hub).userRows(); }

// Copied into a vector of their own, so the editor can change the rows without touching the
// built-in table.
std::vector<records::Material> builtinRows() {
  const auto b = tooling::builtinMaterials();
  return {b.begin(), b.end()};
}
}  // namespace

// The widgets come first, then the connections, then startEditing, and the store bindings last.
// startEditing creates editor_ and fills the widgets through refreshView, so every widget that
// refreshView touches has to be made before it runs.
LibraryDialog::LibraryDialog(store::StoreHub& hub, ui::HostBridge* host, QWidget* anyWidgetOfWindow,
                             std::function<std::int64_t()> nowMs)
    : ui::OverlayDialog(anyWidgetOfWindow), hub_(hub), host_(host), nowMs_(std::move(nowMs)) {
  // A caller may pass its own clock; without one the system time in milliseconds is used.
  if (!nowMs_) nowMs_ = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // The Close button goes through closeLibrary, which tells the user about dropped edits and
  // clears libraryOpen. Escape would close the window without those steps.
  setEscapeCloses(false);
  setAccessibleName("Library");
  sheet()->setAccessibleName("Library");
  setSheetSize(1280, 0.94, 0.9);
  auto* outer = new QVBoxLayout(sheet());
  outer->setContentsMargins(16, 12, 16, 12);
  outer->setSpacing(10);

  // Title bar.
  auto* title = new QHBoxLayout;
  title->setSpacing(8);
  auto* heading = ui::makeLabel("Library", "heading");
  heading->setStyleSheet("font-size: 15px;");
  title->addWidget(heading);
  counts_ = ui::makeLabel({}, "soft");
  // The counts give way to the buttons on a narrow window: a second line,
  // every word kept.
  counts_->setWordWrap(true);
  ui::showsStored(counts_, "library.counts", [this] { return countsText(); });
  title->addWidget(counts_, 1);
  auto* exportButton = new ui::PlainButton("Export library file");
  exportButton->setToolTip(
      "One file with your saved tools, machines, materials, shop rates and company name");
  auto* importButton = new ui::PlainButton("Import library file");
  importButton->setToolTip("Bring in a library file from a backup or another computer");
  auto* close = new ui::PlainButton("Close");
  // Where the notices stay within reach once the terms are accepted.
  notices_ = new QPushButton("Open-source notices");
  notices_->setProperty("look", "link");
  notices_->setAccessibleName("Open-source notices");
  notices_->setToolTip("The open-source libraries Quorrel is built with, and their licences");
  // Stays hidden until setShowNotices supplies something to show.
  notices_->hide();
  connect(notices_, &QPushButton::clicked, this, [this] {
    if (showNotices_) showNotices_();
  });
  for (QPushButton* b : std::initializer_list<QPushButton*>{notices_, exportButton, importButton, close})
    title->addWidget(b);
  outer->addLayout(title);

  // Materials bar.
  auto* bar = new QHBoxLayout;
  bar->setSpacing(8);
  auto* materials = new QVBoxLayout;
  materials->setSpacing(2);
  materials->addWidget(ui::makeLabel("Materials", "heading"));
  auto* intro = new ui::NoteLabel(
      "The speed and feed each new layer starts with, for each material you cut. Pick a material to change "
      "its "
      "numbers.");
  materials->addWidget(intro);
  bar->addLayout(materials, 1);
  // The message shares the room left of the buttons with the introduction,
  // both wrapping, so a long file name in it cuts neither.
  message_ = ui::makeLabel({});
  message_->setAccessibleName("Library message");
  message_->setWordWrap(true);
  message_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // refreshView shows it once the editor has a message.
  message_->hide();
  bar->addWidget(message_, 1);
  auto* add = new ui::PlainButton("Add material");
  auto* builtins = new ui::PlainButton("Built-in values");
  builtins->setToolTip("Put the values the app ships with back in the table");
  save_ = new ui::PrimaryButton("Save materials");
  for (QPushButton* b : std::initializer_list<QPushButton*>{add, builtins, save_})
    bar->addWidget(b, 0, Qt::AlignBottom);
  outer->addLayout(bar);

  // Body: the list and the editor of the shown row.
  auto* body = new QHBoxLayout;
  body->setSpacing(12);
  list_ = new QListWidget;
  list_->setAccessibleName("Materials");
  list_->setFixedWidth(210);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setTextElideMode(Qt::ElideRight);
  // A row is no wider than the list, so a long name ends in "…" (whole on
  // hover) rather than running under the list's edge.
  list_->setItemDelegate(new ListWidthDelegate(list_));
  list_->setResizeMode(QListView::Adjust);
  list_->setStyleSheet(
      QString("QListWidget { background: #ffffff; border: 1px solid %1; } QListWidget::item { "
              "padding: 3px 6px; } QListWidget::item:selected { background: %2; color: %3; }")
          .arg(ui::hex(ui::Token::Rule), ui::hex(ui::Token::LayoutWash), ui::hex(ui::Token::Ink)));
  body->addWidget(list_);
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* editor = new QWidget;
  auto* ed = new QVBoxLayout(editor);
  ed->setContentsMargins(0, 0, 4, 0);
  ed->setSpacing(10);
  auto* nameRow = new QHBoxLayout;
  auto* nameBox = new QVBoxLayout;
  nameBox->setSpacing(2);
  nameBox->addWidget(ui::makeLabel("Material name", "soft"));
  name_ = new QLineEdit;
  name_->setAccessibleName("Material name");
  ui::showsStored(name_, "material.name", [this] { return qs(editor_->row().name); });
  name_->setFixedWidth(260);
  nameBox->addWidget(name_);
  nameRow->addLayout(nameBox);
  nameRow->addStretch(1);
  delete_ = new ui::PlainButton("Delete this material");
  nameRow->addWidget(delete_, 0, Qt::AlignBottom);
  ed->addLayout(nameRow);

  auto* grid = new QGridLayout;
  grid->setSpacing(10);
  using M = records::Material;
  using E = LibraryEditor;
  QWidget* face = card("Face milling", nullptr);
  // Each addNumber call ties a box to a getter and a setter, which must name the same value. The
  // refresh after an edit fills the box through the getter, so a mismatched pair would put the old
  // number back over the one just typed.
  addNumber(
      face, "cutting.facemill.sfm", "Cutting speed", "SFM", model::kSurfaceSpeed, std::nullopt,
      [](const M& m) { return m.cutting.facemill.sfm; },
      [](E& e, double v) { e.setSfm(FeedTool::FaceMill, v); });
  // Feeds are read through feedFieldView because what the field means depends on the material. The
  // label is handed out as well, so that refreshView can reword it for the row shown.
  addNumber(
      face, "cutting.facemill.feed", "Feed per tooth (per insert)", "in. per tooth", model::kChipLoad, 5,
      [](const M& m) { return feedFieldView(m.cutting.facemill, FeedTool::FaceMill).value; },
      [](E& e, double v) { e.setFeedOf(FeedTool::FaceMill, v); }, &faceFeedLabel_);
  // The note below this card is kept in a member, since its text and visibility change with the
  // row. The face milling card passes nullptr and gets none.
  QWidget* end = card("End milling", &endNote_);
  addNumber(
      end, "cutting.endmill.sfm", "Cutting speed", "SFM", model::kSurfaceSpeed, std::nullopt,
      [](const M& m) { return m.cutting.endmill.sfm; },
      [](E& e, double v) { e.setSfm(FeedTool::EndMill, v); });
  addNumber(
      end, "cutting.endmill.feed", "Feed per tooth", "in. per tooth", model::kChipLoad, 5,
      [](const M& m) { return feedFieldView(m.cutting.endmill, FeedTool::EndMill).value; },
      [](E& e, double v) { e.setFeedOf(FeedTool::EndMill, v); }, &endFeedLabel_);
  QWidget* drill = card("Drilling", &drillNote_);
  addNumber(
      drill, "cutting.drill.sfm", "Cutting speed", "SFM", model::kSurfaceSpeed, std::nullopt,
      [](const M& m) { return m.cutting.drill.sfm; }, [](E& e, double v) { e.setSfm(FeedTool::Drill, v); });
  addNumber(
      drill, "cutting.drill.feed", "Feed per turn of the drill", "in. per rev", model::kChipLoad, 5,
      [](const M& m) { return feedFieldView(m.cutting.drill, FeedTool::Drill).value; },
      [](E& e, double v) { e.setFeedOf(FeedTool::Drill, v); }, &drillFeedLabel_);
  // This note has a fixed text, so a local pointer is enough.
  QLabel* tapNote = nullptr;
  QWidget* tap = card("Tapping", &tapNote);
  tapNote->setText("A tap feeds one thread pitch per turn, so it has no feed to set.");
  addNumber(
      tap, "tapSfm", "Cutting speed", "SFM", model::kSurfaceSpeed, std::nullopt,
      [](const M& m) { return m.tapSfm; }, [](E& e, double v) { e.setTapSfm(v); });
  // A turning speed or feed, with the range the library file keeps of it.
  auto turningField = [this](QWidget* c, const char* key, const char* label, bool speed,
                             double records::Turning::*field) {
    // The flag picks the unit and the allowed range together, so a speed cannot end up with the
    // limits of a feed.
    addNumber(
        c, key, label, speed ? "SFM" : "in. per rev", speed ? model::kSurfaceSpeed : model::kChipLoad,
        std::nullopt,
        [field](const M& m) -> std::optional<double> {
          // A material without turning data shows blank boxes, not zeros that would look like real
          // settings.
          if (!m.turning) return std::nullopt;
          return (*m.turning).*field;
        },
        [field](E& e, double v) { e.setTurning(field, v); });
  };
  QWidget* turn = card("Turning: outside diameters and facing", nullptr);
  turningField(turn, "turning.sfm", "Roughing speed", true, &records::Turning::sfm);
  turningField(turn, "turning.roughIpr", "Roughing feed", false, &records::Turning::roughIpr);
  turningField(turn, "turning.finishSfm", "Finishing speed", true, &records::Turning::finishSfm);
  turningField(turn, "turning.finishIpr", "Finishing feed", false, &records::Turning::finishIpr);
  QWidget* bore = card("Boring: inside diameters", nullptr);
  turningField(bore, "turning.boreSfm", "Roughing speed", true, &records::Turning::boreSfm);
  turningField(bore, "turning.boreRoughIpr", "Roughing feed", false, &records::Turning::boreRoughIpr);
  turningField(bore, "turning.boreFinishSfm", "Finishing speed", true, &records::Turning::boreFinishSfm);
  turningField(bore, "turning.boreFinishIpr", "Finishing feed", false, &records::Turning::boreFinishIpr);
  // Two columns: the window is never narrower than 768 px.
  const QWidget* cards[] = {face, end, drill, tap, turn, bore};
  // Fills the grid row by row: index 3, tapping, lands in row 1, column 1. The cast is needed
  // because the array holds const pointers and addWidget takes a plain one.
  for (int i = 0; i < 6; ++i) grid->addWidget(const_cast<QWidget*>(cards[i]), i / 2, i % 2);
  ed->addLayout(grid);
  auto* closing = new ui::NoteLabel(
      "SFM is surface feet per minute, the cutting speed at the edge of the tool or the part. The app turns "
      "it into "
      "RPM for each tool's diameter. Reamers, port tools, grooving, cutoff and threading are worked out from "
      "these "
      "numbers. Any layer can still have its own speed and feed typed over these. A saved quote keeps its "
      "own copy "
      "of its material, so an old quote times the same after you change this table.");
  ed->addWidget(closing);
  ed->addStretch(1);
  scroll->setWidget(editor);
  body->addWidget(scroll, 1);
  outer->addLayout(body, 1);

  connect(close, &QPushButton::clicked, this, [this] { closeLibrary(); });
  // The file is made from the saved settings, not from the working copy, so edits that have not
  // been saved are not in it.
  connect(exportButton, &QPushButton::clicked, this, [this] {
    if (!host_) return;
    const model::SettingsStore* settings = hub_.store().env().settings;
    // Stands in when the store has no settings, so a library can still be made, from empty ones.
    // It is declared out here because the call below may bind to it.
    const model::MemorySettings none;
    const model::LibraryFile library = model::makeLibraryFile(settings ? *settings : none);
    // One saved before there were bounds, past them, would not come back.
    if (const auto over = model::libraryOver(library)) {
      editor_->exportRefused(*over);
    } else {
      const std::string text = model::writeLibraryFile(library);
      const ui::SaveResult result = host_->saveFile(std::string(model::kLibraryFileName),
                                                    std::vector<std::uint8_t>(text.begin(), text.end()));
      // The outcome goes to the editor, which words the message that refreshView then shows.
      editor_->exported(result, host_->lastSaveFailure());
    }
    refreshView();
  });
  connect(importButton, &QPushButton::clicked, this, [this] {
    // Does nothing until a file chooser has been supplied. An empty answer from it, as when no
    // file is picked, also changes nothing.
    if (!choice_) return;
    if (auto file = choice_(this, "Library file (*.json)")) importFile(*file);
  });
  connect(add, &QPushButton::clicked, this, [this] {
    editor_->add(nowMs_());
    refreshView();
  });
  connect(builtins, &QPushButton::clicked, this, [this] {
    // Hands the rows to the working copy only. The stored table keeps its values until the user
    // saves.
    editor_->builtins(builtinRows());
    refreshView();
  });
  connect(save_, &QPushButton::clicked, this, [this] {
    // An empty result means there is nothing to apply. The store can still turn the rows down for
    // going past a limit, and that limit goes back to the editor so the user sees why.
    if (auto rows = editor_->save()) {
      if (const auto over = hub_.store().applyMaterials(std::move(*rows))) editor_->saveRefused(*over);
    }
    refreshView();
  });
  connect(delete_, &QPushButton::clicked, this, [this] {
    editor_->remove();
    refreshView();
  });
  // The highlight is the shown row, however it moves: a click, the arrows,
  // Home, End or a typed letter.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
    // Qt reports -1 when no row is current, for instance after the list is emptied. Cast to an
    // unsigned index it would become a huge number.
    if (row < 0) return;
    editor_->select(static_cast<std::size_t>(row));
    refreshView();
  });
  // Ctrl+click would take the highlight off the shown row.
  connect(list_, &QListWidget::itemSelectionChanged, this, [this] {
    // refreshView selects the editor's row again. Its signal blocker keeps that from coming back
    // here.
    if (list_->selectedItems().isEmpty()) refreshView();
  });
  // textEdited fires for typing but not for setText, so refreshView can write the name without
  // setting this off.
  connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) {
    editor_->setName(us(t));
    refreshView();
  });

  // Run here so the editor exists before the dialog is first shown, and again at each opening,
  // which starts from the stored table and drops whatever was left of the last session.
  startEditing();
  connect(this, &ui::ModalOverlay::opened, this, [this] { startEditing(); });
  // The counts follow saved tools, saved machines and the library's revision, which can change
  // while the dialog is up. The rows being edited are left alone, so a store change here does not
  // wipe unsaved work.
  store::bind(
      hub_, this,
      [](const store::State& s) { return std::make_tuple(s.savedTools, s.savedMachines, s.libraryRev); },
      [this](const auto&) { refreshCounts(); });
  // Other code opens or closes the dialog by setting the flag. The isOpen tests keep a window
  // already in the wanted state from being opened or closed twice.
  store::bind(
      hub_, this, [](const store::State& s) { return s.libraryOpen; },
      [this](bool open) {
        if (open && !isOpen()) this->open();
        if (!open && isOpen()) this->close();
      });
}

// Makes an empty framed card and leaves the rows to addNumber. When note is given, a NoteLabel is
// placed under the rows and handed back through it; the card's layout owns the placing, the caller
// only keeps the pointer.
QWidget* LibraryDialog::card(const QString& title, QLabel** note) {
  auto* c = new QFrame;
  c->setObjectName("libraryCard");
  c->setStyleSheet(
      QString("QFrame#libraryCard { background: #ffffff; border: 1px solid %1; border-radius: 4px; }")
          .arg(ui::hex(ui::Token::Rule)));
  auto* l = new QVBoxLayout(c);
  l->setContentsMargins(10, 8, 10, 8);
  l->setSpacing(4);
  l->addWidget(ui::makeLabel(title, "heading"));
  auto* rows = new QVBoxLayout;
  rows->setSpacing(4);
  l->addLayout(rows);
  // The layout travels as a void pointer in a property, so addNumber can find it from the card
  // alone. Both ends must use QVBoxLayout, since nothing checks the type on the way back.
  c->setProperty("rows", QVariant::fromValue<void*>(rows));
  if (note) {
    *note = new ui::NoteLabel;
    l->addWidget(*note);
  }
  l->addStretch(1);
  return c;
}

// Adds one labelled number to a card made by card(); another widget lacks the "rows" property and
// would give a null layout. The box is recorded in numbers_ with its getter, which is how
// refreshView reaches it when the shown row changes.
void LibraryDialog::addNumber(QWidget* card, const char* field, const QString& label, const QString& unit,
                              const model::NumberRange& range, std::optional<int> decimals,
                              std::function<std::optional<double>(const records::Material&)> value,
                              std::function<void(LibraryEditor&, double)> set, QLabel** labelOut) {
  auto* rows = static_cast<QVBoxLayout*>(card->property("rows").value<void*>());
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  auto* text = ui::makeLabel(label, "soft");
  text->setWordWrap(true);
  row->addWidget(text, 1);
  auto* box = new ui::LooseNumberEdit(range, false, decimals, 76);
  box->setAccessibleName(label);
  row->addWidget(box);
  auto* unitLabel = ui::makeLabel(unit, "unit");
  unitLabel->setFixedWidth(78);
  row->addWidget(unitLabel);
  rows->addLayout(row);
  auto* refusal = new ui::RefusalNote;
  // The note watches the box, so it has a line of its own directly beneath the number it speaks
  // of.
  refusal->watch(box);
  rows->addWidget(refusal);
  // Blank, negative or unreadable text leaves the value alone.
  box->setOnChange([this, set](std::optional<double> v) {
    // Leaving before refreshView also means that setValue is not called over text the user is
    // still typing.
    if (!v) return;
    set(*editor_, *v);
    refreshView();
  });
  // What the box shows is the shown row of the working copy, which stands
  // for the table until it is saved.
  ui::showsStored(box, QStringLiteral("material.") + field, [this, value, decimals] {
    return qs(ui::looseNumberText(value(editor_->row()), decimals));
  });
  // The getter is moved only here, after the lambda above has taken its copy. Moved any earlier,
  // that copy would be left without a function to call.
  numbers_.push_back({box, text, std::move(value)});
  if (labelOut) *labelOut = text;
}

// Replaces the working copy with a fresh one from the hub, so unsaved edits are lost. Lambdas
// reach the editor through the member and not through a saved pointer, which is why they keep
// working after the swap.
void LibraryDialog::startEditing() {
  editor_ = std::make_unique<LibraryEditor>(workingRows(hub_));
  refreshView();
  refreshCounts();
}

QString LibraryDialog::countsText() const {
  const store::State& s = hub_.state();
  const model::SettingsStore* settings = hub_.store().env().settings;
  // True only when a custom table can be loaded from the settings. With no settings store at all
  // it counts as not having one.
  const bool own = settings && model::loadCustomMaterials(*settings).has_value();
  return qs(libraryCountsText(s.savedTools->size(), s.savedMachines->size(), own));
}

void LibraryDialog::refreshCounts() { counts_->setText(countsText()); }

// Brings the widgets in line with the editor and may be called after any change, even one that
// turned out to do nothing. It needs at least one row, since the shown row is read without a test.
void LibraryDialog::refreshView() {
  const auto& rows = editor_->rows();
  // The list is set from the working copy; its own signals would set it back.
  const QSignalBlocker quiet(list_);
  // Rebuilt only when the number of rows differs, for example after adding or deleting. Otherwise
  // the items stay and only their texts are compared, so typing a name does not empty the list on
  // each key.
  if (list_->count() != static_cast<int>(rows.size())) {
    list_->clear();
    for (std::size_t i = 0; i < rows.size(); ++i) list_->addItem(QString());
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const QString name = qs(materialListName(rows[i]));
    QListWidgetItem* item = list_->item(static_cast<int>(i));
    if (item->text() != name) {
      item->setText(name);
      item->setToolTip(ui::plainTip(name));
    }
  }
  // Current row and selection are set together, which also brings back a highlight that Ctrl+click
  // took away.
  list_->setCurrentRow(static_cast<int>(editor_->shown()), QItemSelectionModel::ClearAndSelect);
  const records::Material& m = editor_->row();
  // Setting the text moves the cursor to the end of the field. Skipping it when nothing differs
  // lets the user type in the middle of a name.
  if (name_->text() != qs(m.name)) name_->setText(qs(m.name));
  delete_->setEnabled(editor_->canDelete());
  // Runs for all the boxes, because a change of row changes each number at once.
  for (const NumberRow& n : numbers_) n.box->setValue(n.value(m));
  faceFeedLabel_->setText(qs(feedFieldView(m.cutting.facemill, FeedTool::FaceMill).label));
  const FeedFieldView endFeed = feedFieldView(m.cutting.endmill, FeedTool::EndMill);
  const FeedFieldView drillFeed = feedFieldView(m.cutting.drill, FeedTool::Drill);
  endFeedLabel_->setText(qs(endFeed.label));
  drillFeedLabel_->setText(qs(drillFeed.label));
  // The explanation appears only when this material's feed is given as a percentage. Otherwise it
  // is emptied and hidden, so the card does not keep a blank line.
  endNote_->setText(endFeed.percent ? qs(percentFeedNote(FeedTool::EndMill)) : QString());
  endNote_->setVisible(endFeed.percent);
  drillNote_->setText(drillFeed.percent ? qs(percentFeedNote(FeedTool::Drill)) : QString());
  drillNote_->setVisible(drillFeed.percent);
  message_->setText(qs(editor_->message()));
  // Decided from the label's own text, so an empty message takes no room in the bar.
  message_->setVisible(!message_->text().isEmpty());
  message_->setStyleSheet(editor_->messageIsError()
                              ? QString("color: %1; font-weight: 600;").arg(ui::hex(ui::Token::Warn))
                              : QString("color: %1;").arg(ui::hex(ui::Token::Stock)));
  // Lit only while the working copy has unsaved changes, the same test closeLibrary uses to decide
  // whether edits are being dropped.
  save_->setEnabled(editor_->unsaved());
  refreshCounts();
}

// The button shows exactly when there is something to call; passing an empty function hides it
// again.
void LibraryDialog::setShowNotices(std::function<void()> show) {
  showNotices_ = std::move(show);
  notices_->setVisible(static_cast<bool>(showNotices_));
}

// Takes the first thing that stops the import: the file was refused before reading, its contents
// pass a limit, it is not a library, or the store turns it down. Only when none of these applies
// has the store taken it in. Each outcome leaves its message with the editor, and the refresh at
// the end shows it.
void LibraryDialog::importFile(const ChosenFile& file) {
  // A refused file is not parsed; an empty result stands in so that the tests below can share one
  // variable.
  const model::LibraryRead read =
      file.refusal.empty() ? model::readLibraryText(textOf(file)) : model::LibraryRead{};
  if (!file.refusal.empty()) {
    editor_->fileRefused(file.refusal);
  } else if (read.over) {
    // The last argument tells the two limit cases apart: false when the file is too large by
    // itself, true when it is so only together with what is already saved.
    editor_->importRefused(us(file.name), *read.over, false);
  } else if (!read.library) {
    editor_->importRefused(us(file.name));
  } else if (const auto over = hub_.store().importLibrary(*read.library)) {
    // Within the bounds alone, past them with what is saved already.
    editor_->importRefused(us(file.name), *over, true);
  } else {
    // The rows are read again after importLibrary has run, so the editor is given the table as the
    // import left it.
    editor_->imported(workingRows(hub_), *read.library);
  }
  refreshView();
}

void LibraryDialog::closeLibrary() {
  // Read before the flag changes, while the editor still holds the edits in question.
  const bool dropped = editor_->unsaved();
  // Batched so that the notice and the closing reach the store's listeners as one change.
  hub_.store().batch([&] {
    if (dropped) hub_.store().setNotice(std::string(kDroppedNotice));
    hub_.store().setLibraryOpen(false);
  });
  // The binding on libraryOpen may have closed the window already, so this closes it only if it is
  // still open.
  if (isOpen()) close();
}

}  // namespace quorrel::panels::setup
