#pragma once
// Files no shop keeps, made by the tests that check the window refuses
// them: named pipes, sparse files of any size, and a watch that tells
// whether anything waited on a pipe (and lets it go, so a window that does
// wait fails its test instead of hanging it). Header-only; POSIX.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <thread>

namespace quorrel::ui::testing {

// A named pipe at `path`; false when it could not be made.
inline bool makePipe(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; }

// A file of `size` zero bytes that takes no room on the disk.
inline bool makeSparseFile(const QString& path, qint64 size) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// While it lives, opens each pipe for writing whenever a reader waits on
// it: `waited` tells that something did, and the reader then reads an empty
// file instead of waiting for ever.
class PipeWatch {
 public:
  explicit PipeWatch(QStringList pipes) : pipes_(std::move(pipes)), thread_([this] { run(); }) {}
  ~PipeWatch() {
    stop_ = true;
    thread_.join();
  }
  PipeWatch(const PipeWatch&) = delete;
  PipeWatch& operator=(const PipeWatch&) = delete;
  bool waited() const { return waited_; }

 private:
  void run() {
    while (!stop_) {
      for (const QString& pipe : pipes_) {
        // Opening for writing without waiting succeeds only while a reader has it open.
        const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          waited_ = true;
          ::close(fd);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  QStringList pipes_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> waited_{false};
  std::thread thread_;
};

}  // namespace quorrel::ui::testing
