// What the windows that ask for consent show of the signature: the document's element and size,
// the data it signs, and "Pokaż dokument", which opens the text being signed, read-only.
#pragma once

#include "certs/signature_disclosure.h"

class QWidget;

// The view's widget, a child of `parent`, to put in its layout.
QWidget* newSignatureDisclosureView(const SignatureDisclosure& disclosure, QWidget* parent);
