// The panel fields in a window: typing, refreshes that do not call back,
// and sizes that follow the panel's width.
#include "app/ui/fields.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/keyed_list.h"
#include "app/ui/readouts.h"
#include "app/ui/scaled_panel.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::ui {
namespace {

using testing::findByAccessibleName;
using testing::showActive;
using testing::typeInto;

// A field wired as a panel wires it: each report goes to the "store", and
// the store's value comes back through setValue.
struct StoreLoop {
  explicit StoreLoop(NumberField& field) {
    field.setOnChange([this, &field](std::optional<double> v) {
      reports.push_back(v);
      field.setValue(v);
    });
  }
  std::vector<std::optional<double>> reports;
};

TEST(NumberField, TypedTextIsNeverReformattedUnderTheCursor) {
  QWidget window;
  auto* field = new NumberField("Depth", model::kLength, &window);
  field->setDisplayUnit(model::unitOf(model::QuantityKind::Length, records::Units::In));
  field->setValue(0.25);
  StoreLoop store(*field);
  ASSERT_TRUE(showActive(&window));
  QLineEdit* box = findByAccessibleName<QLineEdit>(&window, "Depth");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), "0.25");

  typeInto(box, "0.50");
  EXPECT_EQ(box->text(), "0.50");
  EXPECT_EQ(box->cursorPosition(), 4);
  EXPECT_EQ(store.reports.back(), 0.5);

  // A letter gets in and is refused under the row, the value the edit
  // began with held; a unit switch rewrites at once.
  QTest::keyClicks(box, "x");
  EXPECT_EQ(box->text(), "0.50x");
  EXPECT_TRUE(field->refusalNote()->isVisible());
  EXPECT_EQ(field->refusalNote()->text(), "Type a number.");
  EXPECT_GT(field->refusalNote()->y(), box->geometry().bottom());
  EXPECT_EQ(store.reports.back(), 0.25);
  EXPECT_EQ(box->text(), "0.50x") << "the text stays while the start is held";
  field->setDisplayUnit(model::unitOf(model::QuantityKind::Length, records::Units::Mm));
  EXPECT_EQ(box->text(), "6.35");
  EXPECT_FALSE(field->refusalNote()->isVisible());
  EXPECT_EQ(field->unitLabel()->text(), "mm");
}

TEST(NumberField, EmptyingAFieldWhoseBlankMeansAValueKeepsTheBoxEmpty) {
  QWidget window;
  auto* field = new NumberField("Feed override", model::kPercent, &window);
  field->setDp(0);
  field->setUnit("%");
  field->setBlankValue(100);
  field->setValue(100);
  StoreLoop store(*field);
  ASSERT_TRUE(showActive(&window));
  QLineEdit* box = field->box();
  EXPECT_EQ(box->placeholderText(), "100");

  typeInto(box, "");
  EXPECT_EQ(box->text(), "");
  QTest::keyClicks(box, "5");
  EXPECT_EQ(box->text(), "5");  // not "1005"
  EXPECT_EQ(store.reports, (std::vector<std::optional<double>>{100, 5}));
}

// A field whose store takes only what its rule allows (as a panel's store
// action does), beside another box to which Tab takes the focus.
struct GuardedField {
  QWidget window;
  NumberField* field = new NumberField("Clearance", model::kLength);
  QLineEdit* next = new QLineEdit;
  std::optional<double> stored;

  GuardedField(std::optional<double> start, const std::function<bool(std::optional<double>)>& takes)
      : stored(start) {
    auto* column = new QVBoxLayout(&window);
    column->addWidget(field);
    column->addWidget(next);
    field->setValue(stored);
    field->setOnChange([this, takes](std::optional<double> v) {
      if (!takes(v)) return;
      stored = v;
      field->setValue(stored);
    });
  }
  // Clicks into the box, selects what it holds and types over it.
  void typeOver(const QString& text) {
    testing::clickThrough(field->box());
    testing::keyThrough(field->box(), Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty()) testing::keyThrough(field->box(), Qt::Key_Backspace);
    testing::typeThrough(field->box(), text);
  }
};

