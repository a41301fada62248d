/*
 * Implements the Qt key prompt: a password or PIN dialog worded from the request's flags, warnings
 * for a locked or expired PIN, and a window shown while a PIN pad is used. askSecret opens the
 * dialog inside a QtCallScope, counts it, copies the entered text into the SecretBuffer and wipes
 * its UTF-8 copy. requestingOrigin and disclosure, set on DialogKeyPrompt before a call, add an
 * origin line and a disclosure view to each window. An origin also delays the dialog's keys.
 */
#include "ui/key_prompt_dialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/acceptance_delay.h"
#include "ui/qt_call_scope.h"
#include "ui/requesting_origin.h"
#include "ui/signature_disclosure_view.h"

namespace {

// What the prompt asks for: a key file's password, a card's PIN, or a card's signature PIN.
struct Asked {
  const char* question;
  const char* wrong;
  const char* caption;
};

Asked askedFor(const KeyPromptRequest& request) {
  // signaturePin is checked first, so it wins when isPin is also set.
  if (request.signaturePin) return {"Podaj PIN podpisu klucza „%1”:", "Nieprawidłowy PIN podpisu. ", "PIN podpisu"};
  if (request.isPin) return {"Podaj PIN karty z kluczem „%1”:", "Nieprawidłowy PIN. ", "PIN"};
  return {"Podaj hasło klucza „%1”:", "Nieprawidłowe hasło. ", "Hasło klucza"};
}

QString questionFor(const KeyPromptRequest& request) {
  const Asked asked = askedFor(request);
  QString question = QString::fromUtf8(asked.question).arg(QString::fromUtf8(request.keyLabel.c_str()));
  // A retry puts the wrong-secret sentence before the question.
  if (request.retry) question.prepend(QString::fromUtf8(asked.wrong));
  // A count of zero or more is shown exactly, for example 2 as "Pozostało prób: 2". A negative
  // count falls back to the fewTriesLeft line, or to nothing.
  if (request.triesLeft >= 0) {
    question += QString::fromUtf8("\nPozostało prób: %1").arg(request.triesLeft);
  } else if (request.fewTriesLeft) {
    question += QString::fromUtf8("\nPozostało niewiele prób.");
  }
  return question;
}

}  // namespace

KeyPromptDialog::KeyPromptDialog(const KeyPromptRequest& request, const std::string& requestingOrigin,
                                 const SignatureDisclosure* disclosure)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), entry(new QLineEdit(this)) {
  setWindowTitle(QString::fromUtf8(askedFor(request).caption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  QLabel* originLine = requestingOrigin.empty() ? nullptr : newRequestingOriginLabel(requestingOrigin, this);
  if (originLine != nullptr) layout->addWidget(originLine);
  if (disclosure != nullptr) layout->addWidget(newSignatureDisclosureView(*disclosure, this));
  auto* question = new QLabel(questionFor(request), this);
  question->setObjectName(QStringLiteral("question"));
  layout->addWidget(question);
  entry->setObjectName(QStringLiteral("secretEntry"));
  entry->setEchoMode(QLineEdit::Password);
  layout->addWidget(entry);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  setMinimumWidth(360);
  entry->setFocus();
  // With an origin, the entry and OK stay disabled until the window arms, and the entry then gets
  // the focus. Without one, keys count at once.
  if (originLine != nullptr) {
    delayAcceptance(this, {entry, buttons->button(QDialogButtonBox::Ok)}, entry);
  } else {
    markAcceptingKeys(this);
  }
}

void KeyPromptDialog::takeSecret(SecretBuffer& secret) {
  // The UTF-8 bytes are copied into the secret, then overwritten with OPENSSL_cleanse, and the
  // field is emptied.
  QByteArray utf8 = entry->text().toUtf8();
  secret.assign(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
  OPENSSL_cleanse(utf8.data(), static_cast<std::size_t>(utf8.size()));
  entry->clear();
}

KeyPrompt::Answer DialogKeyPrompt::askSecret(const KeyPromptRequest& request, SecretBuffer& secret) {
  const QtCallScope scope;
  // Without a ready Qt scope nothing is shown or counted, and the answer is Cancelled.
  if (!scope.ready()) return Answer::Cancelled;
  // Counted before exec, so cancelled prompts count too.
  ++promptsShown;
  KeyPromptDialog dialog(request, requestingOrigin, disclosure);
  // Cancel, Escape or the close box leave `secret` untouched.
  if (dialog.exec() != QDialog::Accepted) return Answer::Cancelled;
  dialog.takeSecret(secret);
  return Answer::Entered;
}

namespace {

struct NoticeText {
  const char* caption;
  const char* text;
};

NoticeText noticeText(KeyNotice notice) {
  // Any notice other than PinLocked gets the expired-PIN text.
  if (notice == KeyNotice::PinLocked) {
    return {"PIN zablokowany",
            "PIN karty z kluczem „%1” jest zablokowany: wpisano go źle zbyt wiele razy. Odblokuj go narzędziem "
            "wydawcy karty (kodem PUK), a potem podpisz ponownie."};
  }
  return {"PIN wygasł", "PIN karty z kluczem „%1” wygasł. Zmień go najpierw narzędziem wydawcy karty."};
}

}  // namespace

void DialogKeyPrompt::tell(const std::string& keyLabel, KeyNotice notice) {
  const QtCallScope scope;
  // Without a ready Qt scope the notice is skipped silently.
  if (!scope.ready()) return;
  const NoticeText shown = noticeText(notice);
  QMessageBox box(QMessageBox::Warning, QString::fromUtf8(shown.caption),
                  QString::fromUtf8(shown.text).arg(QString::fromUtf8(keyLabel.c_str())), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("keyNotice"));
  box.exec();
}

// The window is painted before the card is asked: the login holds this thread until the user
// has typed on the keypad.
void DialogKeyPrompt::whilePinPadAsks(const std::string& keyLabel, const std::function<void()>& waitForPad) {
  const QtCallScope scope;
  // Without Qt the pad is still waited for, just with no window.
  if (!scope.ready()) return waitForPad();
  QDialog window(nullptr, Qt::Dialog | Qt::WindowTitleHint);
  window.setObjectName(QStringLiteral("pinPadNotice"));
  window.setWindowTitle(QString::fromUtf8("PIN"));
  auto* layout = new QVBoxLayout(&window);
  if (!requestingOrigin.empty()) layout->addWidget(newRequestingOriginLabel(requestingOrigin, &window));
  if (disclosure != nullptr) layout->addWidget(newSignatureDisclosureView(*disclosure, &window));
  auto* question = new QLabel(QString::fromUtf8("Wprowadź PIN na klawiaturze czytnika (klucz „%1”).")
                                  .arg(QString::fromUtf8(keyLabel.c_str())),
                              &window);
  question->setObjectName(QStringLiteral("question"));
  layout->addWidget(question);
  window.show();
  // Pending events are handled so the window is painted before waitForPad blocks this thread. The
  // window goes away when it is destroyed on return.
  QCoreApplication::processEvents();
  waitForPad();
}
