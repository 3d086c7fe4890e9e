#pragma once
// The kit's focus mark: a 2-pixel ring in the accent colour, 1 pixel outside
// the control that has the keyboard focus. Set apart from the control by a
// pixel of what lies behind it, it shows on a control of any colour, the
// navy of a primary or a pressed button included. It rings a control the
// keyboard reached (Tab, a shortcut), or one the program gave the keys to
// while the user was at the keyboard; a click does not ring what it
// focused, as on a page.

class QWidget;

namespace quorrel::ui {

// Set to true on a widget that draws its own focus mark (the print).
inline constexpr const char* kOwnFocusMark = "ownFocusMark";

// Set to true on a control that a view gives the keys to as it comes up by
// itself, to be answered at once (the material question's drop-down): the
// ring shows where the keys went whatever the user's last input was. A click
// into it still rings nothing.
inline constexpr const char* kRingsWhenGiven = "ringsWhenGiven";

// Gives the application its focus ring; later calls do nothing.
void installFocusRing();

// The ring while it shows, else none.
QWidget* shownFocusRing();

// Whether `w` has the focus as the keyboard gave it, so that it shows its
// mark: what a widget drawing its own mark asks when the focus comes in.
bool hasKeyboardFocus(const QWidget* w);

}  // namespace quorrel::ui