// What is typed stays while the box has the focus; once the focus leaves,
// the box shows what is stored, whatever the store made of the typing.
TEST(NumberField, OnceTheFocusLeavesTheBoxShowsWhatIsStored) {
  auto any = [](std::optional<double>) { return true; };
  auto aboveZero = [](std::optional<double> v) { return v && *v > 0; };
  struct Case {
    const char* name;
    std::optional<double> start;
    std::function<bool(std::optional<double>)> takes;
    QString typed;
    QString shown;  // after the focus left
  };
  const Case cases[] = {
      {"refused for its minimum", 15, any, "-1", "15"},
      {"emptied where the store keeps its size", 2, aboveZero, "", "2"},
      {"zero refused by the store", 2, aboveZero, "0", "2"},
      {"half typed", 2, any, "1.", "1"},
      {"trailing zeros", 2, any, "0.50", "0.5"},
      {"emptied where blank stores 0", 2, any, "", "0"},
      {"a decimal comma", 2, any, "6,8", "6.8"},
      {"letters", 2, any, "abc", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedField f(c.start, c.takes);
    ASSERT_TRUE(showActive(&f.window));
    f.typeOver(c.typed);
    EXPECT_EQ(f.field->box()->text().toStdString(),
              c.typed.toStdString());  // never rewritten under the typing
    testing::keyThrough(f.field->box(), Qt::Key_Tab);
    ASSERT_TRUE(f.next->hasFocus());
    EXPECT_EQ(f.field->box()->text().toStdString(), c.shown.toStdString());
  }
}

// A value of another record replaces what was typed for the last one, even
// when the two values are the same and the box keeps the focus.
TEST(NumberField, AnotherRecordShowsItsValueOverTheTyping) {
  GuardedField f(15, [](std::optional<double>) { return true; });
  f.field->setRecord("setup 1");
  ASSERT_TRUE(showActive(&f.window));
  f.typeOver("-1");
  f.field->setValue(15);  // the same record again: the typing stays
  EXPECT_EQ(f.field->box()->text().toStdString(), "-1");
  f.field->setRecord("setup 2");
  f.field->setValue(15);
  EXPECT_TRUE(f.field->box()->hasFocus());
  EXPECT_EQ(f.field->box()->text().toStdString(), "15");
}

TEST(Fields, RefreshesNeverCallBackAndEditsDo) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* number = new NumberField("Stepover", model::kLength);
  auto* text = new TextField("Layer name");
  auto* select = new SelectField("Material");
  auto* check = new CheckField("Climb");
  auto* area = new TextArea("Notes");
  for (QWidget* w : std::initializer_list<QWidget*>{number, text, select, check, area}) layout->addWidget(w);
  select->setOptions({{"al", "Aluminium 6061"}, {"ss", "Stainless 304"}});
  QStringList heard;
  number->setOnChange([&](std::optional<double>) { heard << "number"; });
  text->setOnChange([&](const QString& v) { heard << "text:" + v; });
  select->setOnChange([&](const QString& v) { heard << "select:" + v; });
  check->setOnChange([&](bool v) { heard << QString("check:%1").arg(v); });
  area->setOnChange([&](const QString& v) { heard << "area:" + v; });
  ASSERT_TRUE(showActive(&window));

  number->setValue(0.4);
  text->setValue("Pocket <1>");
  select->setValue("ss");
  check->setChecked(true);
  area->setValue("Deburr");
  EXPECT_TRUE(heard.isEmpty());
  EXPECT_EQ(select->box()->currentText(), "Stainless 304");

  typeInto(text->box(), "P2");
  emit select->box()->activated(0);
  QTest::mouseClick(check->box(), Qt::LeftButton, {}, QPoint(6, check->box()->height() / 2));
  typeInto(area->box(), "!", false);
  EXPECT_EQ(heard, (QStringList{"text:P", "text:P2", "select:al", "check:0", "area:!Deburr"}));

  // A value no option has shows no option.
  select->setValue("brass");
  EXPECT_EQ(select->box()->currentIndex(), -1);
}

