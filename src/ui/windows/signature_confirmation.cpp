#include "ui/windows/signature_confirmation.h"

#include <initializer_list>

#include "platform/windows/wide_text.h"
#include "ui/windows/acceptance_delay.h"
#include "ui/windows/dialog_resources.h"
#include "ui/windows/requesting_origin.h"
#include "ui/windows/resource_module.h"

namespace {

constexpr std::initializer_list<int> kAcceptingControls = {IDOK};

struct Request {
  const std::string* origin;
  RequestedSignature signature;
};

// "Podpisać dokument jako dowód zatwierdzenia?" / "… dowód odbioru?"
const char* questionFor(RequestedSignature signature) {
  return signature == RequestedSignature::Approval ? "Podpisa\xC4\x87 dokument jako dow\xC3\xB3" "d zatwierdzenia?"
                                                   : "Podpisa\xC4\x87 dokument jako dow\xC3\xB3" "d odbioru?";
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto& request = *reinterpret_cast<Request*>(lParam);
      SetDlgItemTextW(dialog, IDC_SIGNATURE_QUESTION, wideOf(questionFor(request.signature)).c_str());
      addRequestingOriginLines(dialog, *request.origin);
      startAcceptanceDelay(dialog, kAcceptingControls);
      return FALSE;
    }
    case WM_TIMER:
      return endAcceptanceDelay(dialog, wParam, kAcceptingControls, IDOK) ? TRUE : FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {  // Cancel: Esc and the close box too
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

bool confirmSignatureInDialog(HWND owner, const std::string& requestingOrigin, RequestedSignature signature) {
  Request request{&requestingOrigin, signature};
  return DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(IDD_SIGNATURE_CONFIRMATION), owner, dialogProcedure,
                         reinterpret_cast<LPARAM>(&request)) == IDOK;
}
