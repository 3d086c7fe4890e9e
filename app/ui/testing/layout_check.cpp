#include "app/ui/testing/layout_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>

#include "app/ui/elided_label.h"

namespace quorrel::ui::testing {

namespace {

using Kind = LayoutFault::Kind;

// The text as it reads: markup taken out, white space folded.
QString readText(QString text) {
  if (Qt::mightBeRichText(text)) {
    QTextDocument doc;
    doc.setHtml(text);
    text = doc.toPlainText();
  }
  return text.simplified();
}

QString shortText(const QString& whole) {
  const QString text = readText(whole);
  return text.size() > 48 ? text.left(47) + QStringLiteral("…") : text;
}

// What a user or a screen reader calls the widget.
QString nameOf(const QWidget* w) {
  if (!w->accessibleName().isEmpty()) return w->accessibleName();
  if (auto* l = qobject_cast<const QLabel*>(w)) return shortText(l->text());
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return shortText(b->text());
  if (auto* e = qobject_cast<const ElidedLabel*>(w)) return shortText(e->text());
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return shortText(e->placeholderText());
  if (auto* c = qobject_cast<const QComboBox*>(w)) return shortText(c->currentText());
  return w->objectName();
}

QString whereOf(const QWidget* w, const QWidget* root) {
  QStringList path;
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (!p->accessibleName().isEmpty()) path.prepend(p->accessibleName());
    if (p == root) break;
  }
  path << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), nameOf(w));
  return path.join(QStringLiteral(" › "));
}

// One rule for every kind: a text is cut on purpose only where the widget
// draws the cut (an ellipsis, or a box whose text scrolls) and its tooltip is
// the whole text, no more and no less. A widget that clips (a plain label, a
// header section) never cuts on purpose: its text must fit.
bool cutOnPurpose(bool drawsTheCut, const QString& tip, const QString& text) {
  return drawsTheCut && !tip.isEmpty() && readText(tip) == readText(text);
}

// A plain frame with nothing in it only paints a band behind what shares
// its place (a table's heading row).
bool isBackdrop(const QWidget* w) {
  const QByteArray kind = w->metaObject()->className();
  return (kind == "QWidget" || kind == "QFrame") && !w->layout() && w->findChildren<QWidget*>().isEmpty();
}

class Walker {
 public:
  explicit Walker(QWidget* root) : root_(root) {}

