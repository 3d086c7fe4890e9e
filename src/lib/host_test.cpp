#include "src/lib/host.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/fsuid.h>
#endif

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <csignal>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "app/frame/root_view.h"
#include "app/ui/testing/odd_files.h"
#include "app/ui/testing/widget_testing.h"
#include "app/ui/testing/window_input.h"
#include "src/lib/main_window.h"

namespace quorrel::host {
namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeRaw(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

std::vector<std::uint8_t> bytesOf(const char* text) { return {text, text + std::strlen(text)}; }

TEST(MainWindow, IsTheFramelessMainWindowWithItsSizes) {
  MainWindow w;
  w.showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(w.objectName(), "main");
  EXPECT_EQ(w.windowTitle(), "Quorrel");
  EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(w.acceptDrops());
  EXPECT_EQ(w.minimumSize(), QSize(900, 600));
  EXPECT_EQ(w.normalGeometry().size(), QSize(1280, 800));
  w.showNormal();
  w.resize(300, 200);
  EXPECT_GE(w.width(), 900);
  EXPECT_GE(w.height(), 600);
}

TEST(MainWindow, EdgeZonesResizeOnlyWhenRestored) {
  MainWindow w;
  w.showNormal();
  w.resize(1000, 700);
  EXPECT_EQ(w.resizeEdgesAt({0, 0}), Qt::LeftEdge | Qt::TopEdge);
  EXPECT_EQ(w.resizeEdgesAt({999, 350}), Qt::Edges(Qt::RightEdge));
  EXPECT_EQ(w.resizeEdgesAt({500, 699}), Qt::Edges(Qt::BottomEdge));
  EXPECT_EQ(w.resizeEdgesAt({500, 350}), Qt::Edges());
  w.showMaximized();
  QApplication::processEvents();
  EXPECT_EQ(w.resizeEdgesAt({0, 0}), Qt::Edges());
}

TEST(MainWindow, CloseGuardRefusesPassesAndDestroyBypassesIt) {
  MainWindow w;
  w.show();
  int asked = 0;
  w.setCloseGuard([&] {
    ++asked;
    return false;
  });
  w.requestClose();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(w.isVisible());

  w.destroy();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(w.isVisible());

  MainWindow v;
  v.show();
  v.setCloseGuard([&] { return true; });
  v.requestClose();
  EXPECT_FALSE(v.isVisible());

  MainWindow u;  // no guard: closes at once
  u.show();
  u.requestClose();
  EXPECT_FALSE(u.isVisible());
}

TEST(HostBridge, SaveOutcomes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    const char* name;
    QString chosen;  // what the fake dialog answers
    ui::SaveResult result;
  } cases[] = {
      {"cancelled", "", ui::SaveResult::Declined},
      {"missing folder", dir.filePath("no/such/folder/a.qplan"), ui::SaveResult::Failed},
      {"written", dir.filePath("a.qplan"), ui::SaveResult::Saved},
  };
  for (const auto& c : cases) {
    MainWindow w;
    QString proposed, label, ext;
    w.setSaveDialog([&](QWidget*, const QString& p, const QString& l, const QString& e) {
      proposed = p, label = l, ext = e;
      return c.chosen;
    });
    EXPECT_EQ(w.saveFile("Bracket.qplan", bytesOf("quote")), c.result) << c.name;
    EXPECT_EQ(proposed, "Bracket.qplan");
    EXPECT_EQ(label, "Quorrel quote");
    EXPECT_EQ(ext, "qplan");
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.qplan"});
  EXPECT_EQ(readAll(dir.filePath("a.qplan")), "quote");
  EXPECT_STREQ(ui::saveResultText(ui::SaveResult::Declined), "declined");
}

// A file made while the dialog asks for its name: its bytes are being made
// when the dialog is up, and written once a name is chosen; a cancelled save
// waits for nothing, and bytes that cannot be made fail the save.
TEST(HostBridge, AFileIsMadeWhileTheDialogAsks) {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QString chosen;
    bool makes;
    ui::SaveResult result;
  } cases[] = {
      {"written", dir.filePath("made.qplan"), true, ui::SaveResult::Saved},
      {"cancelled", "", true, ui::SaveResult::Declined},
      {"not made", dir.filePath("failed.qplan"), false, ui::SaveResult::Failed},
  };
  for (const auto& c : cases) {
    MainWindow w;
    auto asked = std::make_shared<std::promise<void>>();
    w.setSaveDialog([&](QWidget*, const QString&, const QString&, const QString&) {
      asked->set_value();
      return c.chosen;
    });
    // Made only once the dialog is up: made first, it would wait in vain.
    const ui::SaveResult result = w.saveMadeFile("made.qplan", [asked, makes = c.makes] {
      if (asked->get_future().wait_for(std::chrono::seconds(10)) != std::future_status::ready || !makes)
        throw std::runtime_error("not made");
      return bytesOf("made while asked");
    });
    EXPECT_EQ(result, c.result) << c.name;
  }
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"made.qplan"});
  EXPECT_EQ(readAll(dir.filePath("made.qplan")), "made while asked");
}

