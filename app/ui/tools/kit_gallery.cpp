// Draws every kit widget into PNG files, offscreen, so their look can be
// checked by eye: a right panel at its base width and at 1.5 times it, and a
// dialog over a window. Usage: quorrel_ui_gallery <output folder>
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/ui/buttons.h"
#include "app/ui/disclosure.h"
#include "app/ui/drag_to_move.h"
#include "app/ui/elided_label.h"
#include "app/ui/fields.h"
#include "app/ui/flow_layout.h"
#include "app/ui/overlay.h"
#include "app/ui/readouts.h"
#include "app/ui/scaled_panel.h"
#include "app/ui/splitter_handle.h"
#include "app/ui/theme.h"

using namespace quorrel;
using namespace quorrel::ui;

namespace {

// Fills one panel with sample fields, buttons and labels holding fixed values. It comes back
// without a parent: main shows it as a window of its own, while dialogScreen puts it in a row
// layout, which makes it a child of that window.
QWidget* samplePanel(int width) {
  auto* panel = new ScaledPanel(236);
  auto* layout = new QVBoxLayout(panel->content());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* cut = new PanelSection("Cut");
  auto* depth = new NumberField("Total depth", model::kLength);
  depth->setDisplayUnit(model::unitOf(model::QuantityKind::Length, records::Units::In));
  depth->setValue(0.5);
  auto* feed = new NumberField("Feed override", model::kPercent);
  feed->setUnit("%");
  feed->setDp(0);
  feed->setBlankValue(100);
  feed->setValue(100);
  // Comes after setValue so that the box is empty in the picture while the field was last given
  // 100.
  feed->box()->clear();
  auto* rpm = new NumberField("Spindle speed", model::kRpm);
  rpm->setUnit("RPM");
  rpm->setDp(0);
  rpm->setValue(12000);
  auto* time = new Readout("Cycle time");
  time->setValue("12.5");
  time->setUnit("min");
  time->setWarn(QString("Feed is above the machine's limit of 200 in/min."));
  auto* how = new HowThisWorks;
  how->addNote("The depth is cut in steps no deeper than the stepdown. Each step follows the whole path.");
  how->addNote("Finish passes take the last 0.01 in.");
  how->setOpen(true);
  // The list's type is spelled out because the pointers are of different classes, from which a
  // bare braced list could not work out one type.
  for (QWidget* w : std::initializer_list<QWidget*>{depth, feed, rpm, time, how}) cut->addWidget(w);
  layout->addWidget(cut);

  auto* tool = new PanelSection("Tool");
  auto* name = new TextField("Tool name");
  name->setValue("1/2 in 3-flute <carbide>");
  auto* material = new SelectField("Material");
  material->setOptions({{"al", "Aluminium 6061-T6"}, {"ss", "Stainless 304"}});
  material->setValue("al");
  auto* coolant = new CheckField("Flood coolant");
  coolant->setChecked(true);
  auto* kind = new SegmentedGroup({{"carbide", "Carbide"}, {"hss", "HSS"}});
  kind->setValue("carbide");
  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, 4, 4);
  flow->addWidget(new PlainButton("Draw path"));
  auto* pressed = new PlainButton("Measure");
  setPressedLook(pressed, true);
  flow->addWidget(pressed);
  flow->addWidget(new PrimaryButton("Start quoting"));
  auto* off = new PlainButton("Clear");
  off->setEnabled(false);
  flow->addWidget(off);
  auto* section = new CollapsibleSection("Speeds and feeds");
  section->setSummary("12000 RPM, 80 in/min, 0.002 in per tooth");
  section->addWidget(new NoteLabel("Set for you from the material and the tool."));
  auto* warn = new WarnLabel("The tool is shorter than the depth.");
  auto* rich = new RichLine;
  // The angle brackets could be taken for a tag if the text reached a rich-text label unescaped,
  // so the picture tells whether it is drawn as written. "layout-deep" is a colour token's name as
  // the theme spells it.
  rich->setSpans({{"Layer ", false, ""},
                  {"Pocket <1>", true, ""},
                  {" takes ", false, ""},
                  {"3.2 min", true, "layout-deep"}});
  auto* elided = new ElidedLabel("bracket rev B, second sheet, left view.pdf");
  auto* loose = new LooseNumberEdit(model::kMoney, true, std::nullopt, 64);
  loose->setValue(85);
  auto* notes = new TextArea("Notes");
  notes->setValue("Deburr all edges.");
  for (QWidget* w : std::initializer_list<QWidget*>{name, material, coolant, kind, buttons, section, warn,
                                                    rich, elided, loose, notes}) {
    tool->addWidget(w);
  }
  layout->addWidget(tool);
  // Takes the height left over, which the layout would otherwise share out among the sections.
  layout->addStretch(1);
  // The width sets the scale: 354 over the base of 236 is 1.5, so 12 px text becomes 18 px and a
  // padding of 2 px becomes 3 px.
  panel->resize(width, 980);
  return panel;
}

