/*
 * Builds the disclosure panel that consent dialogs hold: two wrapped plain-text lines on the
 * document and the signed data, and a button that opens a separate modal viewer. The viewer asks
 * the disclosure's text callback for at most kShownDocumentBytes. When the answer is not whole, it
 * adds a line that shownInPartLine makes from the shown and total sizes.
 */
#include "ui/signature_disclosure_view.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/disclosure_text.h"

namespace {

QLabel* newLine(const std::string& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(QString::fromStdString(text), parent);
  label->setObjectName(QString::fromLatin1(name));
  // Plain text keeps markup in the document's own words from being rendered.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

// The text being signed, read-only; a large one in part, saying how much of it.
void showDocument(const SignatureDisclosure& disclosure, QWidget* owner) {
  // With no text callback, the viewer gets a default-built DisclosedText.
  const DisclosedText shown = disclosure.text ? disclosure.text(kShownDocumentBytes) : DisclosedText{};
  const std::string& text = shown.text;
  // The viewer lives on the stack; exec blocks until it closes, and the widgets made with it as
  // parent go with it.
  QDialog viewer(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  viewer.setWindowTitle(QString::fromUtf8("Podgląd dokumentu"));
  viewer.setModal(true);
  auto* layout = new QVBoxLayout(&viewer);
  if (!shown.whole) {
    layout->addWidget(newLine(shownInPartLine(text.size(), disclosure.documentBytes), "shownInPart", &viewer));
  }
  auto* view = new QPlainTextEdit(&viewer);
  view->setObjectName(QStringLiteral("documentText"));
  view->setReadOnly(true);
  // Lines are kept as they are signed, scrolling sideways rather than wrapping.
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  view->setPlainText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &viewer);
  buttons->button(QDialogButtonBox::Close)->setText(QString::fromUtf8("Zamknij"));
  // The Close button has the reject role, so this connection is what closes the viewer.
  QObject::connect(buttons, &QDialogButtonBox::rejected, &viewer, &QDialog::reject);
  layout->addWidget(buttons);
  viewer.resize(640, 480);
  viewer.exec();
}

}  // namespace

QWidget* newSignatureDisclosureView(const SignatureDisclosure& disclosure, QWidget* parent) {
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("signatureDisclosure"));
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(newLine(documentLine(disclosure), "documentLine", view));
  layout->addWidget(newLine(dataLines(disclosure), "dataLines", view));
  auto* show = new QPushButton(QString::fromUtf8("Pokaż dokument"), view);
  show->setObjectName(QStringLiteral("showDocumentButton"));
  // Keeps the button from becoming the default when it has the focus, so Return does not open the
  // viewer.
  show->setAutoDefault(false);
  // The disclosure is captured by copy, so the slot does not rely on the caller's reference.
  // view->window() makes the enclosing dialog the viewer's owner.
  QObject::connect(show, &QPushButton::clicked, view, [disclosure, view] { showDocument(disclosure, view->window()); });
  layout->addWidget(show, 0, Qt::AlignLeft);
  return view;
}