// A file written beside the window: the call returns while the bytes are
// still being made, the window's events run meanwhile, and the end is told
// on the window's thread once the file is whole. No second save starts
// until then.
TEST(HostBridge, AFileIsWrittenBesideTheWindow) {
  QTemporaryDir dir;
  const QString path = dir.filePath("big.qplan");
  MainWindow w;
  w.setSaveDialog([&](QWidget*, const QString&, const QString&, const QString&) { return path; });
  auto release = std::make_shared<std::promise<void>>();
  std::optional<ui::SaveResult> ended;
  bool endedOnWindowThread = false;
  w.saveMadeFileAside(
      "big.qplan",
      [gate = release->get_future().share()] {
        gate.wait();
        return bytesOf("written beside");
      },
      [&](ui::SaveResult r) {
        ended = r;
        endedOnWindowThread = QThread::currentThread() == qApp->thread();
      });
  EXPECT_FALSE(ended) << "the save held the window until the bytes were made";
  bool timerRan = false;
  QTimer::singleShot(0, [&] { timerRan = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan; }, 5000));
  std::optional<ui::SaveResult> second;
  w.saveMadeFileAside(
      "other.qplan", [] { return bytesOf("x"); }, [&](ui::SaveResult r) { second = r; });
  EXPECT_EQ(second, ui::SaveResult::Failed);
  EXPECT_FALSE(ended);
  release->set_value();
  ASSERT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 10000));
  EXPECT_EQ(*ended, ui::SaveResult::Saved);
  EXPECT_TRUE(endedOnWindowThread);
  EXPECT_EQ(readAll(path), "written beside");
}

TEST(HostBridge, FilterLabelFollowsTheExtension) {
  EXPECT_EQ(saveFilterLabel("qplan"), "Quorrel quote");
  EXPECT_EQ(saveFilterLabel("json"), "Quorrel library");
  EXPECT_EQ(saveFilterLabel("pdf"), "PDF");
  EXPECT_EQ(saveFilterLabel("PDF"), "PDF");
  EXPECT_EQ(saveFilterLabel("txt"), "File");
  EXPECT_EQ(saveFilterLabel(""), "File");
}

TEST(WriteFile, ReplacesWholeAndLeavesTheOldFileOnFailure) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.qplan");
  writeRaw(path, "a much longer old content");
  EXPECT_TRUE(writeFileWhole(path, "new"));
  EXPECT_EQ(readAll(path), "new");

  // A write that runs out of room (a file size limit even root obeys) fails
  // and leaves the previous file exactly as it was.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = old;
  tight.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  const bool ok = writeFileWhole(path, QByteArray(64 * 1024, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readAll(path), "new");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"q.qplan"});
}

// While it lives, this thread's file access is checked as an unprivileged
// user, so permissions hold for a test run as root too.
class FileAccessAsNobody {
 public:
  FileAccessAsNobody() {
#ifdef __linux__
    if (geteuid() != 0) return;
    oldGroup_ = setfsgid(kNobody);
    oldUser_ = setfsuid(kNobody);
#endif
  }
  ~FileAccessAsNobody() {
#ifdef __linux__
    if (oldUser_ >= 0) setfsuid(static_cast<uid_t>(oldUser_));
    if (oldGroup_ >= 0) setfsgid(static_cast<gid_t>(oldGroup_));
#endif
  }
  FileAccessAsNobody(const FileAccessAsNobody&) = delete;
  FileAccessAsNobody& operator=(const FileAccessAsNobody&) = delete;

 private:
  static constexpr unsigned kNobody = 65534;
  int oldUser_ = -1;
  int oldGroup_ = -1;
};

TEST(WriteFile, NeverWritesInPlaceWhereNoTemporaryFileCanBeMade) {
  QTemporaryDir dir;
  const QString path = dir.filePath("q.qplan");
  writeRaw(path, "the old quote");
  const auto all = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                   QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
  ASSERT_TRUE(QFile::setPermissions(path, all));
  const auto folder = QFile::permissions(dir.path());
  ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                    QFileDevice::ReadOther | QFileDevice::ExeOther));
  bool ok = true;
  {
    FileAccessAsNobody nobody;
    ok = writeFileWhole(path, "new");
  }
  QFile::setPermissions(dir.path(), folder);
  EXPECT_FALSE(ok);
  EXPECT_EQ(readAll(path), "the old quote");
}

