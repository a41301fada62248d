// The host's windows as a page's request shows them: the whole origin in the real font, the
// confirmation of a signature, and no keys taken in the first moment after a window shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "certs/crypto_context.h"
#include "modal_driver.h"
#include "ui/acceptance_delay.h"
#include "ui/certificate_dialog.h"
#include "ui/requesting_origin.h"
#include "ui/signature_confirmation_dialog.h"
#include "ui/disclosure_text.h"

namespace {

// A look-alike origin far wider than the windows. It has a familiar-looking host in front and the
// registrable name with a non-default port at the end, and that end must survive elision.
const std::string kLookAlike =
    "https://login.mybank.example.com.secure-session-verification-0123456789abcdefghijkl.attacker.test:8443";

TEST(HostWindows, TheOriginLineEndsWithTheRegistrableNameAndPortAndFitsTheWindow) {
  QWidget parent;
  // The label is built alone under a bare parent widget, so its text, font and size are checked
  // with no dialog around it.
  const QLabel* line = newRequestingOriginLabel(kLookAlike, &parent);
  const QStringList lines = line->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QString::fromUtf8("Żądanie strony:"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("https://")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("attacker.test:8443"))) << lines[1].toStdString();
  // U+2026, the horizontal ellipsis, marks where part of the host was left out.
  EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
  // Measured in the label's own font, the origin line must fit the label's width, and the label
  // must be tall enough for both lines.
  const QFontMetrics metrics(line->font());
  EXPECT_LE(metrics.horizontalAdvance(lines[1]), line->width());
  EXPECT_GE(line->height(), 2 * metrics.lineSpacing());
}

// Keys typed for the page before the window showed must not choose: OK and the list take none
// until the delay has passed; Escape cancels at once.
TEST(HostWindows, CertificateDialogTakesNoKeysInItsFirstMoment) {
  CryptoContext context;
  // One certificate, so the list has one item for the action below to select.
  context.certificates.push_back({"Podmiot", "Wystawca", "01", "-----BEGIN CERTIFICATE-----\nQQ==\n-----END CERTIFICATE-----\n"});
  DialogCertificateChooser chooser;
  chooser.requestingOrigin = kLookAlike;
  // whenModal only starts a timer. The action runs inside the event loop that showModal starts, so
  // it has to be registered before that call.
  whenModal([](QWidget* window) {
    auto* ok = window->findChild<QPushButton*>("okButton");
    auto* list = window->findChild<QTreeWidget*>("certificateList");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible()) << "Return chose before the delay";
    // Waits the whole delay plus 200 ms of margin before expecting the dialog to be armed.
    QTest::qWait(kAcceptanceDelayMilliseconds + 200);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ok->hasFocus());
    // With an item current and the focus on OK, Return now accepts: showModal returns kChosen and
    // hands back that certificate's text.
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(window, Qt::Key_Return);
  });
  std::string chosen;
  EXPECT_EQ(chooser.showModal(context, chosen), CertificateChooser::kChosen);
  EXPECT_EQ(chosen, context.certificates[0].certificateText);
}

// A key event as the keyboard sends it: to the widget with the focus, else to the window.
void sendKey(QWidget* window, QEvent::Type type, Qt::Key key, bool autoRepeat = false) {
  // QTest::keyClick delivers to the widget it is given. This goes where a keyboard's key would, so
  // a focused button gets the Return or Space.
  QWidget* target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window;
  QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
  QApplication::sendEvent(target, &event);
}

void pressAndRelease(QWidget* window, Qt::Key key) {
  sendKey(window, QEvent::KeyPress, key);
  sendKey(window, QEvent::KeyRelease, key);
}

// Waits as a user does until the window takes keys: its buttons enabled.
void waitUntilArmed(QWidget* window) {
  // Only the first QPushButton found is checked. An ASSERT in a helper returns from the helper
  // alone, so a timeout after 5000 ms fails the test while the caller goes on.
  auto* button = window->findChild<QPushButton*>();
  ASSERT_TRUE(QTest::qWaitFor([button] { return button->isEnabled(); }, 5000));
}

