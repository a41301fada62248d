/*
 * Tests CertificateDialog, certificateRemarks, DialogCertificateChooser and the requesting-origin
 * line with Qt's test tools. Each fixture test fills a CryptoContext with generated entries and
 * registers a callback with whenModal. The callback receives the shown window, inspects it and
 * ends it with a button, a key or close. The test then checks the code showModal returned and the
 * chosen text. Nested whenModal callbacks deal with message boxes the dialog raises over itself,
 * and zero-delay timers defer steps until such a box has closed.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QTreeWidget>

#include "certs/crypto_context.h"
#include "modal_driver.h"
#include "ui/certificate_dialog.h"
#include "ui/certificate_remarks.h"
#include "ui/key_prompt_dialog.h"

namespace {

// Entry n has subject "Podmiot n", issuer "Wystawca n", serial "0n" and its own PEM-shaped text;
// e.g. entry(2) gives serial "02". The distinct texts show which entry was chosen.
CertificateEntry entry(int number) {
  const std::string n = std::to_string(number);
  return {"Podmiot " + n, "Wystawca " + n, "0" + n, "-----BEGIN CERTIFICATE-----\nQ" + n + "\n-----END CERTIFICATE-----\n"};
}

class CertificateDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests that add or replace entries after SetUp still see them as rows, so the rows reflect
    // the context as it is when the dialog is shown.
    for (int i = 1; i <= 3; ++i) context.certificates.push_back(entry(i));
    dialog.attachContext(&context);
  }

  QTreeWidget* list(QWidget* window) { return window->findChild<QTreeWidget*>("certificateList"); }
  QPushButton* button(QWidget* window, const char* name) { return window->findChild<QPushButton*>(name); }

  void clickRow(QWidget* window, int row) {
    QTreeWidget* view = list(window);
    // The click goes to the viewport, since item rectangles are in viewport coordinates.
    const QRect cell = view->visualItemRect(view->topLevelItem(row));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  }

  CryptoContext context;
  CertificateDialog dialog;
};

TEST_F(CertificateDialogTest, ShowsTheListWithItsTextsAndColumns) {
  whenModal([this](QWidget* window) {
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Wybór certyfikatu"));
    QTreeWidget* view = list(window);
    const QTreeWidgetItem* header = view->headerItem();
    EXPECT_EQ(header->text(0), QString::fromUtf8("Wystawiony dla:"));
    EXPECT_EQ(header->text(1), QString::fromUtf8("Wystawiony przez:"));
    EXPECT_EQ(header->text(2), QString::fromUtf8("Numer seryjny:"));
    ASSERT_EQ(view->topLevelItemCount(), 3);
    EXPECT_EQ(view->topLevelItem(1)->text(0), "Podmiot 2");
    EXPECT_EQ(view->topLevelItem(1)->text(1), "Wystawca 2");
    EXPECT_EQ(view->topLevelItem(1)->text(2), "02");
    // Integer thirds of the viewport; e.g. a 601-pixel viewport gives 200 per column.
    for (int column = 0; column < 3; ++column) EXPECT_EQ(view->columnWidth(column), view->viewport()->width() / 3);
    EXPECT_EQ(view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(view->topLevelItem(0)->icon(0).isNull());
    // Focus starts on OK, so Enter at once presses it, as the next test relies on.
    EXPECT_EQ(QApplication::focusWidget(), button(window, "okButton"));
    // Equal minimum and maximum sizes keep the window from being resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_EQ(window->findChild<QLabel*>("emptyStoreHint"), nullptr);
    button(window, "cancelButton")->click();
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
  EXPECT_TRUE(dialog.chosenCertificateText().empty());
}

TEST_F(CertificateDialogTest, OkWithARowGivesThatEntrysText) {
  whenModal([this](QWidget* window) {
    clickRow(window, 0);
    // Single selection keeps only the second click's row, which shows entry(2).
    clickRow(window, 1);
    EXPECT_EQ(list(window)->selectedItems().size(), 1);
    QTest::mouseClick(button(window, "okButton"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDOK);
  EXPECT_EQ(dialog.chosenCertificateText(), entry(2).certificateText);
}

TEST_F(CertificateDialogTest, EnterAtOnceIsOkWithoutSelectionAndShowsTheMessage) {
  whenModal([this](QWidget* window) {
    // Registered before the key press that makes OK, with nothing selected, raise the message box.
    whenModal([window](QWidget* message) {
      auto* box = qobject_cast<QMessageBox*>(message);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTitle(), "CU");
      EXPECT_EQ(box->text(), "Wybierz certyfikat");
      EXPECT_EQ(box->icon(), QMessageBox::Critical);
      EXPECT_EQ(box->parentWidget(), window);
      box->button(QMessageBox::Ok)->click();
      // The dialog stays open after the message; Esc ends it.
      QTimer::singleShot(0, [window] {
        // Runs from a zero timer, so the message box has closed and control is back in the dialog.
        EXPECT_TRUE(window->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
      });
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  });
  // Esc gives Cancel: the empty OK never produced IDOK.
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
}

// The host's list has a fourth column: a qualified certificate is marked; one that cannot sign
// says why, is greyed and is never selected, by mouse or by keys. The plugin's keeps three.
TEST_F(CertificateDialogTest, TheHostsListMarksQualifiedCertificatesAndGreysThoseThatCannotSign) {
  context.certificates.push_back(entry(4));
  // Each fitness pairs whether the certificate is qualified with what bars it from signing; entry
  // 4 keeps the fitness entry() gave it.
  context.certificates[0].fitness = {true, SigningBar::None};
  context.certificates[1].fitness = {false, SigningBar::KeyUsage};
  context.certificates[2].fitness = {true, SigningBar::Expired};
  // Only after this call does the dialog have a fourth column.
  dialog.showSigningFitness();
  whenModal([this](QWidget* window) {
    QTreeWidget* view = list(window);
    ASSERT_EQ(view->columnCount(), 4);
    EXPECT_EQ(view->headerItem()->text(3), "Uwagi:");
    const char* const remarks[] = {"Kwalifikowany", "Nie służy do podpisu", "Kwalifikowany, wygasł", ""};
    for (int row = 0; row < 4; ++row) EXPECT_EQ(view->topLevelItem(row)->text(3), QString::fromUtf8(remarks[row]));
    for (int row : {0, 3}) EXPECT_TRUE(view->topLevelItem(row)->flags() & Qt::ItemIsSelectable);
    // Barred rows lose both the enabled and the selectable flag, so clicking row 1 selects
    // nothing.
    for (int row : {1, 2}) EXPECT_FALSE(view->topLevelItem(row)->flags() & (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    clickRow(window, 1);
    EXPECT_TRUE(view->selectedItems().isEmpty());
    clickRow(window, 0);
    QTest::keyClick(view, Qt::Key_Down);  // over the greyed rows to the next that can sign
    ASSERT_EQ(view->selectedItems().size(), 1);
    // Down from row 0 passes rows 1 and 2 and lands on row 3, so OK returns entry 4's text.
    EXPECT_EQ(view->indexOfTopLevelItem(view->selectedItems().first()), 3);
    QTest::mouseClick(button(window, "okButton"), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDOK);
  EXPECT_EQ(dialog.chosenCertificateText(), entry(4).certificateText);
}

TEST(CertificateRemarks, SayQualifiedAndWhyACertificateCannotSign) {
  struct Case {
    SigningFitness fitness;
    const char* remarks;
  };
  // The last case joins the qualified remark and the bar with a comma; neither gives an empty
  // remark.
  for (const Case& c : {Case{{false, SigningBar::None}, ""}, Case{{true, SigningBar::None}, "Kwalifikowany"},
                        Case{{false, SigningBar::NotYetValid}, "Jeszcze nieważny"},
                        Case{{false, SigningBar::Expired}, "Wygasł"},
                        Case{{true, SigningBar::KeyUsage}, "Kwalifikowany, nie służy do podpisu"}}) {
    EXPECT_EQ(certificateRemarks(c.fitness), c.remarks);
  }
}

TEST_F(CertificateDialogTest, DoubleClickOnlySelectsAndHeadersDoNotSort) {
  // In the order 3, 1, 2, a header click that sorted would move entry 3 off row 0.
  context.certificates = {entry(3), entry(1), entry(2)};
  whenModal([this](QWidget* window) {
    QTreeWidget* view = list(window);
    QTest::mouseClick(view->header()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(view->header()->sectionPosition(0) + 5, 5));
    EXPECT_EQ(view->topLevelItem(0)->text(0), "Podmiot 3");
    const QRect cell = view->visualItemRect(view->topLevelItem(2));
    // A double click on row 2 must only select it, not accept the dialog.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    // Checked after a zero timer, once anything the double click queued has run; closing the
    // window then gives IDCANCEL.
    QTimer::singleShot(0, [this, window] {
      EXPECT_TRUE(window->isVisible());
      EXPECT_TRUE(list(window)->topLevelItem(2)->isSelected());
      window->close();
    });
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
}

TEST_F(CertificateDialogTest, ManyRowsFitTheVisibleWidth) {
  // Forty rows make the viewport narrower than the frame's inner width, as a vertical scrollbar
  // does, and the columns still share that narrower width.
  for (int i = 4; i <= 40; ++i) context.certificates.push_back(entry(i));
  whenModal([this](QWidget* window) {
    QTreeWidget* view = list(window);
    EXPECT_LT(view->viewport()->width(), view->width() - 2 * view->frameWidth());
    for (int column = 0; column < 3; ++column) EXPECT_EQ(view->columnWidth(column), view->viewport()->width() / 3);
    button(window, "cancelButton")->click();
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
}

TEST_F(CertificateDialogTest, TipsShowOnlyCutOffTextsWhole) {
  // Only row 0's subject is too long for a third of the width.
  context.certificates[0].subjectName = "Zofia Żółkiewska-Bardzo-Długie-Nazwisko-Które-Się-Nie-Mieści";
  whenModal([this](QWidget* window) {
    QTreeWidget* view = list(window);
    // Sends a tooltip help event at the cell's centre and returns the tip shown, or an empty
    // string when none shows.
    auto tipAt = [view](int row, int column) {
      const QRect cell = view->visualRect(view->model()->index(row, column));
      QHelpEvent event(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
      QApplication::sendEvent(view->viewport(), &event);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Row 1's short subject fits, so no tip shows.
    EXPECT_EQ(tipAt(1, 0), QString());
    EXPECT_EQ(tipAt(0, 0), QString::fromUtf8("Zofia Żółkiewska-Bardzo-Długie-Nazwisko-Które-Się-Nie-Mieści"));
    button(window, "cancelButton")->click();
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
}

TEST(CertificateDialogEmpty, OnlyCancelEndsItAndALineUnderTheListSaysHowToAddOne) {
  CryptoContext empty;
  CertificateDialog dialog;
  dialog.attachContext(&empty);
  whenModal([](QWidget* window) {
    const QTreeWidget* list = window->findChild<QTreeWidget*>("certificateList");
    EXPECT_EQ(list->topLevelItemCount(), 0);
    const QLabel* hint = window->findChild<QLabel*>("emptyStoreHint");
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains("ovrel-store import"));
    const QWidget* ok = window->findChild<QPushButton*>("okButton");
    // The hint sits between the list and OK, and every widget stays inside the window.
    EXPECT_GT(hint->y(), list->geometry().bottom());
    EXPECT_GT(ok->y(), hint->geometry().bottom());
    EXPECT_LE(ok->geometry().bottom(), window->height());
    EXPECT_LE(hint->geometry().right(), window->width());
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));  // the whole text shows
    // OK on the empty list raises a message; closing it returns to the dialog, and a zero timer
    // then presses Cancel.
    whenModal([window](QWidget* message) {
      message->close();
      QTimer::singleShot(0, [window] { window->findChild<QPushButton*>("cancelButton")->click(); });
    });
    window->findChild<QPushButton*>("okButton")->click();
  });
  EXPECT_EQ(dialog.showModal(), CertificateDialog::IDCANCEL);
}

TEST(DialogCertificateChooser, ChosenTextReachesTheCaller) {
  CryptoContext context;
  context.certificates = {entry(1), entry(2)};
  // The chooser gets the context only at showModal; Down from row 0 picks entry 2, whose text
  // comes back in chosen with kChosen.
  DialogCertificateChooser chooser;
  whenModal([](QWidget* window) {
    auto* view = window->findChild<QTreeWidget*>("certificateList");
    view->setCurrentItem(view->topLevelItem(0));
    QTest::keyClick(view, Qt::Key_Down);
    window->findChild<QPushButton*>("okButton")->click();
  });
  std::string chosen;
  EXPECT_EQ(chooser.showModal(context, chosen), CertificateChooser::kChosen);
  EXPECT_EQ(chosen, entry(2).certificateText);
}

}  // namespace

namespace {

TEST(RequestingOrigin, NamedAboveTheListAndInThePromptWithTheRestInPlace) {
  CryptoContext context;
  context.certificates.push_back({"Podmiot", "Wystawca", "01", "-----BEGIN CERTIFICATE-----\nQQ==\n-----END CERTIFICATE-----\n"});
  CertificateDialog plain;
  CertificateDialog asked;
  plain.attachContext(&context);
  asked.attachContext(&context);
  // Only the dialog told the origin gets a requestingOrigin label; the plain one has none.
  asked.showRequestingOrigin("https://urząd.example:8443");
  const auto* line = asked.findChild<QLabel*>("requestingOrigin");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), QString::fromUtf8("Żądanie strony:\nhttps://urząd.example:8443"));
  EXPECT_EQ(plain.findChild<QLabel*>("requestingOrigin"), nullptr);
  const auto* plainList = plain.findChild<QTreeWidget*>("certificateList");
  const auto* askedList = asked.findChild<QTreeWidget*>("certificateList");
  // The label adds its own height above the list: the list moves down by exactly that height and
  // the window grows by the same amount.
  EXPECT_EQ(askedList->geometry().translated(0, -line->height()), plainList->geometry());
  EXPECT_EQ(asked.height(), plain.height() + line->height());
  EXPECT_GT(askedList->y(), line->geometry().bottom());

  // The key prompt takes the same origin and must show the same label text as the dialog.
  KeyPromptDialog prompt({"Jan Kowalski (karta)", true, false, -1}, "https://urząd.example:8443");
  const auto* promptLine = prompt.findChild<QLabel*>("requestingOrigin");
  ASSERT_NE(promptLine, nullptr);
  EXPECT_EQ(promptLine->text(), line->text());
}

}  // namespace
