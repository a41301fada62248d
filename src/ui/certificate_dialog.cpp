/*
 * Builds the certificate-choice dialog at fixed pixel geometry, fills it from the attached
 * CryptoContext when it is shown, and yields the chosen entry's certificate text. The constructor
 * lays out the group box, a three-column list and OK/Cancel. showRequestingOrigin and
 * showSigningFitness are optional steps taken before showing: they add an origin line, delay key
 * acceptance and add a remarks column. showEvent fills the rows while the list is empty, adds a
 * hint for an empty store and sizes the columns. confirm maps the selected row's index back into
 * context->certificates.
 */
#include "ui/certificate_dialog.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QTreeWidget>

#include "certs/crypto_context.h"
#include "ui/certificate_remarks.h"
#include "ui/acceptance_delay.h"
#include "ui/qt_call_scope.h"
#include "ui/requesting_origin.h"

namespace {

// Texts of the dialog.
const char* const kCaption = "Wybór certyfikatu";
const char* const kGroupTitle = "Wybierz certyfikat";
const char* const kColumnHeaders[] = {"Wystawiony dla:", "Wystawiony przez:", "Numer seryjny:"};
const char* const kMessageCaption = "CU";
const char* const kMessageText = "Wybierz certyfikat";
const char* const kEmptyStoreHint =
    "Brak certyfikatów. Dodaj certyfikat: ovrel-store import CERTYFIKAT.pem KLUCZ.pem";
// Pixel offsets: the top of the origin line, and the gap between the list and the empty-store
// hint.
constexpr int kOriginLineTop = 8;
constexpr int kHintGap = 6;

// Geometry in pixels of the dialog's 358 x 183 units and its controls.
constexpr QSize kDialogSize(537, 297);
constexpr QRect kGroupBox(12, 15, 512, 268);
constexpr QRect kList(30, 41, 477, 187);
constexpr QRect kOkButton(183, 244, 75, 23);
constexpr QRect kCancelButton(278, 244, 75, 23);

// The explicit length makes exactly text.size() bytes get converted.
QString utf8(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// Shows a cell's whole text in a tip, only when the column cuts it off.
class CutTextTipDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Tooltip events always return true, so the view adds no tip of its own. Other help events go to
  // the base class.
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip) return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    // A text needing 200 px in a 150 px column shows its whole text in a tip. One needing 120 px
    // hides any tip that is showing.
    if (sizeHint(option, index).width() > option.rect.width()) {
      QToolTip::showText(event->globalPos(), text, view);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
};

}  // namespace

CertificateDialog::CertificateDialog()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      list(new QTreeWidget(this)),
      okButton(new QPushButton(QStringLiteral("OK"), this)) {
  setWindowTitle(QString::fromUtf8(kCaption));
  setFixedSize(kDialogSize);
  setModal(true);

  auto* group = new QGroupBox(QString::fromUtf8(kGroupTitle), this);
  group->setGeometry(kGroupBox);
  // The group box is a sibling of the list and buttons, not their parent, so it is lowered to be
  // drawn behind them.
  group->lower();

  list->setObjectName(QStringLiteral("certificateList"));
  list->setGeometry(kList);
  list->setColumnCount(3);
  list->setHeaderLabels({QString::fromUtf8(kColumnHeaders[0]), QString::fromUtf8(kColumnHeaders[1]),
                         QString::fromUtf8(kColumnHeaders[2])});
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Sorting stays off because confirm uses a row's index as the index into context->certificates.
  list->setSortingEnabled(false);
  list->header()->setSectionsClickable(false);
  list->header()->setSectionsMovable(false);
  list->header()->setStretchLastSection(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setAllColumnsShowFocus(true);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The delegate is parented to the list, which owns it.
  list->setItemDelegate(new CutTextTipDelegate(list));
  // The selection stays as visible as with the focus when the list loses it.
  QPalette palette = list->palette();
  // The inactive highlight colours are copied from the active ones.
  palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
  palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   palette.color(QPalette::Active, QPalette::HighlightedText));
  list->setPalette(palette);

  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setGeometry(kOkButton);
  // As the default button, OK is triggered by Return.
  okButton->setDefault(true);
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  cancelButton->setGeometry(kCancelButton);
  // Focus cycles OK, Cancel, list.
  setTabOrder(okButton, cancelButton);
  setTabOrder(cancelButton, list);

  connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  markAcceptingKeys(this);  // the plugin's dialog takes keys at once; the host's delays them
}

void CertificateDialog::attachContext(const CryptoContext* attached) { context = attached; }

void CertificateDialog::showRequestingOrigin(const std::string& origin) {
  // The children are collected before the label exists, so only the widgets below it move down by
  // its height.
  const QList<QWidget*> below = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  QLabel* line = newRequestingOriginLabel(origin, this);
  line->move(kGroupBox.x(), kOriginLineTop);
  for (QWidget* child : below) child->move(child->x(), child->y() + line->height());
  setFixedSize(kDialogSize.width(), kDialogSize.height() + line->height());
  // OK and the list, and through delayAcceptance every button including Cancel, stay disabled
  // until the window arms. Then OK takes the focus.
  delayAcceptance(this, {okButton, list}, okButton);
}

// Must run before the dialog is shown: fillRows writes column 3 only when fitnessShown is set, and
// rows are filled at the first show.
void CertificateDialog::showSigningFitness() {
  fitnessShown = true;
  list->setColumnCount(4);
  list->headerItem()->setText(3, QString::fromUtf8(kRemarksColumnTitle));
}

