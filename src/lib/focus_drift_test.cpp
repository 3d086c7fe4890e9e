// Where the focus goes when the window closes, hides or remakes what had
// it: never onto a layer's description, whose focus would choose that
// layer, so the layer being worked on stays the one it was and the next
// keys rename nothing. Every input goes through the window as the window
// system sends it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/canvas/qt/print_canvas.h"
#include "app/frame/chrome.h"
#include "app/model/quote_file.h"
#include "app/panels/operation/operation_bar.h"
#include "app/panels/quote/review_dialog.h"
#include "app/panels/setup/left_panel.h"
#include "app/panels/setup/library_dialog.h"
#include "app/panels/setup/operations_table.h"
#include "app/panels/setup/setup_list.h"
#include "app/store/store.h"
#include "app/store/store_selectors.h"
#include "app/ui/focus_ring.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"
#include "app/ui/theme.h"
#include "app/ui/window_manners.h"
#include "src/lib/app_root.h"
#include "src/lib/main_window.h"
#include "src/lib/testing/gripper_road.h"
#include "src/lib/testing/road_driver.h"

namespace quorrel::host {
namespace {

using testing::RoadDriver;
using namespace ui::testing;

// Saves the window with the focus in sight, for looking at, when
// QUORREL_SHOTS names a folder.
void shot(QWidget* window, const std::string& name) {
  RoadDriver::shot(window, QString::fromStdString(name));
}

// The Gripper print scaled on a mill, with six named layers; the third,
// "Drill 3", is being worked on.
class FocusDrift : public ::testing::Test {
 public:
  void SetUp() override {
    road.reset();
    road = std::make_unique<RoadDriver>(dir.path());
    ASSERT_TRUE(road->openPrints({QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint}));
    QWidget* ask = findByAccessibleName(&road->window(), "Material and machine");
    ASSERT_TRUE(ask && road->click("Mill", ask));
    store().setCalibration(1, {0, 0}, {72, 0}, 1);
    store().setMode(store::Mode::Pan);
    const std::string setup = store::activeSetup(st())->id;
    // Holes drilled: the quote holds work, so New and Open ask first.
    store().addOperation("drill");
    store().addHolePoints(1, {{100, 100}, {200, 100}});
    while (store::activeSetup(st())->layers->size() < 6) store().addLayer(setup);
    const auto layers = store::activeSetup(st())->layers;
    const char* names[] = {"Face 1", "Rough 2", "Drill 3", "Thread 4", "Finish 5", "Chamfer 6"};
    for (std::size_t i = 0; i < layers->size(); ++i) {
      store().patchLayer((*layers)[i]->id, [&](records::Layer& l) { l.name = names[i]; });
    }
    store().selectLayer((*layers)[2]->id);
    RoadDriver::settle();
    ASSERT_EQ(active(), "Drill 3");
  }

