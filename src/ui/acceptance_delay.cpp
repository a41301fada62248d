#include "ui/acceptance_delay.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace {

class AcceptanceDelay : public QObject {
 public:
  AcceptanceDelay(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus)
      : QObject(window), controls(controls.begin(), controls.end()), focus(focus) {
    // Every button too: a focused button would take Return for itself.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) this->controls.emplace_back(button);
    for (QWidget* control : this->controls) control->setEnabled(false);
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      watched->removeEventFilter(this);
      QTimer::singleShot(kAcceptanceDelayMilliseconds, this, [this] { enable(); });
    }
    return false;
  }

 private:
  void enable() {
    for (QWidget* control : controls) control->setEnabled(true);
    if (focus.isNull()) return;
    focus->activateWindow();
    focus->setFocus(Qt::ActiveWindowFocusReason);
  }

  std::vector<QPointer<QWidget>> controls;
  QPointer<QWidget> focus;
};

}  // namespace

void delayAcceptance(QWidget* window, std::initializer_list<QWidget*> controls, QWidget* focus) {
  new AcceptanceDelay(window, controls, focus);
}
