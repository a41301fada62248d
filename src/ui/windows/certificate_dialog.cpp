/*
 * Shows the certificate context's entries in a modal report-view list and writes the chosen
 * certificate's text back to the caller. showModal packs the context, the output string and the
 * requesting origin into a DialogState and passes it through DialogBoxParamW, and WM_INITDIALOG
 * stores its address in DWLP_USER so that later messages can reach it. When an origin is given,
 * the list gains a remarks column, rows that cannot sign are greyed and refused, the origin lines
 * are added and the accepting controls wait out the acceptance delay. OK runs confirm, which ends
 * the dialog only on a selected row that may sign.
 */
#include "ui/windows/certificate_dialog.h"

// The system's declarations first: the common controls build on them.
#include "platform/cryptoapi.h"

#include <commctrl.h>

#include <initializer_list>
#include <string>

#include "certs/crypto_context.h"
#include "platform/windows/wide_text.h"
#include "ui/certificate_remarks.h"
#include "ui/windows/acceptance_delay.h"
#include "ui/windows/dialog_resources.h"
#include "ui/windows/requesting_origin.h"
#include "ui/windows/resource_module.h"

namespace {

constexpr int kNameColumns = 3;
constexpr int kColumnTitles[kNameColumns] = {IDS_SUBJECT_COLUMN, IDS_ISSUER_COLUMN, IDS_SERIAL_COLUMN};

// The pointers borrow showModal's arguments and its requestingOrigin member, so they are valid
// only while DialogBoxParamW runs.
struct DialogState {
  const CryptoContext* context;
  std::string* chosenCertificateText;
  const std::string* requestingOrigin;  // empty: the plugin's dialog as it is

  // The host's list says which certificates are qualified and greys those that cannot sign.
  bool showsFitness() const { return !requestingOrigin->empty(); }
  // The bounds check makes any row index outside the certificate vector count as unable to sign.
  bool rowMaySign(std::size_t row) const {
    return row < context->certificates.size() && context->certificates[row].fitness.maySign();
  }
};

// OK and the list, which take keys only after the delay when a page outside the plugin asks.
constexpr std::initializer_list<int> kAcceptingControls = {IDOK, IDC_CERTIFICATE_LIST};

std::wstring loadText(int id) {
  const wchar_t* text = nullptr;
  // With a buffer length of 0, LoadStringW hands back a read-only pointer into the resource and
  // the string's length. That text is not null-terminated, so it is copied by length.
  const int length = LoadStringW(resourceModule(), static_cast<UINT>(id), reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

// The names are UTF-8: the list view takes them as wide text, whatever the ANSI code page.
void setCell(HWND list, int row, int column, const std::string& text) {
  std::wstring wide = wideOf(text);
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = wide.data();
  // For column 0 the row is inserted at iItem. For the other columns, text is set on the row given
  // by index.
  SendMessageW(list, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, column == 0 ? 0 : static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&item));
}

void insertColumn(HWND list, int column, std::wstring title, int width) {
  LVCOLUMNW header{};
  header.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
  header.fmt = LVCFMT_LEFT;
  header.cx = width;
  header.pszText = title.data();
  header.iSubItem = column;
  SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&header));
}

void fillList(HWND list, const DialogState& state) {
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
  // For example, a 600-pixel list with fitness shown gets four columns of 150 pixels, and three of
  // 200 without it. The remarks column starts at width 0 and is sized by the loop at the end.
  const int columns = state.showsFitness() ? kNameColumns + 1 : kNameColumns;
  RECT window{};
  GetWindowRect(list, &window);
  for (int column = 0; column < kNameColumns; ++column) {
    insertColumn(list, column, loadText(kColumnTitles[column]), (window.right - window.left) / columns);
  }
  if (state.showsFitness()) insertColumn(list, kNameColumns, wideOf(kRemarksColumnTitle), 0);
  for (const CertificateEntry& entry : state.context->certificates) {
    // The row index is the current count, so each entry goes after the last one and row n matches
    // certificates[n], which both rowMaySign and confirm rely on.
    const int row = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    setCell(list, row, 0, entry.subjectName);
    setCell(list, row, 1, entry.issuerName);
    setCell(list, row, 2, entry.serialText);
    if (state.showsFitness()) setCell(list, row, kNameColumns, certificateRemarks(entry.fitness));
  }
  // With the rows in, a vertical scroll bar may have narrowed the client area.
  RECT client{};
  GetClientRect(list, &client);
  // The widths are worked out again from the client area: a client area 583 pixels wide with four
  // columns gives 145 pixels each.
  for (int column = 0; column < columns; ++column) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column),
                 MAKELPARAM((client.right - client.left) / columns, 0));
  }
}

// A row whose certificate cannot sign is drawn greyed and does not stay selected; the keys
// still move over it to the rows below. Answers go back through DWLP_MSGRESULT.
INT_PTR answerNotification(HWND dialog, LONG_PTR answer) {
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, answer);
  return TRUE;
}