  store::ProjectStore& store() { return road->app().store(); }
  const store::State& st() { return store().state(); }
  std::string active() {
    const auto layer = store::activeLayer(st());
    return layer ? layer->name : std::string();
  }
  QWidget* focus() { return QApplication::focusWidget(); }
  QWidget* canvas() { return &road->canvas(); }
  QWidget* named(const QString& name) { return findByAccessibleName<QWidget>(&road->window(), name); }
  QPushButton* button(const QString& name, QWidget* within = nullptr) { return road->button(name, within); }
  QLineEdit* description(const std::string& name) {
    for (QLineEdit* b : road->window().findChildren<QLineEdit*>()) {
      if (b->accessibleName() == "Description" && b->text() == QString::fromStdString(name) && b->isVisible())
        return b;
    }
    return nullptr;
  }
  // Clicks a visible control through the window; false when it is not there.
  bool press(QWidget* w) { return road->press(w); }
  QTemporaryDir dir;
  std::unique_ptr<RoadDriver> road;
};

// One action of the user after which the program closed, hid or remade the
// focused control.
struct Drift {
  const char* name;
  // Brings the window to the moment before; false when it could not.
  std::function<bool(FocusDrift&)> before;
  // The user's action; false when it could not be done.
  std::function<bool(FocusDrift&)> act;
  // The layer worked on after it.
  std::string layer;
  // Where the focus is after it.
  std::function<bool(FocusDrift&, QWidget*)> focusIsRight;
  const char* focusGoes;
};

bool on(QWidget* focus, QWidget* w) { return w && focus == w; }
bool inside(QWidget* focus, QWidget* w) { return w && focus && (focus == w || w->isAncestorOf(focus)); }

TEST_F(FocusDrift, TheFocusGoesWhereItWasSentAndTheLayerStays) {
  using panels::setup::LeftPanel;
  using panels::setup::LibraryDialog;
  using panels::setup::OperationsTable;
  const auto print = [](FocusDrift& t, QWidget* f) { return on(f, t.canvas()); };
  // The print with the keys, showing its focus mark along its edge, as the
  // keys were what closed the dialog.
  const auto markedPrint = [](FocusDrift& t, QWidget* f) {
    if (!on(f, t.canvas())) return false;
    const QImage seen = t.canvas()->grab().toImage();
    return seen.pixelColor(1, seen.height() / 2) == ui::color(ui::Token::Layout);
  };
  const auto leftPanel = [](FocusDrift& t, QWidget* f) {
    return inside(f, t.road->window().findChild<LeftPanel*>());
  };
  // The print opened again over the work, from a layer's description.
  const auto openPrintOverWork = [](FocusDrift& t) {
    const QString gripper = QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint;
    t.road->setFileAnswer([gripper](const QString&) { return gripper; });
    if (!t.press(t.description("Thread 4")) || !t.press(t.button("Open print"))) return false;
    return QTest::qWaitFor([&t] { return t.button("Keep them") != nullptr; }, 20000);
  };
  const Drift drifts[] = {
      {"the material question closes",
       [](FocusDrift& t) {
         t.store().setSetupAsk(true);
         RoadDriver::settle();
         return t.focus() == t.named("Material");
       },
       [](FocusDrift& t) { return t.press(t.button("Mill", t.named("Material and machine"))); }, "Drill 3",
       print, "the print"},
      {"the material question closes from the keys",
       [](FocusDrift& t) {
         t.store().setSetupAsk(true);
         RoadDriver::settle();
         return tabTo(t.button("Mill", t.named("Material and machine")), 10);
       },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Space);
         RoadDriver::settle();
         return !t.st().setupAsk;
       },
       "Drill 3", print, "the print"},
      {"a section closes",
       [](FocusDrift& t) {
         return t.road->openSection("Operations", "Add tool layer") && t.press(t.road->box("Setup name")) &&
                t.focus() == t.road->box("Setup name");
       },
       [](FocusDrift& t) {
         return t.press(findByAccessibleName<QToolButton>(&t.road->window(), "Operations"));
       },
       "Drill 3", leftPanel, "the next control of the left panel"},
      {"Copy", [](FocusDrift& t) { return t.road->openSection("Operations", "Add tool layer"); },
       [](FocusDrift& t) { return t.press(t.button("Copy")); }, "Drill 3", leftPanel,
       "the next control of the left panel"},
      {"Delete",
       [](FocusDrift& t) {
         t.store().selectLayer(store::activeSetup(t.st())->layers->at(4)->id);
         return t.road->openSection("Operations", "Add tool layer");
       },
       [](FocusDrift& t) { return t.press(t.button("Delete")); }, "Face 1", leftPanel,
       "the next control of the left panel"},
      {"rows remade by scrolling",
       [](FocusDrift& t) {
         for (int i = 0; i < 30; ++i) t.store().addLayer(store::activeSetup(t.st())->id);
         t.store().selectLayer(store::activeSetup(t.st())->layers->at(2)->id);
         RoadDriver::settle();
         return t.press(t.description("Drill 3"));
       },
       [](FocusDrift& t) {
         QTableView* rows = findByAccessibleName<QTableView>(&t.road->window(), "Operations");
         if (!rows) return false;
         for (int i = 0; i < 6; ++i) wheelThrough(rows->viewport(), rows->viewport()->rect().center(), -3);
         return rows->verticalScrollBar()->value() > rows->viewport()->height();
       },
       "Drill 3",
       [](FocusDrift& t, QWidget* f) {
         auto* line = qobject_cast<QLineEdit*>(f);
         return inside(f, t.road->window().findChild<OperationsTable*>()) &&
                (f->accessibleName() != "Description" || (line && line->text() == "Drill 3"));
       },
       "the table, on the description of \"Drill 3\" or on no other"},
      {"the library closes",
       [](FocusDrift& t) { return t.press(t.description("Drill 3")) && t.press(t.button("Library")); },
       [](FocusDrift& t) { return t.press(t.button("Close", t.road->window().findChild<LibraryDialog*>())); },
       "Drill 3", print, "the print"},
      {"the library, opened from the keys, closes",
       [](FocusDrift& t) {
         // Back from the print: forward, Tab crosses the table, whose
         // descriptions choose their layers as they take the keys.
         if (!tabTo(t.button("Library"), 400, Qt::ShiftModifier)) return false;
         keyThrough(t.focus(), Qt::Key_Space);
         return t.st().libraryOpen;
       },
       [](FocusDrift& t) { return t.press(t.button("Close", t.road->window().findChild<LibraryDialog*>())); },
       "Drill 3", [](FocusDrift& t, QWidget* f) { return on(f, t.button("Library")); }, "\"Library\""},
      {"the review closes",
       [](FocusDrift& t) {
         t.store().setReviewOpen(true);
         RoadDriver::settle();
         return t.st().reviewOpen;
       },
       [](FocusDrift& t) {
         keyThrough(&t.road->window(), Qt::Key_Escape);
         return !t.st().reviewOpen;
       },
       "Drill 3", markedPrint, "the print, with its focus mark"},
      {"a question, asked from the keys, is cancelled",
       [](FocusDrift& t) {
         if (!tabTo(t.button("New"), 400, Qt::ShiftModifier)) return false;
         keyThrough(t.focus(), Qt::Key_Space);
         return t.button("Start new quote") != nullptr;
       },
       [](FocusDrift& t) { return t.press(t.button("Cancel")); }, "Drill 3",
       [](FocusDrift& t, QWidget* f) { return on(f, t.button("New")); }, "\"New\""},
      {"a question is cancelled",
       [](FocusDrift& t) { return t.press(t.description("Thread 4")) && t.press(t.button("New")); },
       [](FocusDrift& t) { return t.press(t.button("Cancel")); }, "Thread 4", print, "the print"},
      {"New", [](FocusDrift& t) { return t.press(t.description("Thread 4")) && t.press(t.button("New")); },
       [](FocusDrift& t) { return t.press(t.button("Start new quote")); }, "Face mill", print, "the print"},
      {"Open",
       [](FocusDrift& t) {
         keyThrough(&t.road->window(), Qt::Key_S, Qt::ControlModifier);
         const QString saved = t.road->lastSaved();
         if (saved.isEmpty()) return false;
         t.road->setFileAnswer([saved](const QString&) { return saved; });
         return t.press(t.description("Thread 4")) && t.press(t.button("Open quote")) &&
                t.st().activeLayerId != std::string();
       },
       [](FocusDrift& t) {
         QWidget* question = t.road->window().findChild<frame::ChoiceDialog*>();
         return t.press(t.button("Open quote", question)) && t.road->waitForPage();
       },
       // An opened quote starts on its first layer.
       "Face 1", print, "the print"},
      {"Open print, keeping the work", openPrintOverWork,
       [](FocusDrift& t) { return t.press(t.button("Keep them")) && t.road->waitForPage(); }, "Thread 4",
       print, "the print"},
      {"Open print, clearing the work", openPrintOverWork,
       [](FocusDrift& t) { return t.press(t.button("Clear them")) && t.road->waitForPage(); }, "Thread 4",
       print, "the print"},
  };
  for (const Drift& d : drifts) {
    SCOPED_TRACE(d.name);
    SetUp();
    ASSERT_TRUE(d.before(*this));
    ASSERT_TRUE(d.act(*this));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.focusIsRight(*this, focus()); }, 10000))
        << "the focus is on " << RoadDriver::where(focus()) << ", not on " << d.focusGoes;
    EXPECT_EQ(active(), d.layer);
    shot(&road->window(), std::string("drift-") + d.name);
  }
}

