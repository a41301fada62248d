/*
 * Drives a loaded QWebView from a list of text commands. Each line that is not blank and does not
 * start with '#' is split at its first space into a command word and an argument. runLine then
 * does one of three things: it evaluates JavaScript in the main frame, grabs the screen or waits,
 * or arranges how the next modal window will be answered. Modal answers are armed through
 * onNextModal before the command that opens the window, and a polling timer later finds that
 * window and acts on it. Lines run in order, and the first line that fails stops the run.
 */
#include "page_script.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QWebFrame>
#include <cstdio>

namespace {

// Spins a local event loop rather than sleeping, so timers, page scripts and modal polling keep
// running during the pause.
void wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

void pressOk(QWidget* window) { window->findChild<QPushButton*>("okButton")->click(); }

}  // namespace

// The plugin's windows are modal inside the script call that opens them, so what to do
// with the next one is arranged before the call.
void PageScript::onNextModal(std::function<void(QWidget*)> action) {
  // The timer has no parent, so it lives until a visible modal is found and then deletes itself
  // through deleteLater; until then it polls every 20 ms.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    QWidget* modal = QApplication::activeModalWidget();
    // A modal that exists but is not shown yet is skipped, so the action never runs on a window
    // that is still being built.
    if (modal == nullptr || !modal->isVisible()) return;
    // Stopping here means one armed action answers exactly one modal.
    timer->stop();
    timer->deleteLater();
    // The action is delayed by 200 ms and tied to the modal as context object, so Qt drops the
    // call if the modal is destroyed first.
    QTimer::singleShot(200, modal, [modal, action] { action(modal); });
  });
  timer->start();
}

bool PageScript::runLine(const QString& line) {
  // The first word is the command and everything after the first space is the argument, spaces
  // included: "set-value note /tmp/a.txt" gives "set-value" and "note /tmp/a.txt".
  const QString command = line.section(' ', 0, 0);
  const QString argument = line.section(' ', 1);
  QWebFrame* frame = view.page()->mainFrame();
  if (command == "eval") {
    std::printf("eval: %s\n", frame->evaluateJavaScript(argument).toString().toUtf8().constData());
  } else if (command == "click") {
    frame->evaluateJavaScript("document.getElementById('" + argument + "').click()");
  } else if (command == "set-value") {
    const QString id = argument.section(' ', 0, 0);
    QFile file(argument.section(' ', 1));
    // An unreadable file fails the line and so ends the whole run.
    if (!file.open(QIODevice::ReadOnly)) return false;
    QString text = QString::fromUtf8(file.readAll());
    // Turns the file's text into one single-quoted JavaScript literal. Backslashes are doubled
    // first so that the backslashes the later replacements add are not doubled again: it's becomes
    // it\'s.
    text.replace("\\", "\\\\").replace("'", "\\'").replace("\n", "\\n").replace("\r", "\\r");
    frame->evaluateJavaScript("document.getElementById('" + id + "').value = '" + text + "'");
  } else if (command == "save-value") {
    QFile file(argument.section(' ', 1));
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(frame->evaluateJavaScript("document.getElementById('" + argument.section(' ', 0, 0) + "').value")
                   .toString()
                   .toUtf8());
  } else if (command == "dialog-pick") {
    // toInt gives 0 for a non-number, which picks the first row; a row past the end leaves the
    // selection unchanged but still presses OK.
    const int row = argument.toInt();
    onNextModal([row](QWidget* dialog) {
      auto* list = dialog->findChild<QTreeWidget*>("certificateList");
      if (list != nullptr && row < list->topLevelItemCount()) list->setCurrentItem(list->topLevelItem(row));
      pressOk(dialog);
    });
  } else if (command == "dialog-cancel" || command == "prompt-cancel") {
    onNextModal([](QWidget* window) { window->findChild<QPushButton*>("cancelButton")->click(); });
  } else if (command == "dialog-screenshot") {
    const QString file = argument;
    onNextModal([file](QWidget* dialog) {
      // grabWindow(0) captures the whole primary screen while the dialog is still shown; the
      // dialog is cancelled only afterwards.
      QApplication::primaryScreen()->grabWindow(0).save(file);
      dialog->findChild<QPushButton*>("cancelButton")->click();
    });
  } else if (command == "prompt-enter") {
    const QString secret = argument;
    onNextModal([secret](QWidget* prompt) {
      prompt->findChild<QLineEdit*>("secretEntry")->setText(secret);
      pressOk(prompt);
    });
  } else if (command == "screenshot") {
    QApplication::primaryScreen()->grabWindow(0).save(argument);
  } else if (command == "wait") {
    wait(argument.toInt());
  } else {
    // The whole line is echoed so the failing command can be found in the script.
    std::fprintf(stderr, "test-browser: unknown action: %s\n", line.toUtf8().constData());
    return false;
  }
  return true;
}

bool PageScript::run() {
  for (const QString& line : lines) {
    // The line is trimmed before it is parsed, so leading or trailing spaces do not produce an
    // empty command or a trailing space in the argument.
    if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
    if (!runLine(line.trimmed())) return false;
  }
  return true;
}