// A value longer than its box reads from its start once the focus leaves
// it, or when it is shown unfocused, and its whole text is its tooltip.
TEST(LooseNumberEdit, ALongValueReadsFromItsStartWithTheWholeAsItsTip) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* cell = new LooseNumberEdit(model::kMoney, true, std::nullopt, 64);
  cell->setOnChange([cell](std::optional<double> v) { cell->setValue(v); });
  auto* lots = new QLineEdit;
  lots->setFixedWidth(90);
  tipWhenCut(lots);
  auto* other = new QLineEdit;
  for (QWidget* w : std::initializer_list<QWidget*>{cell, lots, other}) layout->addWidget(w);
  ASSERT_TRUE(showActive(&window));
  typeInto(cell, "1234567890.125");
  typeInto(lots, "1, 10, 25, 100, 1000, 5000");
  testing::clickThrough(other);
  for (QLineEdit* box : {static_cast<QLineEdit*>(cell), lots}) {
    EXPECT_EQ(box->cursorPosition(), 0) << box->text().toStdString();
    EXPECT_EQ(box->toolTip(), box->text());
  }
  cell->setValue(98765432.5);
  EXPECT_EQ(cell->cursorPosition(), 0);
  EXPECT_EQ(cell->toolTip(), "98765432.5");
}

TEST(LooseNumberEdit, KeepsTheTypedTextUntilTheFocusLeaves) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* edit = new LooseNumberEdit(model::kMoney, true, std::nullopt, 64);
  auto* other = new QLineEdit;
  layout->addWidget(edit);
  layout->addWidget(other);
  std::vector<std::optional<double>> reports;
  edit->setOnChange([&](std::optional<double> v) {
    reports.push_back(v);
    if (v) edit->setValue(*v);
  });
  edit->setValue(85);
  ASSERT_TRUE(showActive(&window));

  auto* note = new RefusalNote;
  layout->addWidget(note);
  note->watch(edit);

  typeInto(edit, "90.");
  EXPECT_EQ(edit->text(), "90.");
  typeInto(edit, "-3");
  EXPECT_EQ(edit->text(), "-3");
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "Type a number of 0 or more.");
  // Refused, the text holds the value its edit began with, not the 90 its
  // first keys stored; once the focus leaves, the box shows it.
  other->setFocus();
  EXPECT_EQ(edit->text(), "85");
  EXPECT_FALSE(note->isVisible());
  typeInto(edit, "");
  EXPECT_EQ(reports, (std::vector<std::optional<double>>{9, 90, 90, 85, std::nullopt}));
  EXPECT_EQ(edit->width(), 64);

  // A value the view puts over the typing (an undo) ends the refusal.
  typeInto(edit, "abc");
  EXPECT_TRUE(note->isVisible());
  edit->setText("85");
  EXPECT_FALSE(note->isVisible());

  // Retyped to the rounded text it shows, a box keeps the value it holds.
  auto* rounded = new LooseNumberEdit(model::kLength, false, 3, 64);
  layout->addWidget(rounded);
  std::optional<double> kept;
  rounded->setOnChange([&](std::optional<double> v) { kept = v; });
  rounded->setValue(1.0 / 72);
  rounded->show();
  EXPECT_EQ(rounded->text(), "0.014");
  typeInto(rounded, "0.014 ");
  EXPECT_EQ(kept, 1.0 / 72);
  typeInto(rounded, "0.015");
  EXPECT_EQ(kept, 0.015);
}

// The edit runs of a store that keeps numbers up to 50 (its door refuses
// more): the box holds the number it began with while its text stands for
// none, through the runs, and says why a number it reported was refused, in
// the store's words.
constexpr const char* kPastTheDoor = "That is more than this store keeps.";
struct DoorStore : EditRuns {
  explicit DoorStore(NumberField& f) : field(f) {
    setEditRuns(this);
    field.setOnChange([this](std::optional<double> v) {
      if (v && *v > 50) {
        refusedLast = kPastTheDoor;
        return;
      }
      stored = v;
      field.setValue(stored);
    });
  }
  ~DoorStore() override { setEditRuns(nullptr); }
  void begin() override {
    atBegin = stored;
    log << "begin";
  }
  bool holdStart() override {
    if (stored == atBegin) return false;
    stored = atBegin;
    field.setValue(stored);
    log << "held";
    return true;
  }
  void end() override { log << "end"; }
  void ownChange(bool on) override {
    if (on) refusedLast.clear();
  }
  std::string refused() override { return refusedLast; }

  NumberField& field;
  std::optional<double> stored = 2;
  std::optional<double> atBegin;
  std::string refusedLast;
  QStringList log;
};