  void walk(QWidget* w) {
    if (!w->isVisible()) return;
    check(w);
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (child && !child->isWindow()) walk(child);
    }
    // Popups that belong to a view but are windows of their own.
    for (QObject* o : w->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (child && child->isWindow() && child->isVisible() && child->windowType() != Qt::Window) walk(child);
    }
  }

  std::vector<LayoutFault> faults;

 private:
  void add(Kind kind, const QWidget* w, int shortfall, const QString& detail) {
    faults.push_back({kind, whereOf(w, root_), shortfall, detail});
  }

  void check(QWidget* w) {
    if (auto* label = qobject_cast<QLabel*>(w)) {
      checkLabel(label);
    } else if (auto* elided = qobject_cast<ElidedLabel*>(w)) {
      checkElided(elided);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      checkButton(button);
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      checkLineEdit(edit);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      checkCombo(combo);
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      checkHeader(header);
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      checkTabs(tabs);
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && !qobject_cast<QHeaderView*>(w)) {
      checkCells(view);
    }
    checkHeight(w);
    checkChildren(w);
  }

  void checkLabel(QLabel* label) {
    if (label->text().isEmpty()) return;
    if (!label->wordWrap()) {
      const int need = label->sizeHint().width();
      if (label->width() < need) {
        add(Kind::TextCut, label, need - label->width(),
            QStringLiteral("text needs %1 px, has %2").arg(need).arg(label->width()));
      }
      return;
    }
    // A wrapping label needs its longest word across and every line down.
    const int word = label->minimumSizeHint().width();
    if (label->width() < word) {
      add(Kind::TextCut, label, word - label->width(),
          QStringLiteral("a word needs %1 px, has %2").arg(word).arg(label->width()));
      return;
    }
    const int high = label->heightForWidth(label->width());
    if (label->height() < high) {
      add(Kind::TextCut, label, high - label->height(),
          QStringLiteral("wrapped text needs %1 px down, has %2").arg(high).arg(label->height()));
    }
  }

  void checkElided(ElidedLabel* label) {
    if (label->shownText() == label->text() || cutOnPurpose(true, label->toolTip(), label->text())) return;
    const int need = label->fontMetrics().horizontalAdvance(label->text());
    add(Kind::TextCut, label, need - label->contentsRect().width(),
        QStringLiteral("cut to \"%1\" with no tooltip of the whole text").arg(label->shownText()));
  }

  void checkButton(QAbstractButton* button) {
    if (button->text().isEmpty() && button->icon().isNull()) return;
    const int need = button->sizeHint().width();
    if (button->width() < need) {
      add(Kind::TextCut, button, need - button->width(),
          QStringLiteral("needs %1 px, has %2").arg(need).arg(button->width()));
    }
  }

  void checkLineEdit(QLineEdit* edit) {
    // The boxes inside a drop-down are the drop-down's.
    if (qobject_cast<QComboBox*>(edit->parentWidget())) return;
    const bool placeholder = edit->text().isEmpty();
    const QString shown = placeholder ? edit->placeholderText() : edit->displayText();
    if (shown.isEmpty()) return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->contentsRect();
    opt.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit);
    const QMargins m = edit->textMargins();
    // The box keeps 2 px each side of its text and a pixel for the cursor.
    const int have = contents.width() - m.left() - m.right() - 4;
    const int need = edit->fontMetrics().horizontalAdvance(shown) + 1;
    if (have < need && !cutOnPurpose(true, edit->toolTip(), shown)) {
      add(Kind::TextCut, edit, need - have,
          QStringLiteral("%1 \"%2\" needs %3 px, has %4")
              .arg(placeholder ? QStringLiteral("placeholder") : QStringLiteral("text"), shortText(shown))
              .arg(need)
              .arg(have));
      return;
    }
    // A box that scrolls its text reads from the start once no one types in
    // it: the start hidden shows the tail of a number as if it were all.
    if (have < need && !placeholder && !edit->hasFocus()) {
      // The box scrolls as it paints: painted first, as a user sees it. The
      // cursor's rectangle is centred on the cursor.
      (void)edit->grab();
      const int cursorX = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
      const int startX = cursorX - edit->fontMetrics().horizontalAdvance(shown.left(edit->cursorPosition()));
      const int left = contents.left() + m.left() + 2;
      if (startX < left - 1) {
        add(Kind::TextCut, edit, left - startX,
            QStringLiteral("text \"%1\" scrolled %2 px, its start hidden")
                .arg(shortText(shown))
                .arg(left - startX));
      }
    }
  }

  void checkCombo(QComboBox* combo) {
    const QString shown = combo->currentText();
    if (shown.isEmpty()) return;
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    opt.editable = combo->isEditable();
    opt.frame = combo->hasFrame();
    opt.currentText = shown;
    opt.subControls = QStyle::SC_All;
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    int need = combo->fontMetrics().horizontalAdvance(shown) + 2;
    if (!combo->itemIcon(combo->currentIndex()).isNull()) need += combo->iconSize().width() + 4;
    if (field.width() < need && !cutOnPurpose(true, combo->toolTip(), shown)) {
      add(Kind::TextCut, combo, need - field.width(),
          QStringLiteral("\"%1\" needs %2 px, has %3").arg(shortText(shown)).arg(need).arg(field.width()));
    }
  }

  void checkHeader(QHeaderView* header) {
    QAbstractItemModel* model = header->model();
    if (!model) return;
    const bool across = header->orientation() == Qt::Horizontal;
    const int room = across ? header->viewport()->width() : header->viewport()->height();
    for (int i = 0; i < header->count(); ++i) {
      if (header->isSectionHidden(i)) continue;
      const int at = header->sectionViewportPosition(i);
      const int size = header->sectionSize(i);
      if (at + size <= 0 || at >= room) continue;
      if (header->stretchLastSection() && header->visualIndex(i) == header->count() - 1) continue;
      const QString text = model->headerData(i, header->orientation(), Qt::DisplayRole).toString();
      if (text.isEmpty()) continue;
      // Measured as the section is drawn: the label's room inside the
      // section's padding against the text in the header's own font (the
      // size hint adds room for a sort mark that is never shown).
      QStyleOptionHeader opt;
      opt.initFrom(header);
      opt.orientation = header->orientation();
      opt.section = i;
      opt.text = text;
      opt.rect = across ? QRect(0, 0, size, header->height()) : QRect(0, 0, header->width(), size);
      const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &opt, header);
      const int have = across ? label.width() : label.height();
      const int need =
          across ? header->fontMetrics().horizontalAdvance(text) : header->fontMetrics().height();
      if (have < need) {
        faults.push_back({Kind::TextCut,
                          whereOf(header, root_) + QStringLiteral(" › section \"%1\"").arg(shortText(text)),
                          need - have, QStringLiteral("needs %1 px, has %2").arg(need).arg(have)});
      }
    }
  }

  void checkTabs(QTabBar* tabs) {
    const int pad = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
    for (int i = 0; i < tabs->count(); ++i) {
      const QString text = tabs->tabText(i);
      if (text.isEmpty() || cutOnPurpose(tabs->elideMode() != Qt::ElideNone, tabs->tabToolTip(i), text))
        continue;
      const int have = tabs->tabRect(i).width() - pad;
      const int need = tabs->fontMetrics().horizontalAdvance(text);
      if (have < need) {
        faults.push_back({Kind::TextCut,
                          whereOf(tabs, root_) + QStringLiteral(" › tab \"%1\"").arg(shortText(text)),
                          need - have, QStringLiteral("needs %1 px, has %2").arg(need).arg(have)});
      }
    }
  }

  // The cells in sight: each text within its cell, unless the cell cuts it
  // with the whole text as its tooltip. Cells that hold a widget are walked
  // as widgets.
  void checkCells(QAbstractItemView* view) {
    QAbstractItemModel* model = view->model();
    if (!model) return;
    const QRect sight = view->viewport()->rect();
    const bool sideways = view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const int rows = std::min(model->rowCount(view->rootIndex()), 2000);
    const int cols = std::min(model->columnCount(view->rootIndex()), 100);
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < cols; ++c) {
        const QModelIndex index = model->index(r, c, view->rootIndex());
        const QRect cell = view->visualRect(index);
        if (!cell.isValid() || !cell.intersects(sight) || view->indexWidget(index)) continue;
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) continue;
        if (cutOnPurpose(view->textElideMode() != Qt::ElideNone, index.data(Qt::ToolTipRole).toString(),
                         text))
          continue;
        QStyleOptionViewItem opt;
        opt.initFrom(view->viewport());
        opt.rect = cell;
        opt.font = view->font();
        opt.fontMetrics = view->fontMetrics();
        opt.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
        const QSize need = view->itemDelegateForIndex(index)->sizeHint(opt, index);
        // A view that cannot scroll sideways cuts a cell at its edge.
        const int room = sideways ? cell.width() : std::min(cell.right(), sight.right()) - cell.left() + 1;
        if (room < need.width() || cell.height() < need.height() - 2) {
          const bool wide = room < need.width();
          faults.push_back({Kind::TextCut,
                            whereOf(view, root_) + QStringLiteral(" › cell \"%1\"").arg(shortText(text)),
                            wide ? need.width() - room : need.height() - cell.height(),
                            QStringLiteral("needs %1 x %2 px, has %3 x %4")
                                .arg(need.width())
                                .arg(need.height())
                                .arg(room)
                                .arg(cell.height())});
        }
      }
    }
  }

  static bool scrolls(const QWidget* w) {
    return qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QScrollBar*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  }

  void checkHeight(QWidget* w) {
    // Labels were looked at for their text; scroll areas and their views
    // scroll; a stack asks for its tallest page, shown or not.
    if (qobject_cast<QLabel*>(w) || scrolls(w) || qobject_cast<QStackedWidget*>(w) ||
        qobject_cast<QStackedLayout*>(w->layout()) ||
        w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored) {
      return;
    }
    const QSize least = w->minimumSizeHint();
    int need = least.height();
    if (w->hasHeightForWidth()) need = std::min(need, w->heightForWidth(w->width()));
    if (need > 0 && w->height() < need) {
      add(Kind::TooShort, w, need - w->height(),
          QStringLiteral("needs %1 px down, has %2").arg(need).arg(w->height()));
    }
    // Squeezed across: what it holds is laid out wider than it is.
    if (least.width() > 0 && w->width() < least.width()) {
      narrow_.push_back({w, faults.size()});
      add(Kind::TooNarrow, w, least.width() - w->width(),
          QStringLiteral("needs %1 px across, has %2").arg(least.width()).arg(w->width()));
    }
  }

  // Whether a layout (or one inside it) places this widget.
  static bool places(QLayout* layout, QWidget* w) {
    for (int i = 0; i < layout->count(); ++i) {
      QLayoutItem* item = layout->itemAt(i);
      if (item->widget() == w) return true;
      if (QLayout* inner = item->layout(); inner && places(inner, w)) return true;
    }
    return false;
  }

  void checkInsideParent(QWidget* child) {
    const QRect g = child->geometry();
    const QRect room = child->parentWidget()->rect();
    const int over = std::max(
        {room.left() - g.left(), g.right() - room.right(), room.top() - g.top(), g.bottom() - room.bottom()});
    if (over > 0 && !g.isEmpty()) {
      add(Kind::OutsideParent, child, over,
          QStringLiteral("reaches %1 px past the edge of its parent (%2 x %3 at %4,%5 in %6 x %7)")
              .arg(over)
              .arg(g.width())
              .arg(g.height())
              .arg(g.x())
              .arg(g.y())
              .arg(room.width())
              .arg(room.height()));
    }
  }

  void checkChildren(QWidget* parent) {
    QLayout* layout = parent->layout();
    // A box the view places itself over a free area (a form over the
    // print) is cut off where it reaches past that area's edge.
    if (!layout && !scrolls(parent)) {
      for (QObject* o : parent->children()) {
        auto* child = qobject_cast<QWidget*>(o);
        if (child && !child->isWindow() && child->isVisible() && child->layout()) checkInsideParent(child);
      }
    }
    if (!layout || qobject_cast<QStackedLayout*>(layout)) return;
    std::vector<QWidget*> laid;
    for (QObject* o : parent->children()) {
      auto* child = qobject_cast<QWidget*>(o);
      if (!child || child->isWindow() || !child->isVisible() || !places(layout, child)) continue;
      laid.push_back(child);
      checkInsideParent(child);
    }
    for (std::size_t i = 0; i < laid.size(); ++i) {
      for (std::size_t j = i + 1; j < laid.size(); ++j) {
        const QRect both = laid[i]->geometry().intersected(laid[j]->geometry());
        if (both.width() <= 0 || both.height() <= 0 || isBackdrop(laid[i]) || isBackdrop(laid[j])) continue;
        faults.push_back(
            {Kind::Overlap,
             whereOf(laid[i], root_) +
                 QStringLiteral(" and %1 \"%2\"")
                     .arg(QString::fromLatin1(laid[j]->metaObject()->className()), nameOf(laid[j])),
             std::min(both.width(), both.height()),
             QStringLiteral("they cover each other over %1 x %2 px").arg(both.width()).arg(both.height())});
      }
    }
  }

  QWidget* root_;

 public:
  // A box too narrow for what it holds makes every box round it too narrow
  // as well: only the innermost of such a chain is named.
  void keepInnermostNarrow() {
    std::vector<bool> drop(faults.size(), false);
    for (const auto& [outer, i] : narrow_) {
      for (const auto& [inner, j] : narrow_) {
        if (inner != outer && outer->isAncestorOf(inner)) drop[i] = true;
      }
    }
    std::vector<LayoutFault> kept;
    for (std::size_t i = 0; i < faults.size(); ++i) {
      if (!drop[i]) kept.push_back(std::move(faults[i]));
    }
    faults = std::move(kept);
  }

 private:
  std::vector<std::pair<QWidget*, std::size_t>> narrow_;
};

}  // namespace

