#pragma once
// What every file dialog of the program shares: icons and file types known
// by name alone, a first folder the dialog can list, and the one way a
// chosen or dropped file is read.

#include <QString>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/records/records.h"

class QFileDialog;

namespace quorrel::ui {

// Qt's own icon provider reads the first bytes of each file it shows, so a
// pipe or a device file in the shown folder freezes the window. The dialog
// then names icons and types by the file name only.
void useNameOnlyIcons(QFileDialog& dialog);

// `wanted` when it is a folder that can be listed, else the documents
// folder, else the home folder.
QString listableFolder(const QString& wanted);

// What a chosen or dropped file is opened as. Each kind has its own size
// bound, well above the largest a shop keeps, so a file far beyond it is
// refused at once instead of holding the window while it is read.
enum class OpenedAs { Print, Quote, Drawing, Library };
inline constexpr std::size_t kMaxPrintFileBytes = std::size_t{256} << 20;
std::size_t maxBytesOf(OpenedAs kind);

struct LocalFile {
  std::string name;       // without its folder
  std::string mediaType;  // from the name and the bytes read
  records::Blob bytes;    // null when refused or unreadable
  // Why the file was not read, as the user reads it; empty otherwise.
  std::string refusal;
};

// Reads a local file for opening. Only a plain file is read: a pipe would
// hold the window until something writes to it and a device may never end.
// Its size is looked at before anything is read, and no more than its
// kind's bound and one byte are read, so a file that grows while it is read
// is refused too.
LocalFile readLocalFile(const QString& path, OpenedAs kind);

// The bytes of a plain file of at most `maxBytes`; why not, otherwise.
enum class ReadRefusal { None, NotAFile, TooLarge, Unreadable };
struct ReadBytes {
  records::Blob bytes;
  ReadRefusal refusal = ReadRefusal::None;
  int error = 0;  // the system's error number, when unreadable
};
ReadBytes readPlainFile(const QString& path, std::size_t maxBytes);

std::string notAFileMessage(std::string_view fileName);
// A file the system would not let be read, and why (an errno value).
std::string unreadableMessage(std::string_view fileName, int error);
std::string tooLargeMessage(std::string_view fileName, OpenedAs kind);

}  // namespace quorrel::ui
