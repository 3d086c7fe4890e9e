#pragma once
// The window's manners: the one application event filter of the program.
// It carries the rules every window keeps, and the rules views add to it:
//
// - a focused control answers Space and Enter itself (a push button
//   presses on Enter as on Space), and no view's key rule sees them;
// - a press outside an open popup (a menu, a picker, a suggestion list)
//   closes it and goes on to what it was aimed at, on every platform (Qt
//   does so only where the window system grants popups their grab);
// - the wheel over a drop-down, a spin box or a slider scrolls the panel
//   that holds it and never changes the value, focused or not;
// - a focus Qt moves on by itself never lands where nobody sent it: from a
//   control hidden or disabled it goes to the place its view named, else to
//   the window's focus home, the print, never on to whatever control comes
//   next; a window active again gets back the control it left, and never
//   one whose focus chooses something;
// - a pointer press on a control that takes no keys ends the typing in the
//   box that has them, as on a page, so a box never edits a record the user
//   has left: the keys go to the place its view names, else the print (a
//   press on a scroll bar or a splitter keeps them, and so does a box of a
//   form over the print);
// - keys act at once: whatever moves the keys or a selection a little later
//   than a key (a timer) yields to any key typed before it comes.
//
// Views do not install application filters of their own: they add a rule
// here, in a stage that says when it runs, and keep to their own events.

#include <QEvent>
#include <cstdint>
#include <functional>
#include <initializer_list>

class QObject;
class QWidget;