TEST(HostWindows, ConfirmationHasNoDefaultButtonAndSignsOnlyOnceTheUserMovesToPodpisz) {
  whenModal([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Potwierdzenie podpisu"));
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().contains(QString::fromUtf8("dowód odbioru")));
    EXPECT_TRUE(window->findChild<QLabel*>("requestingOrigin")->text().endsWith(QStringLiteral("attacker.test:8443")));
    auto* sign = window->findChild<QPushButton*>("signButton");
    EXPECT_EQ(sign->text(), QString::fromUtf8("Podpisz"));
    EXPECT_EQ(window->findChild<QPushButton*>("cancelButton")->text(), QString::fromUtf8("Anuluj"));
    waitUntilArmed(window);
    // The window is armed, yet no button is focused and none is default, so the Return and Space
    // that follow reach no button that signs.
    EXPECT_FALSE(sign->hasFocus());
    EXPECT_FALSE(sign->isDefault());
    pressAndRelease(window, Qt::Key_Return);
    pressAndRelease(window, Qt::Key_Space);
    EXPECT_TRUE(window->isVisible()) << "Return or Space signed without the user moving to a button";
    // One Tab puts the focus on Podpisz; Return on it then signs and confirmSignature returns
    // true.
    pressAndRelease(window, Qt::Key_Tab);
    EXPECT_TRUE(sign->hasFocus());
    pressAndRelease(window, Qt::Key_Return);
  });
  EXPECT_TRUE(confirmSignature(kLookAlike, RequestedSignature::Receipt));

  whenModal([](QWidget* window) {
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().contains(QString::fromUtf8("dowód zatwierdzenia")));
    pressAndRelease(window, Qt::Key_Escape);
  });
  EXPECT_FALSE(confirmSignature(kLookAlike, RequestedSignature::Approval));
}