TEST(NumberField, WhileItsTextStandsForNoNumberTheStoreHoldsTheStart) {
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* field = new NumberField("Width", model::kTrueLength);
  auto* next = new QLineEdit;
  column->addWidget(field);
  column->addWidget(next);
  DoorStore store(*field);
  field->setValue(store.stored);
  ASSERT_TRUE(showActive(&window));
  const struct {
    const char* text;
    std::optional<double> stored;
    const char* refusal;
  } keys[] = {
      {"1", 1, ""},
      {"1e", 2, ""},
      {"1e1", 10, ""},
      {"1e3", 2, kPastTheDoor},
      {"1e30", 2, "Type a number of at most 100,000."},
      {"1e308", 2, "Type a number of at most 100,000."},
      {"4", 4, ""},
      {"4,", 4, ""},
      {"4,5", 4.5, ""},
      {"4,500", 2, "Use a point for decimals: 4.500"},
  };
  testing::clickThrough(field->box());
  for (const auto& k : keys) {
    SCOPED_TRACE(k.text);
    field->box()->selectAll();
    testing::typeThrough(field->box(), k.text);
    EXPECT_EQ(field->box()->text(), k.text) << "never rewritten under the typing";
    EXPECT_EQ(store.stored, k.stored);
    EXPECT_EQ(field->refusalNote()->isVisible() ? field->refusalNote()->text().toStdString() : "", k.refusal);
  }
  EXPECT_EQ(store.log.count("begin"), 1);
  testing::keyThrough(field->box(), Qt::Key_Tab);
  ASSERT_TRUE(next->hasFocus());
  EXPECT_EQ(store.log.last(), "end");
  EXPECT_EQ(field->box()->text(), "2");
  EXPECT_FALSE(field->refusalNote()->isVisible());
}

TEST(ScaledPanel, SizesFollowThePanelWidth) {
  // The program's base font, which the kit's sheet at scale 1 leaves as it is.
  const QFont appFont = QApplication::font();
  QApplication::setFont(uiFont());
  ScaledPanel panel(184);
  auto* layout = new QVBoxLayout(panel.content());
  auto* section = new PanelSection("Cut");
  auto* field = new NumberField("Depth", model::kLength);
  section->addWidget(field);
  layout->addWidget(section);
  panel.resize(368, 400);
  panel.show();
  QTRY_COMPARE(panel.scale().factor(), 2.0);
  QApplication::processEvents();
  // The box is 64 px before scaling, or as wide as a millimetre value with
  // three decimals needs in the font of the moment.
  const int wide = field->box()->width();
  EXPECT_GE(wide, 128);
  field->box()->setText("1234.567");
  EXPECT_TRUE(field->box()->toolTip().isEmpty());  // shown whole: no tooltip needed
  field->box()->setText("1234567.8901");
  EXPECT_EQ(field->box()->toolTip(), "1234567.8901");  // cut: whole on hover
  EXPECT_EQ(field->label()->font().pixelSize(), 24);
  // The unit slot holds the longest unit of either system, whole.
  field->setUnit("mm/min");
  QApplication::processEvents();
  EXPECT_GE(field->unitLabel()->width(), field->unitLabel()->sizeHint().width());
  EXPECT_GE(field->unitLabel()->width(), 72);
  EXPECT_EQ(section->title()->font().pixelSize(), 24);
  EXPECT_EQ(panel.content()->width(), panel.viewport()->width());

  // A row added later takes the panel's scale at once.
  auto* late = new NumberField("Stepdown", model::kLength);
  section->addWidget(late);
  QApplication::processEvents();
  EXPECT_EQ(late->box()->width(), wide);

  panel.resize(184, 400);
  QTRY_COMPARE(panel.scale().factor(), 1.0);
  QApplication::processEvents();
  EXPECT_LT(field->box()->width(), wide);
  EXPECT_GE(field->box()->width(), 64);
  EXPECT_EQ(field->label()->font().pixelSize(), 12);
  QApplication::setFont(appFont);
}

