#include "app/ui/theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <array>
#include <string>

#include "app/ui/focus_ring.h"
#include "app/ui/ui_scale.h"

namespace quorrel::ui {

namespace {

struct TokenEntry {
  std::string_view name;
  QRgb rgb;
};

constexpr std::array<TokenEntry, 12> kTokens{{
    {"ink", 0xff1b2026},
    {"ink-soft", 0xff55606c},
    {"plate", 0xffeceef0},
    {"plate-deep", 0xffdde1e5},
    {"rule", 0xffc3c9d0},
    {"table", 0xff5d6670},
    {"layout", 0xff1f4e8c},
    {"layout-deep", 0xff173b6b},
    {"layout-wash", 0xffdbe6f4},
    {"path", 0xffe07a00},
    {"stock", 0xff1d7a5a},
    {"warn", 0xffa4380f},
}};

// Sizes are written <n> (pixels before scaling) and colours @token or
// @token/alpha (alpha in percent), so the rules read like the look they give.
// A button shows that it has the focus only by the kit's ring, which the
// keys give and a click does not; a box shows it whenever it has the keys.
constexpr const char* kTemplate = R"(
QToolTip { color: @ink; background: #ffffff; border: 1px solid @rule; padding: <2>px <4>px; }

QLineEdit, QPlainTextEdit, QTextEdit, QComboBox, QAbstractSpinBox {
  background: #ffffff; color: @ink; border: 1px solid @rule; border-radius: <4>px;
  padding: <2>px <4>px; selection-background-color: @layout; selection-color: #ffffff;
}
QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QComboBox:focus, QAbstractSpinBox:focus {
  border: 2px solid @layout; padding: <1>px <3>px;
}
QLineEdit:disabled, QComboBox:disabled, QAbstractSpinBox:disabled { color: @ink/40; border-color: @rule/40; }
QLineEdit[attention="true"] { border: 2px solid @path; padding: <1>px <3>px; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 0px; border: none; }
QComboBox::drop-down { border: none; width: <16>px; }
QComboBox QAbstractItemView { background: #ffffff; selection-background-color: @layout-wash; selection-color: @ink; }

QPushButton, QToolButton[look] {
  background: #ffffff; color: @ink; border: 1px solid @rule; border-radius: <4>px; padding: <2>px <8>px;
  outline: none;
}
QPushButton:hover, QToolButton[look]:hover { background: @plate-deep; }
QPushButton:disabled, QToolButton[look]:disabled { color: @ink/40; background: #ffffff/40; border-color: @rule/40; }
QPushButton[pressed="true"], QToolButton[pressed="true"] { background: @layout; border-color: @layout; color: #ffffff; }
QPushButton[pressed="true"]:disabled, QToolButton[pressed="true"]:disabled {
  background: @layout/40; border-color: @layout/40; color: #ffffff;
}
QPushButton[look="primary"] { background: @layout; border-color: @layout; color: #ffffff; font-weight: 600; }
QPushButton[look="primary"]:hover { background: @layout-deep; border-color: @layout-deep; }
QPushButton[look="primary"]:disabled { background: @layout/40; border-color: @layout/40; color: #ffffff; }
QPushButton[look="next"] { background: @path; border-color: @path; color: #ffffff; font-weight: 600; }
QPushButton[look="next"]:hover { background: @path/85; border-color: @path/85; }
QPushButton[look="next"]:disabled { background: @path/40; border-color: @path/40; color: #ffffff; }
QPushButton[look="link"] { background: transparent; border: none; padding: 0px; text-decoration: underline; }
QPushButton[look="segment"] { border-radius: 0px; border-left: none; }
QPushButton[look="segment"][edge="first"] {
  border-left: 1px solid @rule; border-top-left-radius: <4>px; border-bottom-left-radius: <4>px;
}
QPushButton[look="segment"][edge="last"] { border-top-right-radius: <4>px; border-bottom-right-radius: <4>px; }
QPushButton[look="segment"][edge="only"] { border-left: 1px solid @rule; border-radius: <4>px; }
QPushButton[look="segment"][pressed="true"] { border-color: @layout; }

QFrame[role="soft"], QLabel[role="unit"] { color: @ink-soft; }
QLabel[role="note"] { color: @ink-soft; font-size: <11>px; }
QLabel[role="warn"] { color: @warn; font-size: <11>px; }
QLabel[role="heading"] { font-weight: 600; }
QLabel[role="readout"] { font-size: <13>px; font-weight: 600; }
QLabel[role="grip"] { color: @ink-soft; }
QFrame[role="section"] { border: none; border-bottom: 1px solid @rule; }
QFrame[role="sheet"] { background: @plate; border: 1px solid @rule; border-radius: <4>px; }
QFrame[role="sheet"][ring="true"] { border: 2px solid @layout; }
QFrame[role="popup"] { background: #ffffff; border: 1px solid @rule; border-radius: <4>px; }
QListWidget[role="droplist"] { background: #ffffff; border: 1px solid @rule; font-size: <12>px; }
QListWidget[role="droplist"]::item { padding: <3>px <6>px; }
QListWidget[role="droplist"]::item:selected { background: @layout-wash; color: @ink; }
QToolButton[role="disclosure"] { background: transparent; border: none; padding: 0px; color: @ink-soft; font-size: <11>px; }
QToolButton[role="disclosure"]:hover { color: @ink; }
QToolButton[role="collapsible"] { background: transparent; border: none; padding: 0px; font-weight: 600; }
QScrollArea { border: none; background: transparent; }
)";

QString colourText(Token token, int alphaPercent) {
  const QColor c = color(token);
  if (alphaPercent >= 100) return c.name();
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(c.red())
      .arg(c.green())
      .arg(c.blue())
      .arg(alphaPercent * 255 / 100);
}

}  // namespace

QColor color(Token token) { return QColor::fromRgba(kTokens[static_cast<std::size_t>(token)].rgb); }

QString hex(Token token) { return color(token).name(); }

std::optional<Token> tokenNamed(std::string_view name) {
  for (std::size_t i = 0; i < kTokens.size(); ++i) {
    if (kTokens[i].name == name) return static_cast<Token>(i);
  }
  return std::nullopt;
}

QStringList uiFamilies() {
  // Only the installed ones: a family the system lacks costs a slow
  // fallback search on every start. DejaVu Sans is the Debian default.
  static const QStringList families = [] {
    const QStringList wanted{"Segoe UI", "Helvetica Neue", "Arial", "DejaVu Sans"};
    // The list itself, not hasFamily(), which looks for aliases of a
    // missing family: the very search this avoids.
    const QStringList installed = QFontDatabase::families();
    QStringList out;
    for (const QString& family : wanted) {
      if (installed.contains(family, Qt::CaseInsensitive)) out << family;
    }
    return out.isEmpty() ? wanted : out;
  }();
  return families;
}

QFont uiFont(int pixelSize) {
  QFont font;
  font.setFamilies(uiFamilies());
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize > 0 ? pixelSize : kBaseFontPx);
  return font;
}

QPalette uiPalette() {
  QPalette p;
  const QColor ink = color(Token::Ink);
  const QColor white = QColor::fromRgba(kWhite);
  p.setColor(QPalette::Window, color(Token::Plate));
  p.setColor(QPalette::WindowText, ink);
  p.setColor(QPalette::Base, white);
  p.setColor(QPalette::AlternateBase, color(Token::Plate));
  p.setColor(QPalette::Text, ink);
  p.setColor(QPalette::Button, white);
  p.setColor(QPalette::ButtonText, ink);
  p.setColor(QPalette::Highlight, color(Token::Layout));
  p.setColor(QPalette::HighlightedText, white);
  p.setColor(QPalette::ToolTipBase, white);
  p.setColor(QPalette::ToolTipText, ink);
  QColor placeholder = color(Token::InkSoft);
  placeholder.setAlpha(170);
  p.setColor(QPalette::PlaceholderText, placeholder);
  p.setColor(QPalette::Link, color(Token::Layout));
  QColor faded = ink;
  faded.setAlpha(102);
  p.setColor(QPalette::Disabled, QPalette::WindowText, faded);
  p.setColor(QPalette::Disabled, QPalette::Text, faded);
  p.setColor(QPalette::Disabled, QPalette::ButtonText, faded);
  return p;
}

QString styleSheet(const UiScale& scale) {
  const QString tpl = QString::fromLatin1(kTemplate);
  QString out;
  out.reserve(tpl.size() + 256);
  // The base size is the application font's already. A rule for every
  // widget costs each one a font of its own when it is styled, so only a
  // scaled subtree gets one.
  if (scale.fontPx() != kBaseFontPx) {
    out += QStringLiteral("QWidget { font-size: %1px; }\n").arg(scale.fontPx());
  }
  for (qsizetype i = 0; i < tpl.size();) {
    const QChar c = tpl[i];
    if (c == '<') {
      const qsizetype end = tpl.indexOf('>', i);
      out += QString::number(scale.px(tpl.mid(i + 1, end - i - 1).toDouble()));
      i = end + 1;
    } else if (c == '@' || (c == '#' && tpl.mid(i, 8) == QLatin1String("#ffffff/"))) {
      qsizetype j = i + 1;
      while (j < tpl.size() && (tpl[j].isLetterOrNumber() || tpl[j] == '-')) ++j;
      const QString name = tpl.mid(i + 1, j - i - 1);
      int alpha = 100;
      if (j < tpl.size() && tpl[j] == '/') {
        qsizetype k = j + 1;
        while (k < tpl.size() && tpl[k].isDigit()) ++k;
        alpha = tpl.mid(j + 1, k - j - 1).toInt();
        j = k;
      }
      if (c == '#') {
        out += QStringLiteral("rgba(255, 255, 255, %1)").arg(alpha * 255 / 100);
      } else {
        out += colourText(tokenNamed(name.toStdString()).value_or(Token::Ink), alpha);
      }
      i = j;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}

void applyTheme(QApplication& app) {
  app.setFont(uiFont());
  app.setPalette(uiPalette());
  app.setStyleSheet(styleSheet(UiScale{}));
  // A style sheet draws inside a control: the mark of the keyboard focus is
  // drawn outside, where a navy control's own colour cannot hide it.
  installFocusRing();
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value) {
  if (!widget || widget->property(name) == value) return;
  widget->setProperty(name, value);
  // A widget not styled yet takes the value when it first is; styling it
  // here would only be done again then.
  if (!widget->testAttribute(Qt::WA_WState_Polished)) return;
  widget->style()->unpolish(widget);
  widget->style()->polish(widget);
  widget->update();
}

}  // namespace quorrel::ui
