// The layout check finds each kind of fault on a small window made to have
// it, names the widget and the pixels, and passes a tidy one and a text cut
// on purpose with its whole text as the tooltip.

#include "app/ui/testing/layout_check.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "app/ui/elided_label.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/theme.h"

namespace quorrel::ui::testing {
namespace {

using Kind = LayoutFault::Kind;

// A shown window of a fixed width holding the widgets in a column.
struct Window {
  explicit Window(int width) {
    applyTheme(*qApp);
    root.setAccessibleName("Test window");
    column = new QVBoxLayout(&root);
    root.setFixedWidth(width);
  }
  template <class W>
  W* add(W* w) {
    column->addWidget(w);
    return w;
  }
  std::vector<LayoutFault> check() {
    root.show();
    (void)QTest::qWaitForWindowExposed(&root);
    QApplication::processEvents();
    return checkLayout(&root);
  }
  QWidget root;
  QVBoxLayout* column;
};

const LayoutFault* find(const std::vector<LayoutFault>& faults, Kind kind, const QString& part) {
  for (const LayoutFault& f : faults) {
    if (f.kind == kind && f.where.contains(part)) return &f;
  }
  return nullptr;
}

QString all(const std::vector<LayoutFault>& faults) { return describeAll("test", faults).join('\n'); }

TEST(LayoutCheck, ATidyWindowPasses) {
  Window w(400);
  w.add(new QLabel("Total depth"));
  w.add(new QPushButton("Save changes"));
  auto* box = w.add(new QLineEdit);
  box->setPlaceholderText("Pick a tool");
  auto* combo = w.add(new QComboBox);
  combo->addItems({"Aluminum 6061", "Steel"});
  auto* note =
      w.add(new QLabel("A note long enough to wrap over two or three lines at this width, and more."));
  note->setWordWrap(true);
  const auto faults = w.check();
  EXPECT_TRUE(faults.empty()) << all(faults).toStdString();
}

TEST(LayoutCheck, FindsCutTextsAndNamesThem) {
  Window w(300);
  auto* label = w.add(new QLabel("Tool change to part, X/Y"));
  label->setFixedWidth(60);
  auto* button = w.add(new QPushButton("Remove from saved"));
  button->setAccessibleName("Remove from saved");
  button->setFixedWidth(50);
  auto* box = w.add(new QLineEdit);
  box->setAccessibleName("Stock length");
  box->setPlaceholderText("Stock length, left to right");
  box->setFixedWidth(70);
  auto* combo = w.add(new QComboBox);
  combo->setAccessibleName("Material");
  combo->addItem("Stainless steel 316, annealed bar");
  combo->setFixedWidth(90);
  auto* wrapped = w.add(new QLabel("Each setup has its own machine. To keep one for later, give it a name."));
  wrapped->setWordWrap(true);
  wrapped->setFixedHeight(14);
  const auto faults = w.check();

  const LayoutFault* cut = find(faults, Kind::TextCut, "Tool change to part, X/Y");
  ASSERT_TRUE(cut) << all(faults).toStdString();
  EXPECT_EQ(cut->shortfall, label->sizeHint().width() - 60);
  EXPECT_EQ(cut->where, "Test window › QLabel \"Tool change to part, X/Y\"");
  const LayoutFault* pressed = find(faults, Kind::TextCut, "QPushButton \"Remove from saved\"");
  ASSERT_TRUE(pressed);
  EXPECT_EQ(pressed->shortfall, button->sizeHint().width() - 50);
  EXPECT_TRUE(find(faults, Kind::TextCut, "Stock length"));
  EXPECT_TRUE(find(faults, Kind::TextCut, "QComboBox \"Material\""));
  const LayoutFault* down = find(faults, Kind::TextCut, "Each setup has");
  ASSERT_TRUE(down);
  EXPECT_EQ(down->shortfall, wrapped->heightForWidth(wrapped->width()) - 14);
  // Each line names the state, the widget and the pixels.
  EXPECT_TRUE(
      describeAll("machine saved @1280", faults)
          .join('\n')
          .contains(QStringLiteral("[machine saved @1280] text cut: Test window › QPushButton \"Remove from "
                                   "saved\", %1 px short")
                        .arg(pressed->shortfall)));
}

// One rule for every kind: a cut passes only where the widget draws it (an
// ellipsis, a box that scrolls) and its tooltip is the whole text, not a
// longer text that holds it. A plain label clips, so its text must fit.
TEST(LayoutCheck, ACutOnPurposeIsDrawnAsACutWithTheWholeTextAsItsTip) {
  Window w(300);
  const QString name = "bracket with a long name rev C.pdf";
  struct Case {
    QWidget* widget;
    QString tip;
    bool passes;
  };
  // An elided label gives itself the whole text as its tooltip.
  auto elided = [&] {
    auto* l = w.add(new ElidedLabel(name));
    l->setFixedWidth(60);
    return l;
  };
  auto box = [&] {
    auto* b = w.add(new QLineEdit(name));
    b->setFixedWidth(60);
    return b;
  };
  auto plain = [&] {
    auto* l = w.add(new QLabel(name));
    l->setFixedWidth(60);
    return l;
  };
  const std::vector<Case> cases = {
      {elided(), name, true}, {box(), name, true},  {box(), name + " (drawn by the customer)", false},
      {plain(), name, false}, {plain(), {}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    cases[i].widget->setAccessibleName(QString("case %1").arg(i));
    cases[i].widget->setToolTip(cases[i].tip);
  }
  const auto faults = w.check();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(!find(faults, Kind::TextCut, QString("case %1").arg(i)), cases[i].passes)
        << "case " << i << ", tip \"" << cases[i].tip.toStdString() << "\"\n"
        << all(faults).toStdString();
  }
}

// A box that scrolls passes only while its start is in sight once no one
// types in it; the tail of a number read as if it were all is a cut.
TEST(LayoutCheck, ABoxLeftScrolledToItsEndHidesItsStart) {
  Window w(300);
  const QString lots = "1, 10, 25, 100, 1000, 5000";
  auto box = [&](const QString& name) {
    auto* b = w.add(new QLineEdit(lots));
    b->setAccessibleName(name);
    b->setToolTip(lots);
    b->setFixedWidth(70);
    b->setFocusPolicy(Qt::NoFocus);  // neither is being typed in
    return b;
  };
  box("at its end");
  QLineEdit* atStart = box("at its start");
  atStart->setCursorPosition(0);
  const auto faults = w.check();
  const LayoutFault* hidden = find(faults, Kind::TextCut, "at its end");
  ASSERT_TRUE(hidden) << all(faults).toStdString();
  EXPECT_TRUE(hidden->detail.contains("its start hidden"));
  EXPECT_FALSE(find(faults, Kind::TextCut, "at its start")) << all(faults).toStdString();
}

// A form the view places itself over a free area is cut off at its edge;
// where the view reads whole, even a cut on purpose is named.
TEST(LayoutCheck, FindsAFormPastItsAreaAndAnyCutWhereTextsReadWhole) {
  Window w(300);
  auto* area = w.add(new QWidget);
  area->setFixedHeight(100);
  auto* form = new QWidget(area);
  form->setAccessibleName("Depth form");
  auto* column = new QVBoxLayout(form);
  column->addWidget(new QLabel("How deep?"));
  form->setGeometry(10, 60, 120, 70);
  auto* aside = w.add(new ElidedLabel("(set for you)"));
  aside->setAccessibleName("aside");
  aside->setFixedWidth(30);
  const auto faults = w.check();
  const LayoutFault* past = find(faults, Kind::OutsideParent, "Depth form");
  ASSERT_TRUE(past) << all(faults).toStdString();
  EXPECT_EQ(past->shortfall, 30);
  // Cut on purpose with its tooltip: the layout passes it, the whole-text
  // look does not.
  EXPECT_FALSE(find(faults, Kind::TextCut, "aside"));
  EXPECT_TRUE(find(checkNothingCut(&w.root), Kind::TextCut, "aside"));
  aside->setFixedWidth(200);
  QApplication::processEvents();
  EXPECT_FALSE(find(checkNothingCut(&w.root), Kind::TextCut, "aside"));
}

TEST(LayoutCheck, FindsSqueezedAndOverlappingWidgets) {
  Window w(300);
  auto* box = w.add(new QLineEdit);
  box->setAccessibleName("Machine name");
  box->setFixedHeight(box->minimumSizeHint().height() / 2);
  // Two widgets laid in one place.
  auto* row = w.add(new QWidget);
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  auto* first = new QLabel("1. Freehand");
  first->setAccessibleName("first card");
  grid->addWidget(first, 0, 0);
  grid->addWidget(new QPushButton("Delete"), 0, 0, Qt::AlignRight);
  // A row of buttons given less than they need across.
  auto* buttons = w.add(new QWidget);
  buttons->setAccessibleName("Buttons");
  auto* b = new QHBoxLayout(buttons);
  b->addWidget(new QPushButton("Save changes"));
  b->addWidget(new QPushButton("Remove from saved"));
  buttons->setFixedWidth(90);
  // A child pushed past the right edge of its parent.
  auto* strip = w.add(new QWidget);
  strip->setFixedSize(100, 30);
  auto* s = new QHBoxLayout(strip);
  s->setContentsMargins(0, 0, 0, 0);
  auto* wide = new QPushButton("Wide");
  s->addWidget(wide);
  const auto faults = w.check();
  wide->setGeometry(20, 0, 120, 30);
  const auto after = checkLayout(&w.root);

  const LayoutFault* low = find(faults, Kind::TooShort, "Machine name");
  ASSERT_TRUE(low) << all(faults).toStdString();
  EXPECT_EQ(low->shortfall, box->minimumSizeHint().height() - box->height());
  const LayoutFault* over = find(faults, Kind::Overlap, "first card");
  ASSERT_TRUE(over) << all(faults).toStdString();
  EXPECT_TRUE(over->where.contains("Delete"));
  auto* remove = buttons->findChildren<QPushButton*>().back();
  const LayoutFault* squeezed = find(faults, Kind::TooNarrow, "QPushButton \"Remove from saved\"");
  ASSERT_TRUE(squeezed) << all(faults).toStdString();
  EXPECT_EQ(squeezed->shortfall, remove->minimumSizeHint().width() - remove->width());
  // Only the innermost box of a too narrow chain is named.
  EXPECT_FALSE(find(faults, Kind::TooNarrow, "QWidget \"Buttons\""));
  const LayoutFault* out = find(after, Kind::OutsideParent, "Wide");
  ASSERT_TRUE(out) << all(after).toStdString();
  EXPECT_EQ(out->shortfall, 40);
}

TEST(LayoutCheck, FindsCutHeaderSectionsAndCells) {
  Window w(500);
  QStandardItemModel model(2, 2);
  model.setHorizontalHeaderLabels({"Description", "Cycle time per part"});
  // A header clips its sections (it draws no ellipsis under the program's
  // style sheet), so a tooltip of the whole heading does not excuse a cut.
  model.horizontalHeaderItem(1)->setToolTip("Cycle time per part");
  model.setItem(0, 0, new QStandardItem("Face the top of the part to clean it up"));
  auto* tipped = new QStandardItem("Spot drill every hole before the drill");
  tipped->setToolTip("Spot drill every hole before the drill");
  model.setItem(1, 0, tipped);
  auto* table = w.add(new QTableView);
  table->setAccessibleName("Operations table");
  table->setModel(&model);
  table->setFixedHeight(150);
  table->horizontalHeader()->setStretchLastSection(false);
  table->setColumnWidth(0, 60);
  table->setColumnWidth(1, 40);
  // A list that cannot scroll sideways cuts its rows at its edge.
  auto* list = w.add(new QListWidget);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list->addItem("Not in the list. Fill in the tool below.");
  list->setFixedSize(90, 60);
  const auto faults = w.check();
  EXPECT_TRUE(find(faults, Kind::TextCut, "cell \"Not in the list")) << all(faults).toStdString();
  EXPECT_TRUE(find(faults, Kind::TextCut, "section \"Cycle time per part\"")) << all(faults).toStdString();
  EXPECT_TRUE(find(faults, Kind::TextCut, "section \"Description\""));
  EXPECT_TRUE(find(faults, Kind::TextCut, "cell \"Face the top"));
  EXPECT_FALSE(find(faults, Kind::TextCut, "cell \"Spot drill"));
}

}  // namespace
}  // namespace quorrel::ui::testing
