// The page actions test-browser runs after the page has loaded, one per line.
#pragma once

#include <QStringList>
#include <QWebView>

class PageScript {
 public:
  PageScript(QWebView& view, QStringList lines) : view(view), lines(std::move(lines)) {}

  // Runs every line; false with the reason on standard error when one fails.
  bool run();

 private:
  bool runLine(const QString& line);
  void onNextModal(std::function<void(QWidget*)> action);

  QWebView& view;
  QStringList lines;
};
