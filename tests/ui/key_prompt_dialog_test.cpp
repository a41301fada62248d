/*
 * Drives DialogKeyPrompt through its windows. Each test registers a whenModal action and then
 * calls askSecret, tell or whilePinPadAsks; the action reads labels and the entry by object name
 * and then answers with keys or a click. Together the tests cover the masked entry, a failed try
 * with the tries left, a signature's disclosure, the signature PIN, few tries left, a locked PIN,
 * the keypad notice and Escape.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "modal_driver.h"
#include "ui/key_prompt_dialog.h"

namespace {

TEST(DialogKeyPrompt, TypedSecretIsHandedOverMasked) {
  DialogKeyPrompt prompt;
  whenModal([](QWidget* window) {
    auto* entry = window->findChild<QLineEdit*>("secretEntry");
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().contains(QString::fromUtf8("Jan Kowalski")));
    QTest::keyClicks(entry, "tajne has");
    // "ł" has no Qt::Key, so it is sent as Key_unknown carrying the text, the way an input method
    // delivers it.
    QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QString::fromUtf8("ł"), Qt::NoModifier);
    QTest::keyClick(entry, Qt::Key_O);
    QTest::keyClick(entry, Qt::Key_Return);
  });
  SecretBuffer secret;
  ASSERT_EQ(prompt.askSecret({"Jan Kowalski", false, false, -1}, secret), KeyPrompt::Answer::Entered);
  // The buffer gets the UTF-8 bytes of what was typed, the multi-byte "ł" included.
  EXPECT_EQ(std::string(secret.data(), secret.size()), "tajne hasło");
}

TEST(DialogKeyPrompt, RetryShowsWhatWentWrongAndTheTriesLeft) {
  DialogKeyPrompt prompt;
  whenModal([](QWidget* window) {
    const QString question = window->findChild<QLabel*>("question")->text();
    EXPECT_TRUE(question.contains(QString::fromUtf8("Nieprawidłowy PIN")));
    EXPECT_TRUE(question.contains(QString::fromUtf8("Pozostało prób: 2")));
    window->findChild<QPushButton*>("cancelButton")->click();
  });
  SecretBuffer secret;
  // A true third field gives the "Nieprawidłowy" wording of a failed try. The fourth field, 2,
  // shows as the tries left, while -1 in other tests adds no count.
  EXPECT_EQ(prompt.askSecret({"Karta", true, true, 2}, secret), KeyPrompt::Answer::Cancelled);
  // Cancelling leaves the buffer empty.
  EXPECT_TRUE(secret.empty());
}

// The host's PIN prompt is the signature's confirmation: it shows what is signed.
TEST(DialogKeyPrompt, ShowsWhatIsSignedWhenItConfirmsASignature) {
  SignatureDisclosure disclosure;
  disclosure.rootElement = "Umowa";
  disclosure.documentBytes = 2048;
  disclosure.dataReferences = {"cały dokument — text/xml"};
  disclosure.text = [](std::size_t) { return DisclosedText{"<Umowa/>", true}; };
  DialogKeyPrompt prompt;
  prompt.requestingOrigin = "https://urzad.example";
  // The prompt keeps a pointer, so the disclosure must outlive the askSecret call.
  prompt.disclosure = &disclosure;
  whenModal([](QWidget* window) {
    // 2048 bytes / 1024 = "2,0 kB".
    EXPECT_EQ(window->findChild<QLabel*>("documentLine")->text(), QString::fromUtf8("Dokument: Umowa (2,0 kB)"));
    EXPECT_NE(window->findChild<QPushButton*>("showDocumentButton"), nullptr);
    QTest::keyClick(window, Qt::Key_Escape);
  });
  SecretBuffer secret;
  EXPECT_EQ(prompt.askSecret({"Karta", true, false, -1}, secret), KeyPrompt::Answer::Cancelled);
}

// A card with a PIN of its own for signatures: the prompt says which PIN it wants.
TEST(DialogKeyPrompt, ASignaturePinIsAskedForByItsName) {
  DialogKeyPrompt prompt;
  whenModal([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("PIN podpisu"));
    EXPECT_EQ(window->findChild<QLabel*>("question")->text(),
              QString::fromUtf8("Nieprawidłowy PIN podpisu. Podaj PIN podpisu klucza „Karta”:"));
    QTest::keyClick(window, Qt::Key_Escape);
  });
  SecretBuffer secret;
  // A true fifth field asks for the signature PIN by name, in both the title and the question.
  EXPECT_EQ(prompt.askSecret({"Karta", true, true, -1, true}, secret), KeyPrompt::Answer::Cancelled);
}

TEST(DialogKeyPrompt, FewTriesLeftAreSaid) {
  DialogKeyPrompt prompt;
  whenModal([](QWidget* window) {
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().endsWith(QString::fromUtf8("\nPozostało niewiele prób.")));
    QTest::keyClick(window, Qt::Key_Escape);
  });
  SecretBuffer secret;
  // A true sixth field adds the few-tries line at the end of the question.
  EXPECT_EQ(prompt.askSecret({"Karta", true, false, -1, false, true}, secret), KeyPrompt::Answer::Cancelled);
}

TEST(DialogKeyPrompt, ALockedPinIsToldWithHowToUnblockIt) {
  DialogKeyPrompt prompt;
  whenModal([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("PIN zablokowany"));
    // The locked notice is a QMessageBox, not the entry dialog, and Return dismisses it.
    auto* box = qobject_cast<QMessageBox*>(window);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QString::fromUtf8("„Karta”")));
    EXPECT_TRUE(box->text().contains(QString::fromUtf8("wydawcy karty")));
    QTest::keyClick(window, Qt::Key_Return);
  });
  // tell returns nothing, so the notice's text is checked from inside its own loop.
  prompt.tell("Karta", KeyNotice::PinLocked);
}

// While the reader's keypad takes the PIN, a window says so, naming the page and the key; it
// goes when the card has answered.
TEST(DialogKeyPrompt, APinPadWindowIsUpWhileTheCardWaits) {
  DialogKeyPrompt prompt;
  prompt.requestingOrigin = "https://urzad.example";
  QString shown;
  // The callback runs while the keypad takes the PIN. It finds the notice by object name among the
  // top-level widgets and joins its question and origin with "|".
  prompt.whilePinPadAsks("Karta", [&shown] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible() && window->objectName() == QStringLiteral("pinPadNotice")) {
        shown = window->findChild<QLabel*>("question")->text() + "|" +
                window->findChild<QLabel*>("requestingOrigin")->text();
      }
    }
  });
  EXPECT_TRUE(shown.startsWith(QString::fromUtf8("Wprowadź PIN na klawiaturze czytnika (klucz „Karta”).|"))) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QStringLiteral("https://urzad.example"))) << shown.toStdString();
  // Once whilePinPadAsks returns, no visible notice remains.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->isVisible() && window->objectName() == QStringLiteral("pinPadNotice"));
  }
}

TEST(DialogKeyPrompt, EscapeCancels) {
  DialogKeyPrompt prompt;
  // Escape alone, with nothing typed, gives Cancelled.
  whenModal([](QWidget* window) { QTest::keyClick(window, Qt::Key_Escape); });
  SecretBuffer secret;
  EXPECT_EQ(prompt.askSecret({"Klucz", false, false, -1}, secret), KeyPrompt::Answer::Cancelled);
}

}  // namespace