// What a file dialog showed when it opened.
struct DialogSeen {
  QString openedIn;
  QString probeType;  // the type the dialog gives the probe file
};

// Answers the next file dialog: notes what it shows, then accepts `path`
// (or cancels when it is empty).
void answerNextDialog(const QString& path, const QString& probe, DialogSeen* seen) {
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no file dialog is open";
      return;
    }
    seen->openedIn = dialog->directory().absolutePath();
    seen->probeType = dialog->iconProvider()->type(QFileInfo(probe));
    if (path.isEmpty()) {
      dialog->reject();
      return;
    }
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (!name) {
      ADD_FAILURE() << "no file name box";
      dialog->reject();
      return;
    }
    name->setText(path);
    static_cast<QDialog*>(dialog)->accept();
  });
}

TEST(FileDialogs, SaveStartsWhereASaveLastSucceededAndNoDialogReadsAFile) {
  QTemporaryDir dir, other;
  ASSERT_TRUE(dir.isValid() && other.isValid());
  // A file whose contents say PDF and whose name says nothing.
  const QString probe = dir.filePath("notes");
  writeRaw(probe, "%PDF-1.4\n");
  MainWindow w;
  w.show();
  DialogSeen seen;
  answerNextDialog(dir.filePath("a.qplan"), probe, &seen);
  EXPECT_EQ(w.saveFile("a.qplan", bytesOf("one")), ui::SaveResult::Saved);
  EXPECT_EQ(seen.probeType, "File") << "named by its name, never by its contents";

  // A save that fails, into a folder that can be listed but not written,
  // is not the place to save next time.
  QTemporaryDir readOnly;
  ASSERT_TRUE(QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                         QFile::ExeGroup | QFile::ReadOther |
                                                         QFile::ExeOther));
  {
    FileAccessAsNobody nobody;
    answerNextDialog(readOnly.filePath("b.qplan"), probe, &seen);
    EXPECT_EQ(w.saveFile("b.qplan", bytesOf("two")), ui::SaveResult::Failed);
  }
  answerNextDialog({}, probe, &seen);
  EXPECT_EQ(w.saveFile("b.qplan", bytesOf("two")), ui::SaveResult::Declined);
  EXPECT_EQ(seen.openedIn, dir.path());

  // A folder that went away is never opened.
  answerNextDialog(other.filePath("c.qplan"), probe, &seen);
  EXPECT_EQ(w.saveFile("c.qplan", bytesOf("three")), ui::SaveResult::Saved);
  const QString gone = other.path();
  other.remove();
  answerNextDialog({}, probe, &seen);
  w.saveFile("d.qplan", bytesOf("four"));
  EXPECT_NE(seen.openedIn, gone);
  EXPECT_TRUE(QFileInfo(seen.openedIn).isDir());

  // The open dialogs name files the same way.
  answerNextDialog({}, probe, &seen);
  EXPECT_TRUE(frame::DialogFileChooser().choosePrints(&w).empty());
  EXPECT_EQ(seen.probeType, "File");
}

// The window takes no drop of its own: dropped files reach the views, whose
// rule takes or refuses them (refusing all while a dialog is open). A pipe
// dropped where no view takes it is refused, and not even opened.
TEST(MainWindow, TakesNoDropOfItsOwn) {
  QTemporaryDir dir;
  const QString pipe = dir.filePath("fifo.pdf");
  ASSERT_TRUE(ui::testing::makePipe(pipe));
  const ui::testing::PipeWatch watch({pipe});
  MainWindow w;
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(pipe)});
  EXPECT_FALSE(ui::testing::dropThrough(&w, w.rect().center(), &data));
  EXPECT_FALSE(watch.waited()) << "the window opened the pipe dropped on it";
}

TEST(RunApp, StartsAndMapsStartupFailuresTo101) {
  std::ostringstream err;
  EXPECT_EQ(run_app({}, RunMode::ShowOnly, err), 0);
  EXPECT_EQ(err.str(), "");

  const RootFactory failing = [](ui::HostBridge&) -> std::unique_ptr<QWidget> {
    throw std::runtime_error("no root");
  };
  EXPECT_EQ(run_app(failing, RunMode::ShowOnly, err), 101);
  EXPECT_EQ(err.str(), "error while building the application: no root\n");
}

TEST(RunApp, ContextIsTheBuiltInConfiguration) {
  const HostContext c = build_context();
  EXPECT_EQ(c.productName, "Quorrel");
  EXPECT_EQ(c.version, "0.1.0");
  EXPECT_EQ(c.description, "Quorrel: offline CNC estimating from 2D prints");
  EXPECT_EQ(c.packageName, "quorrel");
}

}  // namespace
}  // namespace quorrel::host
