#pragma once
// What every file dialog of the program shares: icons and file types known
// by name alone, and a first folder the dialog can list.

#include <QString>

class QFileDialog;

namespace quorrel::ui {

// Qt's own icon provider reads the first bytes of each file it shows, so a
// pipe or a device file in the shown folder freezes the window. The dialog
// then names icons and types by the file name only.
void useNameOnlyIcons(QFileDialog& dialog);

// `wanted` when it is a folder that can be listed, else the documents
// folder, else the home folder.
QString listableFolder(const QString& wanted);

}  // namespace quorrel::ui
