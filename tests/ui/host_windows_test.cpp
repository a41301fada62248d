// The host's windows as a page's request shows them: the whole origin in the real font, the
// confirmation of a signature, and no keys taken in the first moment after a window shows.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "certs/crypto_context.h"
#include "modal_driver.h"
#include "ui/acceptance_delay.h"
#include "ui/certificate_dialog.h"
#include "ui/requesting_origin.h"
#include "ui/signature_confirmation_dialog.h"

namespace {

const std::string kLookAlike =
    "https://login.mybank.example.com.secure-session-verification-0123456789abcdefghijkl.attacker.test:8443";

TEST(HostWindows, TheOriginLineEndsWithTheRegistrableNameAndPortAndFitsTheWindow) {
  QWidget parent;
  const QLabel* line = newRequestingOriginLabel(kLookAlike, &parent);
  const QStringList lines = line->text().split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QString::fromUtf8("Żądanie strony:"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("https://")));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("attacker.test:8443"))) << lines[1].toStdString();
  EXPECT_TRUE(lines[1].contains(QChar(0x2026)));
  const QFontMetrics metrics(line->font());
  EXPECT_LE(metrics.horizontalAdvance(lines[1]), line->width());
  EXPECT_GE(line->height(), 2 * metrics.lineSpacing());
}

// Keys typed for the page before the window showed must not choose: OK and the list take none
// until the delay has passed; Escape cancels at once.
TEST(HostWindows, CertificateDialogTakesNoKeysInItsFirstMoment) {
  CryptoContext context;
  context.certificates.push_back({"Podmiot", "Wystawca", "01", "-----BEGIN CERTIFICATE-----\nQQ==\n-----END CERTIFICATE-----\n"});
  DialogCertificateChooser chooser;
  chooser.requestingOrigin = kLookAlike;
  whenModal([](QWidget* window) {
    auto* ok = window->findChild<QPushButton*>("okButton");
    auto* list = window->findChild<QTreeWidget*>("certificateList");
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(list->isEnabled());
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible()) << "Return chose before the delay";
    QTest::qWait(kAcceptanceDelayMilliseconds + 200);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(ok->hasFocus());
    list->setCurrentItem(list->topLevelItem(0));
    QTest::keyClick(window, Qt::Key_Return);
  });
  std::string chosen;
  EXPECT_EQ(chooser.showModal(context, chosen), CertificateChooser::kChosen);
  EXPECT_EQ(chosen, context.certificates[0].certificateText);
}

TEST(HostWindows, ConfirmationSignsOnReturnAfterTheDelayAndCancelsOnEscape) {
  whenModal([](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Potwierdzenie podpisu"));
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().contains(QString::fromUtf8("dowód odbioru")));
    EXPECT_TRUE(window->findChild<QLabel*>("requestingOrigin")->text().endsWith(QStringLiteral("attacker.test:8443")));
    auto* sign = window->findChild<QPushButton*>("signButton");
    EXPECT_EQ(sign->text(), QString::fromUtf8("Podpisz"));
    EXPECT_EQ(window->findChild<QPushButton*>("cancelButton")->text(), QString::fromUtf8("Anuluj"));
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(window->isVisible()) << "Return signed before the delay";
    QTest::qWait(kAcceptanceDelayMilliseconds + 200);
    EXPECT_TRUE(sign->hasFocus());
    QTest::keyClick(window, Qt::Key_Return);
  });
  EXPECT_TRUE(confirmSignature(kLookAlike, RequestedSignature::Receipt));

  whenModal([](QWidget* window) {
    EXPECT_TRUE(window->findChild<QLabel*>("question")->text().contains(QString::fromUtf8("dowód zatwierdzenia")));
    QTest::keyClick(window, Qt::Key_Escape);
  });
  EXPECT_FALSE(confirmSignature(kLookAlike, RequestedSignature::Approval));
}

}  // namespace