// Unlike samplePanel, this shows its window itself, because the dialog is opened over it here; the
// show() in main then changes nothing.
QWidget* dialogScreen() {
  auto* window = new QWidget;
  window->resize(760, 460);
  auto* row = new QHBoxLayout(window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(new QLabel("  The window's content"), 1);
  row->addWidget(new SplitterHandle(Qt::Horizontal, "Right panel width", [] { return 236; }));
  QWidget* panel = samplePanel(236);
  // The row layout sets the panel's size from here on, so the 980 px height given in samplePanel
  // no longer holds; only the width is pinned.
  panel->setFixedWidth(236);
  row->addWidget(panel);

  // Stays out of the row layout, so it lies over the content. No layout sizes it either, hence the
  // adjustSize() below.
  auto* box = new DragToMove(window);
  auto* boxRow = new QHBoxLayout(box);
  boxRow->addWidget(new DragGrip);
  boxRow->addWidget(new QLabel("Material and machine"));
  boxRow->addWidget(new PlainButton("Mill"));
  // Qt style sheets write the :: of a class name as --. The selector keeps the border off the
  // labels and button inside. This text does not pass through styleSheet(), so @rule and <4> would
  // not be replaced: the colour repeats the rule token's value and must follow it by hand.
  box->setStyleSheet(
      "quorrel--ui--DragToMove { background: #ffffff; border: 1px solid #c3c9d0; border-radius: 4px; }");
  box->adjustSize();
  box->placeAt({24, 40});

  auto* dialog = new OverlayDialog(window);
  dialog->setSheetSize(420);
  auto* sheet = new QVBoxLayout(dialog->sheet());
  sheet->setContentsMargins(16, 16, 16, 16);
  sheet->addWidget(makeLabel("Two things before your first quote", "heading"));
  sheet->addWidget(new NoteLabel("They are asked once and kept on this computer."));
  auto* company = new TextField("Your company name");
  sheet->addWidget(company);
  auto* rate = new NumberField("Your shop rate, $ per hour", model::kHourlyRate);
  rate->setPlaceholder("85");
  rate->setAllowBlank(true);
  rate->setValue(std::nullopt);
  sheet->addWidget(rate);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(new PlainButton("Skip for now"));
  auto* start = new PrimaryButton("Start quoting");
  buttons->addWidget(start);
  // Only now do the buttons get the sheet as their parent, since their layout had no widget until
  // it was added.
  sheet->addLayout(buttons);
  dialog->setDefaultButton(start);
  window->show();
  dialog->open();
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to run before QApplication is made, which picks the platform plugin as it starts. A
  // platform already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  applyTheme(app);
  // Without an argument the pictures go to the current folder. QDir only names the folder and does
  // not create it.
  const QDir out(argc > 1 ? argv[1] : ".");
  struct Shot {
    QWidget* widget;
    const char* file;
  };
  for (const Shot& s :
       {Shot{samplePanel(236), "kit_panel_base.png"}, Shot{samplePanel(354), "kit_panel_1_5x.png"},
        Shot{dialogScreen(), "kit_dialog.png"}}) {
    s.widget->show();
    // No event loop runs here, so these calls do the pending layout and paint work. The second
    // takes up what the first left behind, such as a zero timer started during it, before the
    // picture is taken.
    QApplication::processEvents();
    QApplication::processEvents();
    // Draws the widget with its children, so the box and dialog inside the window are in the
    // picture too; the file's suffix picks the PNG format.
    s.widget->grab().save(out.filePath(s.file));
  }
  return 0;
}
