// The one window of the plugin: a modal dialog in which the user picks a certificate from
// the process's certificate list, with the Polish texts and the behaviour users know.
#pragma once

#include <QDialog>
#include <string>

#include "certs/certificate_chooser.h"

class CryptoContext;
class QPushButton;
class QTreeWidget;

class CertificateDialog : public QDialog {
 public:
  static constexpr int IDOK = 1;
  static constexpr int IDCANCEL = 2;

  CertificateDialog();

  void attachContext(const CryptoContext* context);

  // Lines above the list naming the page that asks, for a page outside the browser's own
  // plugin (the browser extension's host); the dialog grows by those lines, and OK and the
  // list take keys only a moment after the dialog is shown.
  void showRequestingOrigin(const std::string& origin);

  // A fourth column for the host's list: a qualified certificate is marked there, and one that
  // cannot sign now says why, greyed, and cannot be chosen.
  void showSigningFitness();

  // IDOK after OK with a selected row, IDCANCEL after Cancel, Esc or the close box.
  int showModal();

  // After IDOK: the chosen entry's certificate text.
  const std::string& chosenCertificateText() const { return chosen; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void fillRows();
  void showEmptyStoreHint();
  void fitColumns(int visibleWidth);
  int visibleWidth() const;
  void confirm();

  const CryptoContext* context = nullptr;
  bool fitnessShown = false;
  QTreeWidget* list;
  QPushButton* okButton;
  std::string chosen;
};

// Shows the dialog for the certificate choice, within a Qt call scope.
class DialogCertificateChooser : public CertificateChooser {
 public:
  int showModal(const CryptoContext& context, std::string& chosenCertificateText) override;

  std::string requestingOrigin;  // shown when not empty
};