INT_PTR onListNotification(HWND dialog, NMHDR* header, const DialogState* state) {
  // Only the list's notifications are handled, and only while an origin is shown; otherwise the
  // list keeps its default behaviour.
  if (state == nullptr || header->idFrom != IDC_CERTIFICATE_LIST || !state->showsFitness()) return FALSE;
  if (header->code == LVN_ITEMCHANGED) {
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    const bool selected = (change->uChanged & LVIF_STATE) != 0 && (change->uNewState & LVIS_SELECTED) != 0;
    // A mask of LVIS_SELECTED with a state of 0 removes the selection from a row that cannot sign,
    // and leaves the keyboard focus on it, so arrow keys carry on to the next rows.
    if (selected && change->iItem >= 0 && !state->rowMaySign(static_cast<std::size_t>(change->iItem))) {
      LVITEMW cleared{};
      cleared.stateMask = LVIS_SELECTED;
      SendMessageW(header->hwndFrom, LVM_SETITEMSTATE, static_cast<WPARAM>(change->iItem),
                   reinterpret_cast<LPARAM>(&cleared));
    }
    return FALSE;
  }
  if (header->code != NM_CUSTOMDRAW) return FALSE;
  auto* draw = reinterpret_cast<NMLVCUSTOMDRAW*>(header);
  // Asking for item notifications at prepaint makes the list send CDDS_ITEMPREPAINT for each row,
  // with the row index in dwItemSpec.
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return answerNotification(dialog, CDRF_NOTIFYITEMDRAW);
  if (draw->nmcd.dwDrawStage == CDDS_ITEMPREPAINT && !state->rowMaySign(draw->nmcd.dwItemSpec)) {
    draw->clrText = GetSysColor(COLOR_GRAYTEXT);
  }
  return answerNotification(dialog, CDRF_DODEFAULT);
}

void confirm(HWND dialog, const DialogState& state) {
  const std::wstring caption = loadText(IDS_MESSAGE_CAPTION);
  const auto row = static_cast<int>(
      SendDlgItemMessageW(dialog, IDC_CERTIFICATE_LIST, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  // The dialog refuses with a message box and stays open when nothing is selected, when the index
  // lies outside the context, or when fitness is shown and the selected row cannot sign.
  if (row < 0 || static_cast<std::size_t>(row) >= state.context->certificates.size() ||
      (state.showsFitness() && !state.rowMaySign(static_cast<std::size_t>(row)))) {
    MessageBoxW(dialog, loadText(IDS_CHOOSE_A_CERTIFICATE).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    return;
  }
  *state.chosenCertificateText = state.context->certificates[static_cast<std::size_t>(row)].certificateText;
  EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK dialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // The state is stored before the list is filled, so any WM_NOTIFY sent while rows are
      // inserted already finds it.
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      const auto& state = *reinterpret_cast<DialogState*>(lParam);
      fillList(GetDlgItem(dialog, IDC_CERTIFICATE_LIST), state);
      // After startAcceptanceDelay the return value is FALSE, which leaves the focus on the dialog
      // itself and on no control, as the delay needs.
      if (state.requestingOrigin->empty()) return TRUE;  // the focus goes to the first tab stop: OK
      addRequestingOriginLines(dialog, *state.requestingOrigin);
      startAcceptanceDelay(dialog, kAcceptingControls);
      return FALSE;
    }
    case WM_TIMER:
      // Any timer other than the delay's is reported as unhandled.
      return endAcceptanceDelay(dialog, wParam, kAcceptingControls, IDOK) ? TRUE : FALSE;
    case WM_NOTIFY:
      // Before WM_INITDIALOG the state is not there yet: nothing to grey or refuse.
      return onListNotification(dialog, reinterpret_cast<NMHDR*>(lParam),
                                reinterpret_cast<const DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)));
    case WM_DESTROY:
      stopAcceptanceDelay(dialog);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // DWLP_USER was set by WM_INITDIALOG, which comes before any command.
        confirm(dialog, *reinterpret_cast<DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER)));
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {  // Cancel, Esc and the close box
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// The list-view class is registered before the dialog template that contains it is created.
int WindowsCertificateChooser::showModal(const CryptoContext& context, std::string& chosenCertificateText) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  DialogState state{&context, &chosenCertificateText, &requestingOrigin};
  const INT_PTR result = DialogBoxParamW(resourceModule(), MAKEINTRESOURCEW(IDD_CERTIFICATE_DIALOG), owner,
                                         dialogProcedure, reinterpret_cast<LPARAM>(&state));
  // Any other result, including -1 when DialogBoxParamW fails, is reported as kNotShown.
  if (result == IDOK) return kChosen;
  if (result == IDCANCEL) return kCancelled;
  return kNotShown;
}
