#pragma once
// Drives the whole window as a user does: clicks on buttons found by their
// accessible name or text, keys typed into boxes, and mouse events on the
// print at page points mapped through the canvas's view transform. The file
// chooser and the save dialog are faked at the host bridge: prints come from
// the paths given, and saved files land in one folder. Shared by the
// end-to-end tests and the screenshot tool.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/print_session.h"
#include "app/print/pdf/print_reader.h"
#include "app/records/records_geometry.h"

class QPushButton;
class QWidget;
class QLineEdit;

namespace quorrel::canvas {
class PrintCanvas;
}

namespace quorrel::host {
class AppRoot;
class MainWindow;
}  // namespace quorrel::host

namespace quorrel::host::testing {

using records::Point;

class RoadDriver {
 public:
  // A window of 1280 x 800 with the terms accepted and the welcome done, so
  // the road starts at an empty quote. Saved files go to `saveDir`. `clock`
  // replaces the store's steady clock (milliseconds), so quick edits join
  // into undo steps the same way however fast the test runs. Without
  // `welcomed` the window opens as on a first run, with its welcome.
  explicit RoadDriver(const QString& saveDir, int width = 1280, int height = 800,
                      std::function<std::int64_t()> clock = nullptr, bool welcomed = true);
  ~RoadDriver();
  RoadDriver(const RoadDriver&) = delete;
  RoadDriver& operator=(const RoadDriver&) = delete;

  MainWindow& window() { return *window_; }
  AppRoot& app() { return *app_; }
  canvas::PrintCanvas& canvas();
  // The page the canvas shows; valid while a print is open.
  const print::PageRender& page() const;
  // The steps bar's hint, as the user reads it.
  std::string hint() const;
  // The path the last save went to.
  const QString& lastSaved() const { return lastSaved_; }

  // "Open print" with these files chosen; true once the page is shown.
  bool openPrints(const QStringList& paths);
  // "Open quote" with this file chosen; true once the page is shown.
  bool openQuote(const QString& path);
  // The next chooser of another file (a DXF drawing, a library) answers
  // with this one; false when there is no such file.
  bool offerFile(const QString& path);
  // The title of the last chooser of another file the window opened.
  QString lastChooserTitle() const;
  // Answers the choosers that have nothing offered: asked with "print",
  // "quote" or the filter of the other files; an empty path cancels.
  using FileAnswer = std::function<QString(const QString& asked)>;
  void setFileAnswer(FileAnswer answer);
  // Files dropped on the window; true once the page is shown.
  bool dropFiles(const QStringList& paths);
  // Waits for the reader to finish and the shown page to be current.
  bool waitForPage();
  // Waits until no DXF drawing is being read and its answer has come.
  bool waitForImports();

  // The visible button with this accessible name, or else with this text,
  // under `within` (the window when null); null when there is none.
  QPushButton* button(const QString& nameOrText, QWidget* within = nullptr);
  // Clicks it with the mouse; false when it is missing or disabled.
  bool click(const QString& nameOrText, QWidget* within = nullptr);
  // Clicks `w` with the mouse through the window, scrolled into sight
  // first; false when it is missing, hidden or disabled.
  bool press(QWidget* w);
  // Opens the left panel's section titled `title` unless the button
  // `inside` already shows; true once it shows.
  bool openSection(const QString& title, const QString& inside);
  // Clicks the visible check box with this accessible name on its box;
  // false when it is missing or disabled.
  bool tick(const QString& name, QWidget* within = nullptr);
  // The visible line box with this accessible name (or object name).
  QLineEdit* box(const QString& name, QWidget* within = nullptr);
  // Types into it key by key, replacing what it holds; Enter after when asked.
  bool type(const QString& name, const QString& text, bool enter = false, QWidget* within = nullptr);
  // Types into the focused box as `type` does; false when no box has the focus.
  bool typeHere(const QString& text, bool enter = false);
  // Clicks the first row holding `text` in the visible list with this
  // accessible name; false when there is none.
  bool pickRow(const QString& listName, const QString& text);
  // Scrolls every scroll area round the widget to show it, as a user would.
  void scrollIntoView(QWidget* w);
  // Presses a key on the focused widget.
  void key(int key, int modifiers = 0);

  // A left click on the print at a page point.
  void clickPage(Point p);
  // The pointer moved over the print to a page point, no button held.
  void hoverPage(Point p);
  // Wheel notches over a page point: above 0 zooms in about it.
  void wheelPage(Point p, int notches);
  // A left drag on the print from one page point to another.
  void dragPage(Point from, Point to);

  // Lets queued events and timers run for a moment.
  static void settle(int ms = 0);
  // Saves `window` as it looks, as "<name>.png" in the folder that
  // QUORREL_SHOTS names, for looking at; nothing when it names none.
  static void shot(QWidget* window, const QString& name);
  // A widget as a failure message names it: its class, accessible name and
  // text; "nowhere" for none.
  static std::string where(const QWidget* w);

 private:
  void closeCompletions(QWidget* box);
  void activate();

  struct Chooser;
  std::unique_ptr<MainWindow> window_;
  AppRoot* app_ = nullptr;
  Chooser* chooser_ = nullptr;
  QString saveDir_;
  QString lastSaved_;
};

// Opens every fold shown in `window` with its title, as a user reading it
// all has them; a fold shown by opening another is opened too.
void openEveryFold(QWidget* window);

// Facts read off a print page for the road: no page coordinates are typed
// into the tests.
namespace pagefacts {

// The line of the largest full circle on the page, null when none.
const geometry::PrintLine* largestCircle(const print::PageRender& page);
// The smallest size of which exactly `count` full circles lie wholly inside
// `within`, one per centre: the holes a callout "<count>x" gives.
std::optional<geometry::PrintCircle> holeOfCount(const print::PageRender& page,
                                                 const geometry::PrintCircle& within, std::size_t count);
// Every full circle of this radius (within 2%), one per centre.
std::vector<geometry::PrintCircle> circlesOfRadius(const print::PageRender& page, double r);
// The box round the straight lines of the given stroke width that lie wholly
// inside a circle: the one outline drawn in the part's view besides its
// circles.
std::optional<records::PageBox> straightOutlineInside(const print::PageRender& page,
                                                      const geometry::PrintCircle& within,
                                                      double strokeWidth);

// On a picture print, which has no lines: the first and the last dark pixel
// met going from `a` to `b` across the drawn page, in page units.
std::optional<std::pair<Point, Point>> darkEnds(const print::PageRender& page, Point a, Point b);

}  // namespace pagefacts

}  // namespace quorrel::host::testing