// What is signed shows in the confirmation, and "Pokaż dokument" opens its text, read-only; a
// large one in part, saying so.
TEST(HostWindows, ConfirmationShowsWhatIsSignedAndItsText) {
  // A 200-byte text fits whole. Three times kShownDocumentBytes exceeds the limit, so the viewer
  // shows the start and says so.
  for (const std::size_t textBytes : {std::size_t{200}, 3 * kShownDocumentBytes}) {
    SignatureDisclosure disclosure;
    disclosure.rootElement = "fa:Faktura";
    disclosure.documentBytes = textBytes;
    disclosure.dataReferences = {"cały dokument — text/xml", "„#skan” — application/pdf"};
    // Hands back at most `limit` bytes and whether the whole text fit. The "<fa:Faktura>" prefix
    // adds 12 characters, hence the +12 checked below.
    disclosure.text = [textBytes](std::size_t limit) {
      const std::string text = "<fa:Faktura>" + std::string(textBytes, 'x');
      return DisclosedText{text.substr(0, limit), text.size() <= limit};
    };
    QString shownText;
    bool shownInPart = false;
    whenModal([&](QWidget* window) {
      EXPECT_TRUE(window->findChild<QLabel*>("documentLine")->text().startsWith(QString::fromUtf8("Dokument: fa:Faktura (")));
      const QString data = window->findChild<QLabel*>("dataLines")->text();
      EXPECT_TRUE(data.contains(QString::fromUtf8("cały dokument — text/xml")));
      EXPECT_TRUE(data.contains(QString::fromUtf8("„#skan” — application/pdf")));
      waitUntilArmed(window);
      // Registered before the click below, so it runs in the viewer's own modal loop, on top of
      // the confirmation.
      whenModal([&](QWidget* viewer) {
        auto* text = viewer->findChild<QPlainTextEdit*>("documentText");
        EXPECT_TRUE(text->isReadOnly());
        shownText = text->toPlainText();
        shownInPart = viewer->findChild<QLabel*>("shownInPart") != nullptr;
        pressAndRelease(viewer, Qt::Key_Escape);
      });
      // The viewer opens from the confirmation and closes on Escape. The confirmation must still
      // be up afterwards, and then Escape cancels it.
      window->findChild<QPushButton*>("showDocumentButton")->click();
      EXPECT_TRUE(window->isVisible()) << "the viewer closed the confirmation";
      pressAndRelease(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(confirmSignature(kLookAlike, RequestedSignature::Approval, &disclosure));
    EXPECT_TRUE(shownText.startsWith(QStringLiteral("<fa:Faktura>xxx")));
    // When it fits, the 200-byte text shows all 212 characters. The larger one shows exactly
    // kShownDocumentBytes.
    EXPECT_EQ(static_cast<std::size_t>(shownText.size()), std::min(textBytes + 12, kShownDocumentBytes));
    EXPECT_EQ(shownInPart, textBytes > kShownDocumentBytes);
  }
}

// What a page that asks the user to press keys quickly does to a window that opens under them.
struct KeysBeforeArming {
  const char* name;
  int intervalMilliseconds;
  Qt::Key key;
  bool autoRepeat;  // a held key: repeats with no release between them
};

class WindowUnderKeys : public ::testing::TestWithParam<KeysBeforeArming> {};

TEST_P(WindowUnderKeys, NeitherChoosesNorSignsAndArmsOnlyOnceTheKeysRest) {
  const KeysBeforeArming keys = GetParam();
  bool stayedDisarmed = true;
  whenModal([&keys, &stayedDisarmed](QWidget* window) {
    auto* sign = window->findChild<QPushButton*>("signButton");
    // A held key starts with one plain press; the loop then sends only repeats.
    if (keys.autoRepeat) sendKey(window, QEvent::KeyPress, keys.key);
    QElapsedTimer typing;
    typing.start();
    // Keys keep coming for three times the delay, so a window that armed after its first delay
    // alone would be caught enabled mid-typing.
    while (typing.elapsed() < 3 * kAcceptanceDelayMilliseconds) {
      if (keys.autoRepeat) {
        sendKey(window, QEvent::KeyPress, keys.key, true);
      } else {
        // Each round sends a pressed key and then Tab, so the focus keeps moving and could land on
        // Podpisz before the next key.
        pressAndRelease(window, keys.key);
        pressAndRelease(window, Qt::Key_Tab);
      }
      // Sampled every round: one moment with Podpisz enabled, or with the window gone, fails the
      // test.
      stayedDisarmed = stayedDisarmed && !sign->isEnabled() && window->isVisible();
      QTest::qWait(keys.intervalMilliseconds);
    }
    waitUntilArmed(window);
    // The held key's last repeats and its release come after arming: they do nothing.
    if (keys.autoRepeat) {
      // Tab brings the focus to a button. Then a late repeat and the release of the held key
      // arrive after arming, and the window must stay up.
      pressAndRelease(window, Qt::Key_Tab);
      sendKey(window, QEvent::KeyPress, keys.key, true);
      sendKey(window, QEvent::KeyRelease, keys.key);
    }
    EXPECT_TRUE(window->isVisible());
    pressAndRelease(window, Qt::Key_Escape);
  });
  // Escape closes the window, so confirmSignature returns false; keys.name tells which pattern
  // failed.
  EXPECT_FALSE(confirmSignature(kLookAlike, RequestedSignature::Approval)) << keys.name;
  EXPECT_TRUE(stayedDisarmed) << keys.name;
}

// Each case is named by its name field, so a failure reads, for example, as
// KeysOfAPage/WindowUnderKeys.NeitherChoosesNorSignsAndArmsOnlyOnceTheKeysRest/ReturnHeld.
INSTANTIATE_TEST_SUITE_P(KeysOfAPage, WindowUnderKeys,
                         ::testing::Values(KeysBeforeArming{"ReturnEvery100ms", 100, Qt::Key_Return, false},
                                           KeysBeforeArming{"ReturnEvery250ms", 250, Qt::Key_Return, false},
                                           KeysBeforeArming{"SpaceEvery150ms", 150, Qt::Key_Space, false},
                                           KeysBeforeArming{"ReturnHeld", 33, Qt::Key_Return, true},
                                           KeysBeforeArming{"SpaceHeld", 33, Qt::Key_Space, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
