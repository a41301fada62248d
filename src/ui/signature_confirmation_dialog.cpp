/*
 * Builds the modal signature confirmation and runs it. confirmSignature opens a QtCallScope and
 * returns false when no window can show; otherwise only Accepted counts as consent. The
 * constructor stacks the origin label, the question, the disclosure view when there is one, and
 * the buttons. The buttons are made in the initializer list, parented to the dialog before the
 * layout holds them.
 */
#include "ui/signature_confirmation_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/acceptance_delay.h"
#include "ui/qt_call_scope.h"
#include "ui/requesting_origin.h"
#include "ui/signature_disclosure_view.h"

namespace {

const char* const kCaption = "Potwierdzenie podpisu";
const char* const kSignButton = "Podpisz";
const char* const kCancelButton = "Anuluj";

const char* questionFor(RequestedSignature signature) {
  // Any value but Approval gets the question of receipt.
  return signature == RequestedSignature::Approval ? "Podpisać dokument jako dowód zatwierdzenia?"
                                                   : "Podpisać dokument jako dowód odbioru?";
}

QPushButton* newButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

SignatureConfirmationDialog::SignatureConfirmationDialog(const std::string& requestingOrigin, RequestedSignature signature,
                                                         const SignatureDisclosure* disclosure)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      signButton(newButton(kSignButton, "signButton", this)),
      cancelButton(newButton(kCancelButton, "cancelButton", this)) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(newRequestingOriginLabel(requestingOrigin, this));
  auto* question = new QLabel(QString::fromUtf8(questionFor(signature)), this);
  question->setObjectName(QStringLiteral("question"));
  layout->addWidget(question);
  if (disclosure != nullptr) layout->addWidget(newSignatureDisclosureView(*disclosure, this));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(signButton);
  buttons->addWidget(cancelButton);
  layout->addLayout(buttons);
  connect(signButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  delayAcceptance(this, {}, nullptr);
}

// Showing a dialog makes its first button the default; here none is, until the focus is on it.
void SignatureConfirmationDialog::setVisible(bool visible) {
  // The defaults are cleared after the base call, because showing is where Qt sets one; clearing
  // them first would be undone.
  QDialog::setVisible(visible);
  signButton->setDefault(false);
  cancelButton->setDefault(false);
}

bool confirmSignature(const std::string& requestingOrigin, RequestedSignature signature,
                      const SignatureDisclosure* disclosure) {
  // The dialog is declared after the scope, so it is destroyed before the scope deletes an
  // application it made.
  const QtCallScope scope;
  if (!scope.ready()) return false;
  SignatureConfirmationDialog dialog(requestingOrigin, signature, disclosure);
  return dialog.exec() == QDialog::Accepted;
}
