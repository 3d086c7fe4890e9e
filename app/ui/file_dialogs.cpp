#include "app/ui/file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStyle>

namespace quorrel::ui {

namespace {

// Answers from the name and what the folder listing already knows (a stat),
// never from the file's contents.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
 public:
  QIcon icon(IconType type) const override {
    QStyle* style = QApplication::style();
    switch (type) {
      case Folder:
        return style->standardIcon(QStyle::SP_DirIcon);
      case Drive:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
      case Computer:
        return style->standardIcon(QStyle::SP_ComputerIcon);
      case Trashcan:
        return style->standardIcon(QStyle::SP_TrashIcon);
      case Network:
        return style->standardIcon(QStyle::SP_DriveNetIcon);
      case Desktop:
        return style->standardIcon(QStyle::SP_DesktopIcon);
      case File:
        break;
    }
    return style->standardIcon(QStyle::SP_FileIcon);
  }
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QStringLiteral("Drive");
    if (info.isDir()) return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

}  // namespace

void useNameOnlyIcons(QFileDialog& dialog) {
  static NameOnlyIconProvider provider;
  dialog.setIconProvider(&provider);
}

QString listableFolder(const QString& wanted) {
  const auto listable = [](const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.isDir() && info.isReadable() && info.isExecutable();
  };
  if (listable(wanted)) return QFileInfo(wanted).absoluteFilePath();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (listable(documents)) return documents;
  return QDir::homePath();
}

}  // namespace quorrel::ui
