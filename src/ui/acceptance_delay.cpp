#include "ui/acceptance_delay.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <set>
#include <vector>

namespace {

bool isKeyEvent(const QEvent* event) {
  return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
}

// Watches every key event of the application, so that those meant for any control of the
// window, whichever has the focus, are seen before the control acts on them.
class AcceptanceDelay : public QObject {
 public:
  AcceptanceDelay(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus)
      : QObject(window), window(window), controls(controls.begin(), controls.end()), focus(focus) {
    // Every button too: a focused button would take Return or Space for itself.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) this->controls.emplace_back(button);
    for (QWidget* control : this->controls) control->setEnabled(false);
    window->setWindowRole(QString());  // not taking keys until armed
    quiet.setSingleShot(true);
    quiet.setInterval(kAcceptanceDelayMilliseconds);
    connect(&quiet, &QTimer::timeout, this, [this] { arm(); });
    window->installEventFilter(this);
    qApp->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window && event->type() == QEvent::Show && !shown) {
      shown = true;
      quiet.start();
      return false;
    }
    if (!isKeyEvent(event) || !inWindow(watched)) return false;
    const auto& key = *static_cast<QKeyEvent*>(event);
    const bool passes = armed ? passesAfterArming(key) : passesBeforeArming(key);
    return !passes;
  }

 private:
  bool inWindow(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget != nullptr && !window.isNull() && (widget == window || window->isAncestorOf(widget));
  }

  // Only Escape goes through; any other key starts the wait again.
  bool passesBeforeArming(const QKeyEvent& key) {
    if (key.key() == Qt::Key_Escape && key.type() != QEvent::KeyRelease) return true;
    if (shown) quiet.start();
    return false;
  }

  // A key pressed before arming is still down: its repeats and its release do nothing.
  bool passesAfterArming(const QKeyEvent& key) {
    if (key.type() == QEvent::KeyPress && !key.isAutoRepeat()) pressedSinceArmed.insert(key.key());
    if (key.key() == Qt::Key_Escape && key.type() != QEvent::KeyRelease) return true;
    const bool pressedHere = pressedSinceArmed.count(key.key()) > 0;
    if (key.type() == QEvent::KeyRelease && !key.isAutoRepeat()) pressedSinceArmed.erase(key.key());
    return pressedHere;
  }

  void arm() {
    armed = true;
    if (!window.isNull()) markAcceptingKeys(window);
    for (const QPointer<QWidget>& control : controls) {
      if (!control.isNull()) control->setEnabled(true);
    }
    if (focus.isNull()) return;
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }

  QPointer<QWidget> window;
  std::vector<QPointer<QWidget>> controls;
  QPointer<QWidget> focus;
  QTimer quiet;
  bool shown = false;
  bool armed = false;
  std::set<int> pressedSinceArmed;
};

}  // namespace

void markAcceptingKeys(QWidget* window) { window->setWindowRole(QString::fromLatin1(kAcceptingKeysRole)); }

void delayAcceptance(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus) {
  new AcceptanceDelay(window, controls, focus);
}
