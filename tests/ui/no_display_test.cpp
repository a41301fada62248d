/*
 * With no display to connect to, the chooser reports kNotShown and the prompt Cancelled rather
 * than aborting the process, and no QCoreApplication exists afterwards.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "certs/crypto_context.h"
#include "ui/certificate_dialog.h"
#include "ui/key_prompt_dialog.h"

namespace {

TEST(NoDisplay, TheDialogIsNotShownAndNothingAborts) {
  // These are unset so nothing picks offscreen or Wayland. DISPLAY first names a missing server
  // and then is unset too.
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("WAYLAND_DISPLAY");
  setenv("DISPLAY", ":9999", 1);  // no X server there
  CryptoContext context;
  DialogCertificateChooser chooser;
  std::string chosen;
  EXPECT_EQ(chooser.showModal(context, chosen), CertificateChooser::kNotShown);
  unsetenv("DISPLAY");
  EXPECT_EQ(chooser.showModal(context, chosen), CertificateChooser::kNotShown);
  DialogKeyPrompt prompt;
  SecretBuffer secret;
  EXPECT_EQ(prompt.askSecret({"Klucz", false, false, -1}, secret), KeyPrompt::Answer::Cancelled);
  EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
