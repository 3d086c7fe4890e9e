/*
 * Turns a path into either a file's bytes or a sentence saying why they were refused, and sets up
 * file dialogs with icons and a starting folder. readLocalFile takes the bound for the kind from
 * maxBytesOf, hands it to readPlainFile, then guesses the media type and words a refusal with the
 * message functions. readPlainFile has a Unix form built on descriptors and another built on Qt,
 * and both return the same ReadBytes. The system's error number has to travel inside that result,
 * because later calls can overwrite errno before the message is made.
 */
#include "app/ui/file_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "app/model/library_file.h"
#include "app/model/quote_file.h"
#include "app/print/dxf.h"
#include "app/ui/dxf_import_flow.h"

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
  // A root is a folder too, so it is tested first; otherwise a drive would get the folder icon.
  QIcon icon(const QFileInfo& info) const override {
    if (info.isRoot()) return icon(Drive);
    return icon(info.isDir() ? Folder : File);
  }
  // Only the part after the last dot counts: "plate.tar.gz" gives "GZ File", and "README", which
  // has no suffix, gives plain "File".
  QString type(const QFileInfo& info) const override {
    if (info.isRoot()) return QStringLiteral("Drive");
    if (info.isDir()) return QStringLiteral("Folder");
    const QString suffix = info.suffix();
    return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
  }
};

}  // namespace

void useNameOnlyIcons(QFileDialog& dialog) {
  // The dialog does not take ownership of its provider, so one static object serves each dialog
  // and outlives them.
  static NameOnlyIconProvider provider;
  dialog.setIconProvider(&provider);
}

QString listableFolder(const QString& wanted) {
  const auto listable = [](const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    // On Unix a folder needs the execute permission as well as read: without it names can be
    // listed, but the entries cannot be examined or opened.
    return info.isDir() && info.isReadable() && info.isExecutable();
  };
  if (listable(wanted)) return QFileInfo(wanted).absoluteFilePath();
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (listable(documents)) return documents;
  return QDir::homePath();
}

std::size_t maxBytesOf(OpenedAs kind) {
  switch (kind) {
    case OpenedAs::Print:
      return kMaxPrintFileBytes;
    case OpenedAs::Quote:
      return model::kMaxQuoteFileBytes;
    case OpenedAs::Drawing:
      return print::kDxfMaxBytes;
    case OpenedAs::Library:
      return model::kMaxLibraryBytes;
  }
  // Reached only by a value outside the enum. A bound of 0 lets nothing but an empty file through.
  return 0;
}

std::string notAFileMessage(std::string_view fileName) {
  return "Could not open \"" + std::string(fileName) + "\". It is a pipe, a device or a folder, not a file.";
}

std::string unreadableMessage(std::string_view fileName, int error) {
  std::string why;
  switch (error) {
    case EACCES:
    case EPERM:
      why = "you have no permission to read it";
      break;
    case ENOENT:
    case ENOTDIR:
      why = "it is not there any more";
      break;
    case EIO:
      why = "the disk could not read it";
      break;
    default:
      // An error of 0 means no reason is known. The system's own text follows a colon in
      // mid-sentence, so its first letter is lowered: "Is a directory" becomes "is a directory".
      // The cast matters because tolower is undefined for a negative char.
      why = error ? std::strerror(error) : "the system would not read it";
      if (!why.empty()) why[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(why[0])));
  }
  return "Could not open \"" + std::string(fileName) + "\". It cannot be read: " + why + ".";
}

std::string tooLargeMessage(std::string_view fileName, OpenedAs kind) {
  const std::string name(fileName);
  // Shifting by 20 turns bytes into whole units of 1,048,576, rounding down: the print bound of
  // 256 << 20 reads "256 MB".
  const std::string mb = std::to_string(maxBytesOf(kind) >> 20) + " MB";
  switch (kind) {
    case OpenedAs::Print:
      return "Could not open \"" + name + "\". A print file can be at most " + mb + ".";
    case OpenedAs::Quote:
      return "Could not open \"" + name + "\". A quote file can be at most " + mb + ".";
    case OpenedAs::Drawing:
      return dxfTooLargeNotice(fileName);
    case OpenedAs::Library:
      return "\"" + name + "\" was not brought in: a library file can be at most " + mb + ".";
  }
  return {};
}

#if defined(Q_OS_UNIX)