namespace quorrel::ui {

// Set to true on an open popup while a press only closes it: the popup's
// owner sets it from an event filter on the popup, for the press on the
// popup's own button (a menu button toggles its menu).
inline constexpr const char* kPressOnlyCloses = "pressOnlyCloses";

// Set to true on a control whose focus chooses something (a layer's
// description chooses its layer): only the user's own way into it may give
// it the focus.
inline constexpr const char* kFocusChooses = "focusChooses";

// Set to true on a control that only changes how the window shows the work
// (the units): a press on it leaves a form over the print its keys.
inline constexpr const char* kShowsOnly = "showsOnly";
// The property of a form over the print: it keeps the keys when the print
// is clicked, or the units switched.
inline constexpr const char* kKeepsFocus = "keepsFocus";

// Whether `w` lies in a form (a widget whose "form" property is true): a
// form over the print or a dialog with a default button.
bool insideForm(const QWidget* w);

// When a rule sees an event, first to last; rules of one stage see it in
// the order they were added.
enum class MannerStage {
  Watch,  // looks and never takes the event (a list following its box)
  Focus,  // a focus Qt moved on by itself goes home
  Gate,   // an open modal overlay keeps the content under it inert
  Press,  // a press on what takes no keys ends the typing in a box
  Frame,  // the window's own frame (its edges resize it)
  View,   // the views' keys; a focused control's Space and Enter never come here
  Wheel,  // the wheel over a value scrolls its panel
};

// Sees an event on its way to `watched`; true takes it (the event goes no
// further). A Watch rule's answer is not asked.
using MannerRule = std::function<bool(QObject* watched, QEvent* event)>;

// Adds `rule` for events of these types, for as long as `owner` lives or
// until its rules are dropped. Installs the manners when they are not yet.
void addMannerRule(QObject* owner, MannerStage stage, std::initializer_list<QEvent::Type> types,
                   MannerRule rule);
// Drops every rule `owner` added.
void dropMannerRules(QObject* owner);

// Installs the manners once for the application; later calls do nothing.
void installWindowManners();

// The widget that takes the focus of its window when nothing else was
// chosen for it: the print. One per window; a later call replaces it.
void setFocusHome(QWidget* home);
// The focus home of `anyWidgetOfWindow`'s window, or none.
QWidget* focusHome(const QWidget* anyWidgetOfWindow);
// Gives the keys to the home of `anyWidgetOfWindow`'s window (its print);
// false when it has none that can take them.
bool sendKeysToPrint(const QWidget* anyWidgetOfWindow);
// Whether giving `w` the focus would choose something (`kFocusChooses`).
bool focusChooses(const QWidget* w);
// Whether `w` can take the focus now: shown, enabled and taking it at all.
bool canTakeFocus(const QWidget* w);
// Whether `w` losing the focus for `reason` is Qt handing its keys on, as
// if Tab were pressed, because it hid or was disabled: no key of the
// user's moved them.
bool focusHandedOn(const QWidget* w, Qt::FocusReason reason);

// Where the focus goes from a control of `view` that hides, is disabled or
// goes away while it has the focus: `place` gets that control and gives the
// widget to take the focus, or none for the print. The nearest view round
// the control that named a place answers; a place that cannot take the
// focus, or whose focus would choose something, counts as none. A view
// names its place once; naming it again replaces it. Installs the manners
// when they are not yet.
using FocusPlace = std::function<QWidget*(QWidget* going)>;
void setFocusPlace(QWidget* view, FocusPlace place);
// Before `going` hides or is deleted: keys in it go where its view says,
// now. Hiding needs no call (the manners see it); deleting or remaking
// does.
void handOnKeysOf(QWidget* going);
// Ends the typing in `box`: its keys go to the place its view names, else
// to the print of its window (a press beside it).
void endTyping(QWidget* box);
// Enter in a lone box: the edit ends and the box gives up the keys to the
// print of its window, where a second Enter, a Space or a letter presses
// nothing and types nothing; Tab and Shift+Tab then go on from the box.
void leaveBox(QWidget* box);
// The keys leave the box of `pressed`'s window that has them when a pointer
// press on `pressed` takes none of them (it is no box itself, no scroll bar
// or splitter): they go to the place the box's view names, else to the
// print. A box in a form keeps them, unless the form is over the print
// (`kKeepsFocus`) and the press is on a button
// outside any form that picks other work (a tool; not `kShowsOnly`). Keys
// left on a button that only Tab reaches (a toolbar's) go to the print when
// such a button that picks other work is pressed. True when they left.
bool pressEndsTyping(QWidget* pressed);
// Gives `w` the keys when it can take them and its focus chooses nothing;
// else the print of `anyWidgetOfWindow`'s window takes them. A view that
// picks a place for the keys gives them through here.
void giveKeysOrPrint(QWidget* w, const QWidget* anyWidgetOfWindow);
// Gives the keys back to `back` (what had them before a dialog opened); when
// it is gone or can no longer take them, to the place its view names for
// it, else to the print of `anyWidgetOfWindow`'s window.
void giveKeysBack(QWidget* back, const QWidget* anyWidgetOfWindow);

// How many keys have been pressed in the program so far, each counted once.
std::uint64_t keysPressed();
// Runs `run` on `context` after `ms`, unless a key is pressed before then:
// a focus or a selection made later than a key would move where that key
// landed, so the key wins and `run` is dropped.
void laterUnlessKeyed(QObject* context, int ms, std::function<void()> run);

// Whether `w` is a control whose value a wheel turn would change.
bool isWheelValueControl(const QWidget* w);
// Whether a stray key on `w` would change a value: a box, a drop-down, a
// tick, a choice among options, a slider.
bool isValueControl(const QWidget* w);
// Whether `w` takes typed keys as its text or choice: a text or number box,
// a drop-down, a multi-line text. Window keys leave such a control's keys
// alone.
bool isEditable(const QWidget* w);
// Whether `w` is a one-line box typed in (a text or number box): the box
// that Enter leaves when it stands alone, in no form.
bool isLineBox(const QWidget* w);
// Whether `w` answers Space and Enter itself: a button, a tick, a list, a
// slider.
bool answersSpaceAndEnter(const QWidget* w);

}  // namespace quorrel::ui