QString describe(const LayoutFault& fault) {
  static const char* kinds[] = {"text cut", "too short", "too narrow", "outside its parent", "overlap"};
  return QStringLiteral("%1: %2, %3 px short (%4)")
      .arg(QString::fromLatin1(kinds[static_cast<int>(fault.kind)]), fault.where)
      .arg(fault.shortfall)
      .arg(fault.detail);
}

std::vector<LayoutFault> checkLayout(QWidget* root) {
  Walker walker(root);
  if (root) walker.walk(root);
  walker.keepInnermostNarrow();
  return std::move(walker.faults);
}

std::vector<LayoutFault> checkNothingCut(QWidget* root) {
  std::vector<LayoutFault> out;
  if (!root || !root->isVisible()) return out;
  for (ElidedLabel* label : root->findChildren<ElidedLabel*>()) {
    if (!label->isVisibleTo(root) || label->shownText() == label->text()) continue;
    const int need = label->fontMetrics().horizontalAdvance(label->text());
    out.push_back({Kind::TextCut, whereOf(label, root), need - label->contentsRect().width(),
                   QStringLiteral("cut to \"%1\" where it should read whole").arg(label->shownText())});
  }
  return out;
}

QStringList describeAll(const QString& state, const std::vector<LayoutFault>& faults) {
  QStringList out;
  for (const LayoutFault& f : faults) out << QStringLiteral("[%1] %2").arg(state, describe(f));
  return out;
}

}  // namespace quorrel::ui::testing