namespace {

struct Descriptor {
  int fd;
  // Closes the file on every way out of the reader. A return statement builds its result first, so
  // an errno placed there is read before close can change it.
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

ReadBytes readPlainFile(const QString& path, std::size_t maxBytes) {
  const QByteArray native = QFile::encodeName(path);
  // A device is not even opened: opening some has effects of their own.
  struct stat st {};
  // stat follows symbolic links, so a link to a plain file is accepted and judged by its target.
  if (::stat(native.constData(), &st) != 0) return {nullptr, ReadRefusal::Unreadable, errno};
  if (!S_ISREG(st.st_mode)) return {nullptr, ReadRefusal::NotAFile};
  if (static_cast<std::size_t>(st.st_size) > maxBytes) return {nullptr, ReadRefusal::TooLarge};
  // Opened without waiting, and looked at again once open: the name may
  // have been given to a pipe meanwhile, whose opening would wait for a writer.
  const Descriptor file{::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return {nullptr, ReadRefusal::Unreadable, errno};
  // fstat asks about the open descriptor, not the name, so these answers hold for the very file
  // that is read below.
  if (::fstat(file.fd, &st) != 0) return {nullptr, ReadRefusal::Unreadable, errno};
  if (!S_ISREG(st.st_mode)) return {nullptr, ReadRefusal::NotAFile};
  if (static_cast<std::size_t>(st.st_size) > maxBytes) return {nullptr, ReadRefusal::TooLarge};

  // One byte past the bound tells a file that grew while it was read.
  std::vector<std::uint8_t> bytes(std::min(static_cast<std::size_t>(st.st_size), maxBytes) + 1);
  std::size_t got = 0;
  for (;;) {
    // A full buffer must grow before the next read, since a read of zero bytes returns 0 and would
    // pass for the end of the file. With a bound of 64 and a reported size of 0, the buffer goes
    // 1, 2, 4 and so on to 64, then 65; filling that is the refusal. A steady file of 100 bytes
    // gets 101 at once and never grows.
    if (got == bytes.size()) {
      if (got > maxBytes) return {nullptr, ReadRefusal::TooLarge};
      bytes.resize(std::min(bytes.size() * 2, maxBytes + 1));
    }
    const ssize_t n = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    // A signal interrupted the read before it gave anything, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {nullptr, ReadRefusal::Unreadable, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts the unused tail. An empty file ends as an empty vector behind a non-null pointer, which
  // sets it apart from a refusal.
  bytes.resize(got);
  return {std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes)), ReadRefusal::None};
}

#else

ReadBytes readPlainFile(const QString& path, std::size_t maxBytes) {
  const QFileInfo info(path);
  // No errno comes from Qt here, so ENOENT and, below, EACCES are filled in to select the matching
  // wording in unreadableMessage.
  if (!info.exists()) return {nullptr, ReadRefusal::Unreadable, ENOENT};
  if (!info.isFile()) return {nullptr, ReadRefusal::NotAFile};
  if (static_cast<std::size_t>(info.size()) > maxBytes) return {nullptr, ReadRefusal::TooLarge};
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {nullptr, ReadRefusal::Unreadable, EACCES};
  // One byte past the bound tells a file that grew while it was read.
  const QByteArray data = file.read(static_cast<qint64>(maxBytes) + 1);
  if (static_cast<std::size_t>(data.size()) > maxBytes) return {nullptr, ReadRefusal::TooLarge};
  return {std::make_shared<const std::vector<std::uint8_t>>(data.begin(), data.end()), ReadRefusal::None};
}

#endif

LocalFile readLocalFile(const QString& path, OpenedAs kind) {
  LocalFile out;
  const QString name = QFileInfo(path).fileName();
  out.name = name.toStdString();
  ReadBytes read = readPlainFile(path, maxBytesOf(kind));
  QMimeDatabase types;
  if (read.bytes) {
    // This wraps the bytes without copying them, so it must not outlive the vector; it ends with
    // this block, before the pointer is moved on.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(read.bytes->data()),
                                                    static_cast<qsizetype>(read.bytes->size()));
    out.mediaType = types.mimeTypeForFileNameAndData(name, data).name().toStdString();
  } else {
    // Matching by extension alone keeps the type lookup from opening a file that was just refused,
    // such as a pipe.
    out.mediaType = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toStdString();
  }
  out.bytes = std::move(read.bytes);
  // At most one of these three holds, and None leaves the text empty. Only the bytes were moved
  // out of the result, so its refusal and error are still valid.
  if (read.refusal == ReadRefusal::NotAFile) out.refusal = notAFileMessage(out.name);
  if (read.refusal == ReadRefusal::TooLarge) out.refusal = tooLargeMessage(out.name, kind);
  if (read.refusal == ReadRefusal::Unreadable) out.refusal = unreadableMessage(out.name, read.error);
  return out;
}

}  // namespace quorrel::ui
