#include "ui/signature_confirmation_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/acceptance_delay.h"
#include "ui/qt_call_scope.h"
#include "ui/requesting_origin.h"

namespace {

const char* const kCaption = "Potwierdzenie podpisu";
const char* const kSignButton = "Podpisz";
const char* const kCancelButton = "Anuluj";

const char* questionFor(RequestedSignature signature) {
  return signature == RequestedSignature::Approval ? "Podpisać dokument jako dowód zatwierdzenia?"
                                                   : "Podpisać dokument jako dowód odbioru?";
}

}  // namespace

SignatureConfirmationDialog::SignatureConfirmationDialog(const std::string& requestingOrigin, RequestedSignature signature)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(newRequestingOriginLabel(requestingOrigin, this));
  auto* question = new QLabel(QString::fromUtf8(questionFor(signature)), this);
  question->setObjectName(QStringLiteral("question"));
  layout->addWidget(question);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* sign = buttons->addButton(QString::fromUtf8(kSignButton), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QString::fromUtf8(kCancelButton), QDialogButtonBox::RejectRole);
  sign->setObjectName(QStringLiteral("signButton"));
  cancel->setObjectName(QStringLiteral("cancelButton"));
  sign->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  delayAcceptance(this, {sign}, sign);
}

bool confirmSignature(const std::string& requestingOrigin, RequestedSignature signature) {
  const QtCallScope scope;
  if (!scope.ready()) return false;
  SignatureConfirmationDialog dialog(requestingOrigin, signature);
  return dialog.exec() == QDialog::Accepted;
}
