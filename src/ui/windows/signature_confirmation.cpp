/*
 * Asks the user in a modal dialog whether to sign for the requesting page, and returns true only
 * when the dialog ends with IDC_SIGN. A Request passed through DialogBoxParamW carries the origin,
 * the kind of signature and the optional disclosure. WM_INITDIALOG fills in the question and the
 * disclosure, adds the origin lines and starts the acceptance delay. The show-document button
 * opens a nested read-only viewer over the same disclosure.
 */
#include "ui/windows/signature_confirmation.h"

#include <initializer_list>

#include "platform/windows/wide_text.h"
#include "ui/disclosure_text.h"
#include "ui/windows/acceptance_delay.h"
#include "ui/windows/dialog_resources.h"
#include "ui/windows/requesting_origin.h"
#include "ui/windows/resource_module.h"

namespace {

constexpr std::initializer_list<int> kAcceptingControls = {IDC_SIGN, IDC_SHOW_DOCUMENT};

struct Request {
  const std::string* origin;
  RequestedSignature signature;
  const SignatureDisclosure* disclosure;
};

// "Podpisać dokument jako dowód zatwierdzenia?" / "… dowód odbioru?"
const char* questionFor(RequestedSignature signature) {
  return signature == RequestedSignature::Approval ? "Podpisa\xC4\x87 dokument jako dow\xC3\xB3" "d zatwierdzenia?"
                                                   : "Podpisa\xC4\x87 dokument jako dow\xC3\xB3" "d odbioru?";
}

// Lines as an edit or static control shows them.
std::wstring windowsLines(const std::string& text) {
  // Each LF gets a CR before it, so "a\nb" becomes a, CR, LF, b, which edit and static controls
  // show as a line break.
  std::wstring lines;
  for (const wchar_t c : wideOf(text)) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

INT_PTR CALLBACK viewerProcedure(HWND viewer, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& disclosure = *reinterpret_cast<const SignatureDisclosure*>(lParam);
      // At most kShownDocumentBytes are asked for. When the text is only a part, a line above it
      // gives the shown size against the document's full size.
      const DisclosedText shown = disclosure.text ? disclosure.text(kShownDocumentBytes) : DisclosedText{};
      if (!shown.whole) {
        SetDlgItemTextW(viewer, IDC_SHOWN_IN_PART,
                        wideOf(shownInPartLine(shown.text.size(), disclosure.documentBytes)).c_str());
      }
      SendDlgItemMessageW(viewer, IDC_DOCUMENT_TEXT, EM_SETLIMITTEXT, 0, 0);  // past the 32K an edit takes by default
      SetDlgItemTextW(viewer, IDC_DOCUMENT_TEXT, windowsLines(shown.text).c_str());
      SetFocus(GetDlgItem(viewer, IDCANCEL));  // the text would be selected whole with the focus
      return FALSE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(viewer, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void showDisclosure(HWND dialog, const SignatureDisclosure* disclosure) {
  // With no disclosure the show-document button is hidden, and the disclosure control keeps its
  // text from the resource.
  if (disclosure == nullptr) {
    ShowWindow(GetDlgItem(dialog, IDC_SHOW_DOCUMENT), SW_HIDE);
    return;
  }
  SetDlgItemTextW(dialog, IDC_SIGNATURE_DISCLOSURE,
                  windowsLines(documentLine(*disclosure) + "\n" + dataLines(*disclosure)).c_str());
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& request = *reinterpret_cast<Request*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, IDC_SIGNATURE_QUESTION, wideOf(questionFor(request.signature)).c_str());
      showDisclosure(dialog, request.disclosure);
      addRequestingOriginLines(dialog, *request.origin);
      startAcceptanceDelay(dialog, kAcceptingControls);
      return FALSE;
    }
    case WM_TIMER:
      // A focus of 0 leaves no control focused after arming, so Return does not sign until the
      // user moves to the sign button.
      return endAcceptanceDelay(dialog, wParam, kAcceptingControls, 0) ? TRUE : FALSE;
    case WM_DESTROY:
      stopAcceptanceDelay(dialog);
      return FALSE;
    // Return where no button has the focus comes as IDOK, which no button here is: nothing.
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_SIGN || LOWORD(wParam) == IDCANCEL) {  // Cancel: Esc and the close box too
        // The button's identifier becomes the dialog's result, which confirmSignatureInDialog
        // compares with IDC_SIGN; a -1 from a failed dialog therefore counts as not confirmed.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      if (LOWORD(wParam) == IDC_SHOW_DOCUMENT) {
        const auto& request = *reinterpret_cast<const Request*>(GetWindowLongPtrW(dialog, DWLP_USER));
        // The viewer is modal and owned by this dialog, and it reads the disclosure from its own
        // WM_INITDIALOG parameter.
        DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(IDD_DOCUMENT_VIEW), dialog, viewerProcedure,
                        reinterpret_cast<LPARAM>(request.disclosure));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool confirmSignatureInDialog(HWND owner, const std::string& requestingOrigin, RequestedSignature signature,
                              const SignatureDisclosure* disclosure) {
  Request request{&requestingOrigin, signature, disclosure};
  return DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(IDD_SIGNATURE_CONFIRMATION), owner, dialogProcedure,
                         reinterpret_cast<LPARAM>(&request)) == IDC_SIGN;
}
