#include "host/host_loop.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <memory>
#include <string>
#include <thread>

#include "host/host_messages.h"
#include "host/host_session.h"
#include "host/native_frames.h"
#include "host/request_dispatcher.h"
#include "ui/qt_call_scope.h"

namespace {

// Rejects every dialog the host shows, as Cancel would; a message box inside the certificate
// dialog goes too.
void closeDialogs() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(window); dialog != nullptr && dialog->isVisible()) dialog->reject();
  }
}

class HostLoop {
 public:
  HostLoop(int channel, std::uintptr_t ownerWindow)
      : channel(channel),
        session(ownerWindow),
        dispatcher(session, [this](const std::string& frame) { write(frame); }, closeDialogs) {}

  // On the main thread, for each frame the reader hands over; also while a dialog's own event
  // loop runs.
  void receive(std::string frame) {
    dispatcher.receive(std::move(frame));
    if (quitting && !dispatcher.serving()) QCoreApplication::quit();
  }

  void reportOversizedFrame() { write(errorFrame({nlohmann::json(), "the message is over 256 MiB"})); }

  // Cancels what waits and the window that is open; the host ends once the current request
  // has returned.
  void quit() {
    quitting = true;
    dispatcher.stop();
    if (!dispatcher.serving()) QCoreApplication::quit();
  }

 private:
  void write(const std::string& frame) { writeFrame(channel, frame); }

  int channel;
  HostSession session;
  RequestDispatcher dispatcher;
  bool quitting = false;
};

void onMainThread(std::function<void()> work) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

// Reads frames until the input ends or `stop` becomes readable.
void readFrames(HostLoop& loop, int stop) {
  for (;;) {
    pollfd watched[] = {{STDIN_FILENO, POLLIN, 0}, {stop, POLLIN, 0}};
    if (poll(watched, 2, -1) < 0) continue;
    if (watched[1].revents != 0) return;
    std::string frame;
    const FrameRead read = readFrame(STDIN_FILENO, frame);
    if (read == FrameRead::Frame) {
      onMainThread([&loop, frame = std::move(frame)]() mutable { loop.receive(std::move(frame)); });
    } else if (read == FrameRead::TooLarge) {
      onMainThread([&loop] { loop.reportOversizedFrame(); });
    } else {
      onMainThread([&loop] { loop.quit(); });
      return;
    }
  }
}

int applicationArgc = 1;
char applicationName[] = "ovrel-sign-host";
char* applicationArgv[] = {applicationName, nullptr};

}  // namespace

int serveBrowser(int channel, std::uintptr_t ownerWindow) {
  signal(SIGPIPE, SIG_IGN);
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);  // every thread started below inherits it

  // One Qt application for the host's life; without a display, windows are not shown and
  // getCertificate answers 8, as the plugin does.
  std::unique_ptr<QCoreApplication> application =
      qtDisplayAvailable() ? std::make_unique<QApplication>(applicationArgc, applicationArgv)
                           : std::make_unique<QCoreApplication>(applicationArgc, applicationArgv);
  QGuiApplication::setQuitOnLastWindowClosed(false);  // the host outlives each dialog
  HostLoop loop(channel, ownerWindow);
  int stopPipe[2];
  if (pipe(stopPipe) != 0) return 1;
  std::thread reader(readFrames, std::ref(loop), stopPipe[0]);
  std::thread stopper([&loop, &stops] {
    int signal = 0;
    sigwait(&stops, &signal);
    onMainThread([&loop] { loop.quit(); });
  });

  application->exec();

  close(stopPipe[1]);  // wakes the reader
  reader.join();
  pthread_kill(stopper.native_handle(), SIGTERM);  // wakes the signal waiter
  stopper.join();
  close(stopPipe[0]);
  return 0;
}