TEST(KeyedList, RowsAreKeptByKeySoTypingSurvives) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  int made = 0;
  KeyedList<QString, QLineEdit> rows(layout, [&](const QString& id) {
    ++made;
    auto* e = new QLineEdit(id);
    e->setAccessibleName(id);
    return e;
  });
  rows.sync({"a", "b", "c"});
  ASSERT_TRUE(showActive(&window));
  QLineEdit* b = rows.row("b");
  typeInto(b, "Pocket", false);

  rows.sync({"c", "b", "x"});  // a leaves, x comes, b and c swap places
  EXPECT_EQ(made, 4);
  EXPECT_EQ(rows.row("b"), b);
  EXPECT_TRUE(b->hasFocus());
  EXPECT_EQ(b->text(), "bPocket");
  EXPECT_EQ(rows.row("a"), nullptr);
  std::vector<QWidget*> order;
  for (int i = 0; i < layout->count(); ++i) order.push_back(layout->itemAt(i)->widget());
  EXPECT_EQ(order, (std::vector<QWidget*>{rows.row("c"), b, rows.row("x")}));
}

TEST(ModeToggleButton, PressedWhileItsModeIsCurrentAndAClickTogglesBack) {
  testing::StoreHubFixture f;
  ModeToggleButton measure(f.h(), store::Mode::Measure, "Measure");
  QTest::mouseClick(&measure, Qt::LeftButton);
  EXPECT_EQ(f.st().mode, store::Mode::Measure);
  EXPECT_TRUE(hasPressedLook(&measure));
  QTest::mouseClick(&measure, Qt::LeftButton);
  EXPECT_EQ(f.st().mode, store::Mode::Pan);
  EXPECT_FALSE(hasPressedLook(&measure));
  f.s().setMode(store::Mode::Measure);  // from elsewhere
  EXPECT_TRUE(hasPressedLook(&measure));

  setDisabledReason(&measure, "Calibrate this page first", "Measure a distance");
  EXPECT_FALSE(measure.isEnabled());
  EXPECT_EQ(measure.toolTip(), "Calibrate this page first");
  setDisabledReason(&measure, "", "Measure a distance");
  EXPECT_TRUE(measure.isEnabled());
  EXPECT_EQ(measure.toolTip(), "Measure a distance");
}

TEST(SegmentedGroup, PressesTheCurrentValueAndPassesOnClicks) {
  SegmentedGroup group({{"mill", "Mill"}, {"lathe", "Lathe"}});
  QStringList heard;
  group.setOnChange([&](const QString& v) { heard << v; });
  group.setValue("mill");
  EXPECT_TRUE(hasPressedLook(group.button("mill")));
  EXPECT_FALSE(hasPressedLook(group.button("lathe")));
  QTest::mouseClick(group.button("lathe"), Qt::LeftButton);
  EXPECT_EQ(heard, QStringList{"lathe"});
  EXPECT_TRUE(hasPressedLook(group.button("mill")));  // until the store says otherwise
}

TEST(Disclosures, OpenByClickAndReportOnlyClicks) {
  HowThisWorks how;
  how.addNote("Stepover is the share of the tool that cuts.");
  CollapsibleSection section("Tool");
  section.setSummary("1/2 in end mill");
  how.show();
  section.show();
  QSignalSpy heard(&section, &CollapsibleSection::toggled);
  EXPECT_FALSE(how.isOpen());
  EXPECT_EQ(how.header()->text(), "▸ How this works");
  QTest::mouseClick(how.header(), Qt::LeftButton);
  EXPECT_TRUE(how.isOpen());
  EXPECT_TRUE(how.body()->itemAt(0)->widget()->isVisible());

  section.setOpen(false);  // from the view: no signal
  EXPECT_EQ(heard.count(), 0);
  QTest::mouseClick(section.header(), Qt::LeftButton);
  ASSERT_EQ(heard.count(), 1);
  EXPECT_TRUE(heard.at(0).at(0).toBool());
  EXPECT_EQ(section.header()->text(), "▼ Tool");
}

TEST(Disclosures, TellAssistiveTechnologyWhetherTheyAreOpen) {
  CollapsibleSection section("Stock");
  section.show();
  QAccessibleInterface* header = QAccessible::queryAccessibleInterface(section.header());
  ASSERT_TRUE(header);
  EXPECT_EQ(header->role(), QAccessible::Button);
  EXPECT_EQ(header->text(QAccessible::Name), "Stock");
  EXPECT_TRUE(header->state().expandable);
  EXPECT_TRUE(header->state().expanded);
  section.setOpen(false);
  EXPECT_FALSE(header->state().expanded);
  EXPECT_TRUE(header->state().collapsed);
  // Pressed by assistive technology, it opens as a click does.
  ASSERT_TRUE(header->actionInterface());
  header->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(section.isOpen());
  EXPECT_TRUE(header->state().expanded);
}

