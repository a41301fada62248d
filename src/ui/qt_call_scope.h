// The plugin's use of Qt inside one script call. It uses the host's running application
// when there is one, and otherwise makes one for the call, but only where a display can be
// reached (Qt would end the whole browser process otherwise). Qt's own messages are
// discarded for the call and the host's message handler is restored afterwards.
#pragma once

#include <QtGlobal>

#include <memory>

class QApplication;

// Whether Qt's platform for this process can start without aborting.
bool qtDisplayAvailable();

class QtCallScope {
 public:
  QtCallScope();
  QtCallScope(const QtCallScope&) = delete;
  QtCallScope& operator=(const QtCallScope&) = delete;
  ~QtCallScope();

  // Whether windows can be shown in this call.
  bool ready() const { return applicationReady; }

 private:
  QtMessageHandler previousHandler;
  std::unique_ptr<QApplication> ownApplication;
  bool applicationReady = false;
};