int CertificateDialog::showModal() { return exec() == QDialog::Accepted ? IDOK : IDCANCEL; }

void CertificateDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Rows are filled only while the list is empty. With an empty store every show tries again, and
  // showEmptyStoreHint's guard stops a second hint.
  if (list->topLevelItemCount() == 0) {
    fitColumns(list->frameGeometry().width());
    fillRows();
    if (list->topLevelItemCount() == 0) showEmptyStoreHint();
  }
  // The second pass narrows the columns by the scroll bar when the filled rows overflow.
  fitColumns(visibleWidth());
  okButton->setFocus(Qt::ActiveWindowFocusReason);
}

// An empty store gets one line under the list saying how to fill it; what stands below the
// list moves down by that line.
void CertificateDialog::showEmptyStoreHint() {
  // The hint already exists after an earlier show, so nothing moves twice.
  if (findChild<QLabel*>(QStringLiteral("emptyStoreHint")) != nullptr) return;
  // geometry().bottom() is y + height − 1, so for the list at 41 with height 187 this gives 227 +
  // 6 = 233.
  const int top = list->geometry().bottom() + kHintGap;
  // Collected before the hint is created, so the hint itself is never shifted.
  const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  auto* hint = new QLabel(QString::fromUtf8(kEmptyStoreHint), this);
  hint->setObjectName(QStringLiteral("emptyStoreHint"));
  hint->setTextInteractionFlags(Qt::TextSelectableByMouse);
  hint->setWordWrap(true);  // a large font takes a second line rather than cut the command
  hint->setGeometry(list->x(), top, list->width(), hint->heightForWidth(list->width()));
  const int shift = hint->height() + kHintGap;
  for (QWidget* child : children) {
    // Group boxes grow rather than move, so the frame still encloses the list and the hint. With
    // top 233, the buttons at y 244 move down while the list at 41 stays.
    if (auto* group = qobject_cast<QGroupBox*>(child)) {
      group->resize(group->width(), group->height() + shift);
    } else if (child->y() >= top) {
      child->move(child->x(), child->y() + shift);
    }
  }
  hint->show();
  // The fixed size grows by the same shift, keeping the buttons inside the dialog.
  setFixedSize(width(), height() + shift);
}

void CertificateDialog::fillRows() {
  // Without a context the list stays empty, and showEvent then shows the empty-store hint.
  if (context == nullptr) return;
  for (const CertificateEntry& entry : context->certificates) {
    auto* row = new QTreeWidgetItem(list);
    row->setText(0, utf8(entry.subjectName));
    row->setText(1, utf8(entry.issuerName));
    row->setText(2, utf8(entry.serialText));
    if (!fitnessShown) continue;
    row->setText(3, utf8(certificateRemarks(entry.fitness)));
    // NoItemFlags makes the row neither enabled nor selectable, so confirm can never get it.
    if (!entry.fitness.maySign()) row->setFlags(Qt::NoItemFlags);  // greyed, never selected
  }
}

// The list's client width with the rows in: narrower by the scroll bar when they overflow.
int CertificateDialog::visibleWidth() const {
  const int frame = 2 * list->frameWidth();
  const int rows = list->topLevelItemCount();
  // Every row is assumed to be as tall as row 0. With 10 rows of 20 px, rowsHeight is 200.
  const int rowsHeight = rows == 0 ? 0 : rows * list->sizeHintForRow(0);
  const int clientHeight = list->height() - frame - list->header()->sizeHint().height();
  // The scroll bar's width is subtracted only when rowsHeight exceeds the client height below the
  // header.
  const int scrollBar = rowsHeight > clientHeight ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list) : 0;
  return list->width() - frame - scrollBar;
}

void CertificateDialog::fitColumns(int visibleWidth) {
  const int columns = list->columnCount();
  // Integer division leaves the remainder unused: 473 px over 3 columns gives 157 each, with 2 px
  // to spare.
  for (int column = 0; column < columns; ++column) list->setColumnWidth(column, visibleWidth / columns);
}

void CertificateDialog::confirm() {
  const QList<QTreeWidgetItem*> selected = list->selectedItems();
  // With no selection or no context, an error box shows and the dialog stays open.
  if (selected.isEmpty() || context == nullptr) {
    QMessageBox message(QMessageBox::Critical, QString::fromUtf8(kMessageCaption), QString::fromUtf8(kMessageText),
                        QMessageBox::Ok, this);
    message.exec();
    return;
  }
  const int row = list->indexOfTopLevelItem(selected.first());
  // .at throws if the row index has no entry in the certificates.
  chosen = context->certificates.at(static_cast<std::size_t>(row)).certificateText;
  accept();
}

int DialogCertificateChooser::showModal(const CryptoContext& context, std::string& chosenCertificateText) {
  const QtCallScope scope;
  // Without a ready Qt scope no dialog is made, and the caller gets kNotShown.
  if (!scope.ready()) return kNotShown;
  CertificateDialog dialog;
  dialog.attachContext(&context);
  // A non-empty origin turns on both the origin line with delayed keys and the fitness column.
  if (!requestingOrigin.empty()) {
    dialog.showRequestingOrigin(requestingOrigin);
    dialog.showSigningFitness();
  }
  const int result = dialog.showModal();
  // The output text is assigned only after OK; after a cancel it is left as it was.
  if (result == CertificateDialog::IDOK) chosenCertificateText = dialog.chosenCertificateText();
  return result;
}
