// test-browser: a minimal QtWebKit browser, plugins and JavaScript on, that opens a page,
// runs a script of page actions and prints the page's console.
#include <QApplication>
#include <QFile>
#include <QDir>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWebSettings>
#include <QWebView>
#include <cstdio>

#include "page_script.h"

namespace {

// Printed for -h or --help, and to stderr with status 2 when the arguments are not one URL.
constexpr char kUsage[] =
    "Usage: test-browser [--script FILE] URL\n"
    "\n"
    "Opens URL in a QtWebKit view with plugins and JavaScript enabled (NPAPI plugins are\n"
    "found through QTWEBKIT_PLUGIN_PATH or MOZ_PLUGIN_PATH), prints every console message\n"
    "as \"console: TEXT\", runs the page actions of FILE, and quits. Without a script it stays\n"
    "open until the window is closed.\n"
    "\n"
    "Actions, one per line:\n"
    "  eval JS                  run JavaScript, print \"eval: RESULT\"\n"
    "  click ID                 click the element with this id\n"
    "  set-value ID FILE        put FILE's text into the element's value\n"
    "  save-value ID FILE       write the element's value into FILE\n"
    "  dialog-pick N            the next certificate dialog: choose row N (from 0), OK\n"
    "  dialog-cancel            the next certificate dialog: Cancel\n"
    "  dialog-screenshot FILE   the next certificate dialog: screenshot of the screen, Cancel\n"
    "  prompt-enter TEXT        the next password or PIN prompt: enter TEXT\n"
    "  prompt-cancel            the next password or PIN prompt: Cancel\n"
    "  screenshot FILE          screenshot of the screen\n"
    "  wait MS                  let the page run for MS milliseconds\n";

class ConsolePage : public QWebPage {
 protected:
  // Flushes after each message, so console lines appear in order with the script's own output even
  // if the process ends abruptly.
  void javaScriptConsoleMessage(const QString& message, int, const QString&) override {
    std::printf("console: %s\n", message.toUtf8().constData());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QStringList arguments = QApplication::arguments().mid(1);
  if (arguments.contains("--help") || arguments.contains("-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  QStringList script;
  const int scriptOption = arguments.indexOf("--script");
  // --script is honoured only with a value after it. takeAt removes the file name first, so
  // removeAt still finds the option at its index. A trailing --script with no value stays in the
  // list and fails the count check below.
  if (scriptOption >= 0 && scriptOption + 1 < arguments.size()) {
    QFile file(arguments.takeAt(scriptOption + 1));
    arguments.removeAt(scriptOption);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "test-browser: cannot read %s\n", file.fileName().toUtf8().constData());
      return 2;
    }
    // Lines are split on '\n' only; how each action is read is up to PageScript.
    script = QString::fromUtf8(file.readAll()).split('\n');
  }
  if (arguments.size() != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, true);
  QWebSettings::globalSettings()->setAttribute(QWebSettings::JavascriptEnabled, true);
  QWebView view;
  view.setPage(new ConsolePage);
  view.resize(900, 700);
  view.show();

  bool loaded = false;
  // Each finished load records whether it succeeded. With a script, the actions run inside this
  // handler, even after a failed load, and their outcome ends exec with 0 or 1.
  QObject::connect(&view, &QWebView::loadFinished, [&](bool ok) {
    loaded = ok;
    if (script.isEmpty()) return;
    const bool done = PageScript(view, script).run();
    QApplication::exit(done ? 0 : 1);
  });
  // A path names a file, relative to the working directory, before it is taken for a host.
  view.load(QUrl::fromUserInput(arguments.first(), QDir::currentPath(), QUrl::AssumeLocalFile));
  const int status = QApplication::exec();
  // loaded holds the last load's result, so a failed load gives 1 even after a successful script;
  // a window closed before any load finished also gives 1.
  if (!loaded) {
    std::fprintf(stderr, "test-browser: cannot load %s\n", arguments.first().toUtf8().constData());
    return 1;
  }
  return status;
}