TEST(Fields, ANumberFieldNeverAsksForMoreWidthThanItsBoxAndUnit) {
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* field = new NumberField("Tool change to part, X/Y", model::kSignedLength);
  field->setUnit("mm/min");
  col->addWidget(field);
  window.resize(field->box()->width() + field->unitLabel()->width() + 30, 200);
  window.show();
  QApplication::processEvents();
  // Too narrow for a word of the label beside the box: the label takes a
  // line of its own above it, whole.
  EXPECT_LE(field->minimumSizeHint().width(), field->box()->width() + field->unitLabel()->width());
  EXPECT_LE(field->label()->geometry().bottom(), field->box()->geometry().top());
  EXPECT_GE(field->label()->height(), field->label()->heightForWidth(field->label()->width()));
  EXPECT_GE(field->unitLabel()->width(), field->unitLabel()->sizeHint().width());
  // With room, the label stands beside the box.
  window.resize(400, 200);
  QApplication::processEvents();
  EXPECT_EQ(field->label()->geometry().top(), 0);
  EXPECT_LT(field->label()->geometry().right(), field->box()->geometry().left());
}

TEST(Fields, ACutDropDownOrBoxGivesItsWholeTextOnHover) {
  QWidget window;
  auto* col = new QVBoxLayout(&window);
  auto* select = new SelectField("Material");
  select->setOptions({{"ss", "Stainless steel 316, annealed bar stock"}, {"al", "Aluminum"}});
  select->setValue("ss");
  auto* text = new TextField("Machine name");
  text->setValue("Haas VF-2SS with the 4th axis and the high-speed spindle");
  col->addWidget(select);
  col->addWidget(text);
  window.setFixedWidth(160);
  window.show();
  QApplication::processEvents();
  // The drop-down asks for little room, and cuts what it shows.
  EXPECT_LE(select->box()->minimumSizeHint().width(), 140);
  EXPECT_EQ(select->box()->toolTip(), "Stainless steel 316, annealed bar stock");
  EXPECT_EQ(text->box()->toolTip(), "Haas VF-2SS with the 4th axis and the high-speed spindle");
  select->setValue("al");
  text->setValue("Mill 2");
  QApplication::processEvents();
  EXPECT_TRUE(select->box()->toolTip().isEmpty());
  EXPECT_TRUE(text->box()->toolTip().isEmpty());
}

TEST(Disclosures, ABodyBuiltOnFirstOpenIsBuiltOnce) {
  CollapsibleSection section("Stock");
  section.setOpen(false);
  int built = 0;
  section.buildOnFirstOpen([&] {
    ++built;
    section.addWidget(new QLabel("Draw the stock"));
  });
  section.show();
  EXPECT_EQ(built, 0);
  EXPECT_FALSE(section.built());
  QTest::mouseClick(section.header(), Qt::LeftButton);  // the user's click
  EXPECT_EQ(built, 1);
  EXPECT_TRUE(section.body()->itemAt(0)->widget()->isVisible());
  section.setOpen(false);
  section.setOpen(true);  // the view's
  EXPECT_EQ(built, 1);

  // An open block is built at once.
  CollapsibleSection open("Scale");
  open.buildOnFirstOpen([&] { ++built; });
  EXPECT_EQ(built, 2);

  // A field built on first open takes its Tab place where it is drawn, not
  // the window's last.
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* before = new QLineEdit(&window);
  auto* fold = new CollapsibleSection("Stock", &window);
  fold->setOpen(false);
  auto* after = new QLineEdit(&window);
  column->addWidget(before);
  column->addWidget(fold);
  column->addWidget(after);
  QLineEdit* made = nullptr;
  fold->buildOnFirstOpen([&] {
    made = new QLineEdit;
    fold->addWidget(made);
  });
  ASSERT_TRUE(testing::showActive(&window));
  fold->setOpen(true);
  ASSERT_TRUE(made);
  testing::clickThrough(before);
  testing::keyThrough(&window, Qt::Key_Tab);  // the fold's header
  EXPECT_EQ(QApplication::focusWidget(), fold->header());
  testing::keyThrough(&window, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), made);
}

}  // namespace
}  // namespace quorrel::ui
