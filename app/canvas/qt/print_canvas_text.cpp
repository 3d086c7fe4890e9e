// The text menu: text picked off the print, to add to the quote's notes
// or copy.
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/canvas/qt/print_canvas.h"
#include "app/canvas/qt/print_canvas_kit.h"
#include "app/ui/buttons.h"
#include "app/ui/window_manners.h"

namespace quorrel::canvas {

// Builds the text menu and keeps it in step with the controller's local textMenu value. The widget
// is made the first time that value is set, then shown or hidden by refreshTextMenu. Its buttons
// and the outside-press rule only call the controller, so hiding happens on a later refresh once
// the value is empty.
void PrintCanvas::makeTextMenu() {
  textMenu_ = sheet(this, "TextMenu", 230);
  auto* lay = new QVBoxLayout(textMenu_);
  lay->setContentsMargins(8, 6, 8, 8);
  auto* title = new QLabel("Text on the print", textMenu_);
  title->setStyleSheet("font-weight: bold;");
  textMenuText_ = wrapped({}, textMenu_);
  textMenuText_->setMaximumHeight(6 * 16);
  auto* add = new ui::PlainButton("Add to the quote's notes", textMenu_);
  auto* copy = new ui::PlainButton("Copy", textMenu_);
  connect(add, &QPushButton::clicked, this, [this] { controller_->addMenuTextToNotes(); });
  connect(copy, &QPushButton::clicked, this, [this] { controller_->copyMenuText(); });
  lay->addWidget(title);
  lay->addWidget(textMenuText_);
  lay->addWidget(add);
  lay->addWidget(copy);
  adopt(textMenu_);
  // A press anywhere outside the print closes it, as one on the print does.
  ui::addMannerRule(
      textMenu_, ui::MannerStage::Watch, {QEvent::MouseButtonPress}, [this](QObject* watched, QEvent*) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Presses on the canvas, on widgets inside it or in another window leave the menu open; a
        // watched object that isn't a widget casts to null and is ignored.
        if (w && textMenu_->isVisible() && w->window() == window() && w != this && !isAncestorOf(w))
          controller_->closeTextMenu();
        return false;
      });
}

void PrintCanvas::refreshTextMenu() {
  const auto& menu = controller_->local().textMenu;
  if (menu && !textMenu_) makeTextMenu();
  if (textMenu_) textMenu_->setVisible(menu.has_value());
  if (menu) {
    textMenuText_->setText(qs(menu->text));
    // Converting from plain text escapes markup, so a "<" in the text shows literally.
    textMenuText_->setToolTip(Qt::convertFromPlainText(qs(menu->text)));
    // Resizing follows setText so the size fits the new text.
    textMenu_->adjustSize();
    textMenu_->move(static_cast<int>(menu->x), static_cast<int>(menu->y));
    textMenu_->raise();
  }
}

}  // namespace quorrel::canvas
