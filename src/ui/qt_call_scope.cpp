/*
 * Says from the environment whether Qt can open a display, and scopes Qt to one call. QtCallScope
 * drops Qt's messages, reuses a running application or makes one only where qtDisplayAvailable
 * allows, and when it ends deletes its own application before restoring the previous handler.
 */
#include "ui/qt_call_scope.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/support_log.h"

namespace {

void discardQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

bool startsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

bool noDisplay(const std::string& why) {
  noteSupportReason("no window can show: " + why);
  return false;
}

bool xServerReachable() {
  // A null name connects to DISPLAY, which is set but may be unreachable. xcb_connect returns a
  // connection even on failure, so it is disconnected either way.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool reachable = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return reachable;
}

}  // namespace

// Whether a window can show; where none can, the support log says why.
bool qtDisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || *platform == '\0' || startsWith(platform, "xcb")) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return noDisplay("DISPLAY is not set");
    // noDisplay logs and returns false.
    return xServerReachable() || noDisplay("the X server of DISPLAY=" + std::string(display) + " cannot be reached");
  }
  if (startsWith(platform, "wayland")) {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || noDisplay("WAYLAND_DISPLAY is not set");
  }
  return true;  // offscreen, minimal and the like need no display
}

namespace {

// QApplication keeps argc and argv for its whole life, so they are static.
int applicationArgc = 1;
char applicationName[] = "ovrel-sign-plugin";
char* applicationArgv[] = {applicationName, nullptr};

}  // namespace

QtCallScope::QtCallScope() : previousHandler(qInstallMessageHandler(discardQtMessage)) {
  if (QApplication::instance() != nullptr) {
    // An application without widgets cannot show these dialogs, and Qt allows no second one, so
    // this call shows nothing.
    applicationReady = qobject_cast<QApplication*>(QApplication::instance()) != nullptr;
    return;
  }
  if (qtDisplayAvailable()) {
    ownApplication = std::make_unique<QApplication>(applicationArgc, applicationArgv);
    applicationReady = true;
  }
}

QtCallScope::~QtCallScope() {
  // The application goes first, so messages from its teardown are discarded too.
  ownApplication.reset();
  qInstallMessageHandler(previousHandler);
}