// What a stray key could change: the project as it would be saved.
std::string storedNow(FocusDrift& t) { return model::projectToJson(t.store().toProject()).dump(); }

// Where two saved projects part, for the failure message.
std::string firstChange(const std::string& was, const std::string& now) {
  std::size_t at = 0;
  while (at < was.size() && at < now.size() && was[at] == now[at]) ++at;
  const std::size_t from = at > 60 ? at - 60 : 0;
  return "\"..." + was.substr(from, 100) + "\" became \"..." + now.substr(from, 100) + "\"";
}

// Whether the focused control shows that it has the keys: the ring round
// it, or a button's or the print's own edge in the accent colour. A box
// shows its edge whenever it has the keys, as the place the typing goes.
bool showsFocusMark(QWidget* focus) {
  if (!focus) return false;
  // The ring shown round this control, not one anywhere in the window.
  if (const QWidget* ring = ui::shownFocusRing()) {
    const QRect around(ring->mapTo(focus->window(), QPoint(0, 0)), ring->size());
    const QRect control(focus->mapTo(focus->window(), QPoint(0, 0)), focus->size());
    const QPoint off = around.center() - control.center();
    if (off.manhattanLength() <= 4 && std::abs(around.width() - control.width()) <= 8 &&
        std::abs(around.height() - control.height()) <= 8)
      return true;
  }
  if (ui::isEditable(focus)) return false;
  const QImage seen = focus->window()->grab().toImage();
  const QPoint edge = focus->mapTo(focus->window(), QPoint(1, focus->height() / 2));
  const QColor c = seen.pixelColor(edge);
  return c == ui::color(ui::Token::Layout) || c == ui::color(ui::Token::LayoutDeep);
}

