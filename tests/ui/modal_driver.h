// Acting on a modal window from inside its own event loop, as a user would: once it is
// shown, active and laid out.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs `action` on the active modal window once the event loop shows one.
inline void whenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, action] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    action(modal);
  });
  timer->start();
}
