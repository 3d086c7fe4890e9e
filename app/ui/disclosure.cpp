#include "app/ui/disclosure.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "app/ui/accessibility.h"
#include "app/ui/elided_label.h"
#include "app/ui/readouts.h"
#include "app/ui/tab_order.h"

namespace quorrel::ui {

namespace {
// A header is as wide as its text (a tool button pads its text with a
// blank each side): its title starts where the panel's titles start, and a
// summary beside it has the room.
class HeaderButton : public QToolButton {
 public:
  using QToolButton::QToolButton;
  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(text()) + 2, QToolButton::sizeHint().height()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }
};

// The header says whether its block is open: the kit's accessibility is in
// place before anything can ask the header for its interface.
QToolButton* newHeader(QWidget* parent) {
  installKitAccessibility();
  return new HeaderButton(parent);
}
}  // namespace

FoldingBlock::FoldingBlock(const QString& title, const char* role, bool open, const QString& openGlyph,
                           const QString& closedGlyph, QWidget* parent)
    : Scaled<QWidget>(parent),
      title_(title),
      openGlyph_(openGlyph),
      closedGlyph_(closedGlyph),
      open_(open),
      header_(newHeader(this)),
      headRow_(new QHBoxLayout),
      bodyBox_(new QWidget(this)),
      body_(new QVBoxLayout(bodyBox_)) {
  header_->setProperty("role", role);
  header_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  header_->setAutoRaise(true);
  header_->setCursor(Qt::PointingHandCursor);
  header_->setAccessibleName(title);
  headRow_->setContentsMargins(0, 0, 0, 0);
  headRow_->addWidget(header_);
  body_->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(headRow_);
  layout->addWidget(bodyBox_);
  connect(header_, &QToolButton::clicked, this, [this] {
    setOpen(!open_);
    emit toggled(open_);
  });
  showState();
  applyScale(UiScale{});
}

void FoldingBlock::addWidget(QWidget* child) { body_->addWidget(child); }

void FoldingBlock::setOpen(bool open) {
  if (open == open_) return;
  open_ = open;
  showState();
}

void FoldingBlock::buildOnFirstOpen(std::function<void()> build) {
  build_ = std::move(build);
  if (open_) showState();
}

void FoldingBlock::setTitle(const QString& title) {
  title_ = title;
  header_->setAccessibleName(title);
  showState();
}

void FoldingBlock::showState() {
  if (open_ && build_) {
    std::exchange(build_, nullptr)();
    // Made after the window was: its fields take their Tab places here.
    fitTabOrder(window(), {bodyBox_});
  }
  header_->setText((open_ ? openGlyph_ : closedGlyph_) + QLatin1Char(' ') + title_);
  bodyBox_->setVisible(open_);
  // Assistive technology hears that the block opened or closed.
  if (QAccessible::isActive()) {
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(header_, changed);
    QAccessible::updateAccessibility(&event);
  }
}

void FoldingBlock::applyScale(const UiScale& scale) {
  body_->setSpacing(scale.px(4));
  static_cast<QVBoxLayout*>(layout())->setSpacing(scale.px(4));
}

Disclosure::Disclosure(const QString& label, QWidget* parent)
    : FoldingBlock(label, "disclosure", false, QStringLiteral("▾"), QStringLiteral("▸"), parent) {
  headRow()->addStretch(1);
}

void Disclosure::addNote(const QString& text) { addWidget(new NoteLabel(text)); }

HowThisWorks::HowThisWorks(const QString& label, QWidget* parent) : Disclosure(label, parent) {}

CollapsibleSection::CollapsibleSection(const QString& title, QWidget* parent)
    : FoldingBlock(title, "collapsible", true, QStringLiteral("▼"), QStringLiteral("▶"), parent),
      summary_(new ElidedLabel({}, this)) {
  summary_->setProperty("role", "soft");
  summary_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  headRow()->addWidget(summary_, 1);
}

void CollapsibleSection::setSummary(const QString& summary) { summary_->setText(summary); }

void CollapsibleSection::setAside(const QString& aside) {
  if (!aside_) {
    aside_ = true;
    summary_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The blank is the aside's own margin, as in a line of text.
    headRow()->setSpacing(0);
    applyScale(scaleOf(this));
  }
  summary_->setText(aside);
}

void CollapsibleSection::applyScale(const UiScale& scale) {
  FoldingBlock::applyScale(scale);
  if (!aside_) return;
  // In small type, so that the title and the aside fit a panel at its
  // first width.
  QFont small = summary_->font();
  small.setPixelSize(scale.px(11));
  summary_->setFont(small);
  summary_->setContentsMargins(QFontMetrics(small).horizontalAdvance(QLatin1Char(' ')), 0, 0, 0);
}

}  // namespace quorrel::ui