// One action of the user after which the keys could land where nobody sent
// them, and the stray key that would then change the quote.
struct Stray {
  const char* name;
  // Brings the window to the moment before; false when it could not.
  std::function<bool(FocusDrift&)> before;
  // The user's action; false when it could not be done.
  std::function<bool(FocusDrift&)> act;
  // Where the keys are after it.
  std::function<bool(FocusDrift&, QWidget*)> focusIsRight;
  const char* focusGoes;
  // Typed after it; it changes nothing in the store. None where the keys
  // are in a box, whose typing is the user's own.
  std::optional<Qt::Key> key;
  // The action came from the keys, so the focus shows its ring.
  bool byKeys = false;
};

TEST_F(FocusDrift, AStrayKeyAfterTheFocusMovedChangesNothing) {
  const auto print = [](FocusDrift& t, QWidget* f) { return on(f, t.canvas()); };
  // The control has the keys and shows in its panel.
  const auto inSight = [](QWidget* f, QWidget* w) {
    if (!on(f, w)) return false;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(p);
      if (!area) continue;
      const QRect r(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
      if (!area->viewport()->rect().contains(r)) return false;
    }
    return true;
  };
  // The first layer drills the two holes; the others are empty end mill
  // layers.
  const auto workOn = [](FocusDrift& t, std::size_t i) {
    t.store().selectLayer(store::activeSetup(t.st())->layers->at(i)->id);
    RoadDriver::settle();
    return true;
  };
  const auto threadLayer = [](FocusDrift& t) {
    t.store().addSetup(records::MachineType::Lathe);
    t.store().setCenterline(1, {100, 300}, {400, 300});
    t.store().setLatheStock(records::StockBox{{100, 300}, {300, 250}, {}});
    t.store().addOperation("l-thread");
    RoadDriver::settle();
    return t.button("Type it in") != nullptr;
  };
  // A stop met on the way, for a row to check against.
  auto next = std::make_shared<QPointer<QWidget>>();
  const Stray strays[] = {
      {"Drill added while the keys are on Cut",
       [workOn](FocusDrift& t) { return workOn(t, 1) && tabTo(t.named("Cut"), 200); },
       [](FocusDrift& t) {
         // The size typed in the picker, and Enter.
         if (!t.press(t.button("Drill"))) return false;
         typeThrough(&t.road->window(), ".25");
         keyThrough(&t.road->window(), Qt::Key_Return);
         return true;
       },
       print, "the print", Qt::Key_C, true},
      {"Pocket added while the keys are on Drill cycle",
       [workOn](FocusDrift& t) { return workOn(t, 0) && tabTo(t.named("Drill cycle"), 200); },
       [](FocusDrift& t) { return t.press(t.button("Pocket")); }, print, "the print", Qt::Key_5},
      {"a thread typed in", threadLayer, [](FocusDrift& t) { return t.press(t.button("Type it in")); },
       [](FocusDrift& t, QWidget* f) { return on(f, t.named("Major diameter")); }, "\"Major diameter\"",
       Qt::Key_Space},
      {"a thread typed in from the keys",
       [threadLayer](FocusDrift& t) { return threadLayer(t) && tabTo(t.button("Type it in"), 200); },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Space);
         return true;
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.named("Major diameter")); }, "\"Major diameter\"",
       Qt::Key_Space, true},
      {"Pocket clicked while the keys are in a layer's description",
       [workOn](FocusDrift& t) { return workOn(t, 0) && t.press(t.description("Face 1")); },
       [](FocusDrift& t) { return t.press(t.button("Pocket")); }, print, "the print", Qt::Key_F},
      // A press on what takes no keys ends the typing in the box: the next
      // key never edits the layer the user left.
      {"another row's Tool cell clicked while the keys are in a description",
       [workOn](FocusDrift& t) { return workOn(t, 1) && t.press(t.description("Rough 2")); },
       [](FocusDrift& t) {
         auto* rows = findByAccessibleName<QTableView>(&t.road->window(), "Operations");
         QLineEdit* thread = t.description("Thread 4");
         if (!rows || !thread) return false;
         int tool = -1;
         for (int c = 0; c < rows->model()->columnCount(); ++c) {
           if (rows->model()->headerData(c, Qt::Horizontal).toString() == "Tool") tool = c;
         }
         const int row = rows->rowAt(thread->mapTo(rows->viewport(), thread->rect().center()).y());
         if (tool < 0 || row < 0) return false;
         clickThrough(rows->viewport(), rows->visualRect(rows->model()->index(row, tool)).center());
         RoadDriver::settle();
         return t.active() == "Thread 4";
       },
       print, "the print", Qt::Key_K},
      {"the first click into the description of a row not chosen",
       [workOn](FocusDrift& t) { return workOn(t, 1); },
       [](FocusDrift& t) { return t.press(t.description("Thread 4")) && t.active() == "Thread 4"; },
       [](FocusDrift& t, QWidget* f) { return on(f, t.description("Thread 4")); }, "its description",
       std::nullopt},
      // The window system makes the window active after the press that
      // brings it back (a file chooser closed, another program left).
      {"the first click into a description, back from another window",
       [workOn](FocusDrift& t) {
         workOn(t, 1);
         deactivateThrough();
         return !t.road->window().isActiveWindow();
       },
       [](FocusDrift& t) {
         const bool pressed = t.press(t.description("Thread 4"));
         activateThrough(&t.road->window());
         return pressed && t.active() == "Thread 4";
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.description("Thread 4")); }, "its description",
       std::nullopt},
      {"Enter in the Quote tab's Company box",
       [](FocusDrift& t) {
         t.store().setBottomTab(store::BottomTab::Quote);
         RoadDriver::settle();
         return t.press(t.road->box("Company")) && t.focus() == t.road->box("Company");
       },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Return);
         return true;
       },
       print, "the print", Qt::Key_5, true},
      {"the add bar's Lathe clicked while the keys are in a description",
       [workOn](FocusDrift& t) { return workOn(t, 1) && t.press(t.description("Rough 2")); },
       [](FocusDrift& t) {
         return t.press(t.button("Lathe", t.road->window().findChild<panels::operation::OperationBar*>()));
       },
       print, "the print", Qt::Key_F},
      {"Undo clicked while the keys are in a layer's description",
       [](FocusDrift& t) {
         t.store().addLayer(store::activeSetup(t.st())->id);
         RoadDriver::settle();
         return t.press(t.description(t.active()));
       },
       [](FocusDrift& t) {
         const std::string was = t.active();
         return t.press(t.button("Undo")) && t.active() != was;
       },
       print, "the print", Qt::Key_F},
      {"the library back from another window",
       [](FocusDrift& t) { return t.press(t.button("Library")) && t.press(t.button("Add material")); },
       [](FocusDrift& t) {
         deactivateThrough();
         activateThrough(&t.road->window());
         return true;
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.button("Add material")); }, "\"Add material\"",
       Qt::Key_5},
      // The button Space pressed is disabled once it saved: the keys stay
      // where Tab would take them from it, not on the library's first
      // control.
      {"Save materials pressed from the keys",
       [next](FocusDrift& t) {
         if (!t.press(t.button("Library")) || !t.press(t.button("Add material")) ||
             !tabTo(t.button("Save materials"), 200))
           return false;
         keyThrough(t.focus(), Qt::Key_Tab);
         *next = t.focus();
         keyThrough(t.focus(), Qt::Key_Tab, Qt::ShiftModifier);
         return on(t.focus(), t.button("Save materials"));
       },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Space);
         return !t.button("Save materials")->isEnabled();
       },
       [next](FocusDrift&, QWidget* f) { return *next && f == *next; }, "the stop after \"Save materials\"",
       std::nullopt, true},
      {"the library's file chooser cancelled",
       [](FocusDrift& t) {
         t.road->setFileAnswer([](const QString&) {
           deactivateThrough();
           return QString();
         });
         return t.press(t.button("Library"));
       },
       [](FocusDrift& t) {
         const bool pressed = t.press(t.button("Import library file"));
         activateThrough(&t.road->window());
         return pressed;
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.button("Import library file")); },
       "\"Import library file\"", Qt::Key_5},
      {"the section closed over the keys",
       [](FocusDrift& t) {
         t.store().addSetup(records::MachineType::Mill);
         t.store().addSetup(records::MachineType::Mill);
         RoadDriver::settle();
         QWidget* window = &t.road->window();
         const auto machine = [window] { return window->findChild<panels::setup::MachineDisclosure*>(); };
         if (!machine() || !machine()->isVisible())
           t.press(findByAccessibleName<QToolButton>(window, "Setup"));
         return machine() && t.press(machine()->header()) && t.press(t.button("Save machine"));
       },
       [](FocusDrift& t) { return t.press(findByAccessibleName<QToolButton>(&t.road->window(), "Setup")); },
       [inSight](FocusDrift& t, QWidget* f) {
         return inSight(f, findByAccessibleName<QToolButton>(&t.road->window(), "Stock"));
       },
       "the Stock heading, in sight", Qt::Key_5},
      {"the notice dismissed",
       [](FocusDrift& t) {
         t.store().setNotice(std::string("Add a Face or OD rough layer to this setup first."));
         RoadDriver::settle();
         return t.press(t.road->box("Shown in the operations list"));
       },
       [](FocusDrift& t) { return t.press(t.button("Dismiss the notice")); }, print, "the print", Qt::Key_5},
      {"the review opened by a click",
       [](FocusDrift& t) {
         return testing::fillQuoteFields(*t.road).empty() &&
                t.button("Next step")->text().startsWith("Review");
       },
       [](FocusDrift& t) { return t.press(t.button("Next step")); },
       [](FocusDrift& t, QWidget* f) {
         return inside(f, t.road->window().findChild<panels::quote::ReviewDialog*>());
       },
       "the review", std::nullopt},
      {"the review's tick clicked",
       [](FocusDrift& t) {
         return testing::fillQuoteFields(*t.road).empty() &&
                t.button("Next step")->text().startsWith("Review") && t.press(t.button("Next step"));
       },
       [](FocusDrift& t) {
         return t.press(findByAccessibleName<QCheckBox>(&t.road->window(),
                                                        "These times and settings look right to me."));
       },
       [](FocusDrift&, QWidget* f) {
         return f && f->accessibleName() == "These times and settings look right to me.";
       },
       "the tick", Qt::Key_5},
      {"the notices opened by a click", [](FocusDrift& t) { return t.press(t.button("Library")); },
       [](FocusDrift& t) { return t.press(t.button("Open-source notices")); },
       [](FocusDrift& t, QWidget* f) {
         return inside(f, t.road->window().findChild<frame::NoticesDialog*>());
       },
       "the notices", std::nullopt},
      {"Tab from a description out of sight",
       [](FocusDrift& t) {
         for (int i = 0; i < 30; ++i) t.store().addLayer(store::activeSetup(t.st())->id);
         t.store().selectLayer(store::activeSetup(t.st())->layers->at(2)->id);
         RoadDriver::settle();
         if (!t.press(t.description("Drill 3"))) return false;
         QTableView* rows = findByAccessibleName<QTableView>(&t.road->window(), "Operations");
         for (int i = 0; i < 6; ++i) wheelThrough(rows->viewport(), rows->viewport()->rect().center(), -3);
         return rows->verticalScrollBar()->value() > rows->viewport()->height();
       },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Tab);
         return true;
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.description("Thread 4")); },
       "the description of \"Thread 4\"", std::nullopt, true},
      // Three setups: Tab from the last stop of the first, scrolled out of
      // sight, goes on into the second setup's rows.
      {"Tab from a stop out of sight into the next setup",
       [](FocusDrift& t) {
         const std::string first = store::activeSetup(t.st())->id;
         for (int i = 0; i < 30; ++i) t.store().addLayer(first);
         t.store().addSetup(records::MachineType::Mill);
         t.store().addSetup(records::MachineType::Mill);
         const auto setups = t.st().setups;
         if (setups->size() != 3 || (*setups)[1]->layers->empty()) return false;
         t.store().patchLayer((*setups)[0]->layers->back()->id, [](records::Layer& l) { l.name = "Last 1"; });
         t.store().patchLayer((*(*setups)[1]->layers)[0]->id, [](records::Layer& l) { l.name = "Second 1"; });
         t.store().selectLayer((*setups)[0]->layers->back()->id);
         RoadDriver::settle();
         // The last stop of the first setup: its time adjustment.
         if (!t.press(t.description("Last 1"))) return false;
         keyThrough(t.focus(), Qt::Key_Tab);
         if (!t.focus() || !t.focus()->accessibleName().startsWith("Setup 1 cycle time adjustment"))
           return false;
         QTableView* rows = findByAccessibleName<QTableView>(&t.road->window(), "Operations");
         for (int i = 0; i < 12; ++i) wheelThrough(rows->viewport(), rows->viewport()->rect().center(), 3);
         return rows->verticalScrollBar()->value() == 0;
       },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Tab);
         return true;
       },
       [inSight](FocusDrift& t, QWidget* f) { return inSight(f, t.description("Second 1")); },
       "the description of \"Second 1\", in sight", std::nullopt, true},
      {"Up in a description",
       [workOn](FocusDrift& t) { return workOn(t, 0) && t.press(t.description("Face 1")); },
       [](FocusDrift& t) {
         keyThrough(t.focus(), Qt::Key_Up);
         return true;
       },
       [](FocusDrift& t, QWidget* f) { return on(f, t.description("Face 1")); }, "the description",
       std::nullopt},
  };
  for (const Stray& s : strays) {
    SCOPED_TRACE(s.name);
    SetUp();
    // A row that cannot be brought about fails alone; the others still run.
    if (!s.before(*this) || !s.act(*this)) {
      ADD_FAILURE() << "could not be brought about";
      continue;
    }
    // The keys get there, and stay past the program's delayed placings
    // (a picker's box at 80 ms, a form's at 60 and 200 ms).
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.focusIsRight(*this, focus()); }, 10000))
        << "the keys are on " << RoadDriver::where(focus()) << ", not on " << s.focusGoes;
    RoadDriver::settle(250);
    EXPECT_TRUE(s.focusIsRight(*this, focus()))
        << "the keys left for " << RoadDriver::where(focus()) << ", not staying on " << s.focusGoes;
    EXPECT_EQ(showsFocusMark(focus()), s.byKeys) << "the focus mark on " << RoadDriver::where(focus());
    shot(&road->window(), std::string("stray-") + s.name);
    if (!s.key) continue;
    const store::State before = st();
    const std::string stored = storedNow(*this);
    keyThrough(&road->window(), *s.key);
    RoadDriver::settle();
    const std::string now = storedNow(*this);
    EXPECT_TRUE(now == stored) << firstChange(stored, now) << " after the stray key, with the keys on "
                               << RoadDriver::where(focus());
    // The whole store, the layer worked on and the print's switches too.
    EXPECT_TRUE(st() == before) << "the store changed after the stray key, with the keys on "
                                << RoadDriver::where(focus());
  }
}

// A chooser of the window system takes the activation while the print is
// read; once the window is active again, the keys are in the question that
// appeared meanwhile, on its material, as the question takes them when shown.
TEST(FocusOnOpen, TheMaterialQuestionHasTheKeysWhenTheWindowIsBackFromTheChooser) {
  QTemporaryDir dir;
  RoadDriver road(dir.path());
  const QString gripper = QStringLiteral(QUORREL_FIXTURES_DIR "/") + testing::kGripperPrint;
  road.setFileAnswer([gripper](const QString&) {
    deactivateThrough();
    return gripper;
  });
  ASSERT_TRUE(road.click("Open print") && road.waitForPage());
  QWidget* ask = findByAccessibleName(&road.window(), "Material and machine");
  ASSERT_TRUE(QTest::qWaitFor([ask] { return ask && ask->isVisible(); }, 5000));
  activateThrough(&road.window());
  RoadDriver::settle();
  QWidget* material = findByAccessibleName(ask, "Material");
  EXPECT_EQ(QApplication::focusWidget(), material) << RoadDriver::where(QApplication::focusWidget());
}

}  // namespace
}  // namespace quorrel::host
