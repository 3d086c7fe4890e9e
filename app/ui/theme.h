#pragma once
// The look every view draws with: the twelve colour tokens, the base font and
// one style sheet made from a template whose sizes follow a scale, so the
// zoomed top block and the width-scaled side panels use the same rules.

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>

class QApplication;
class QWidget;

namespace quorrel::ui {

class UiScale;

enum class Token {
  Ink,
  InkSoft,
  Plate,
  PlateDeep,
  Rule,
  Table,
  Layout,
  LayoutDeep,
  LayoutWash,
  Path,
  Stock,
  Warn
};

QColor color(Token token);
// "#1b2026"
QString hex(Token token);
// The token of a name as views write it ("ink-soft"); nothing for an unknown one.
std::optional<Token> tokenNamed(std::string_view name);

inline constexpr QRgb kWhite = 0xffffffff;
// The close button of the title bar turns this on hover.
inline constexpr QRgb kCloseHover = 0xffe81123;
inline constexpr int kBaseFontPx = 12;

// The usual UI families that are installed, in order of preference.
QStringList uiFamilies();
// The UI font at a pixel size: the first installed of the usual UI families.
QFont uiFont(int pixelSize = kBaseFontPx);
QPalette uiPalette();

// The kit's style sheet with every size taken through `scale`. Text sizes
// come from it (a style sheet font wins over setFont): give a widget a role
// or a rule of its own rather than a font. Widgets pick
// their look with dynamic properties: "look" (plain, primary, link, bar) and
// "pressed" on buttons, "role" on labels and frames (soft, note, warn,
// heading, readout, unit, section, sheet, grip, disclosure).
QString styleSheet(const UiScale& scale);

// Font, palette, style sheet and focus ring for the whole application.
void applyTheme(QApplication& app);

// Sets a dynamic property that a style rule reads and re-polishes the widget
// when the value changed, so the look follows at once.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

}  // namespace quorrel::ui
