// Reading a chosen file: only a plain file is read, and never more than its
// bound and one byte.

#include "app/ui/file_dialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

namespace quorrel::ui {
namespace {

QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size) {
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) return {};
  return file.fileName();
}

TEST(ReadPlainFile, OnlyPlainFilesWithinTheBound) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("fifo.pdf");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct Case {
    const char* what;
    QString path;
    std::size_t bound;
    ReadRefusal refusal;
    std::size_t bytes;
  } cases[] = {
      {"a plain file", writeFile(dir, "a.pdf", 100), 1000, ReadRefusal::None, 100},
      {"an empty file", writeFile(dir, "empty.pdf", 0), 1000, ReadRefusal::None, 0},
      {"a file at its bound", writeFile(dir, "b.pdf", 1000), 1000, ReadRefusal::None, 1000},
      {"a byte past its bound", writeFile(dir, "c.pdf", 1001), 1000, ReadRefusal::TooLarge, 0},
      // A pipe would wait for a writer; it is not even opened.
      {"a named pipe", fifo, 1000, ReadRefusal::NotAFile, 0},
      {"a device without end", "/dev/zero", 1000, ReadRefusal::NotAFile, 0},
      {"a folder", dir.path(), 1000, ReadRefusal::NotAFile, 0},
      {"no such file", dir.filePath("missing.pdf"), 1000, ReadRefusal::Unreadable, 0},
      // A file whose size says nothing of what reading it gives, like one
      // that grows while it is read: reading stops one byte past the bound.
      {"a file that gives more than its size", "/proc/self/maps", 64, ReadRefusal::TooLarge, 0},
  };
  for (const Case& c : cases) {
    const ReadBytes read = readPlainFile(c.path, c.bound);
    EXPECT_EQ(read.refusal, c.refusal) << c.what;
    EXPECT_EQ(read.bytes ? read.bytes->size() : 0, c.bytes) << c.what;
    EXPECT_EQ(read.bytes != nullptr, c.refusal == ReadRefusal::None) << c.what;
  }
  // With room enough, that file reads whole.
  const ReadBytes maps = readPlainFile("/proc/self/maps", std::size_t{1} << 24);
  ASSERT_TRUE(maps.bytes);
  EXPECT_GT(maps.bytes->size(), 64u);
}

}  // namespace
}  // namespace quorrel::ui
