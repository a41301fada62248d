// The user's choice of a certificate from the list, in a modal window of the user
// interface's making.
#pragma once

#include <string>

class CryptoContext;

class CertificateChooser {
 public:
  static constexpr int kChosen = 1;     // OK with a row selected
  static constexpr int kCancelled = 2;  // Cancel, Esc or the close box
  static constexpr int kNotShown = -1;  // the window could not be shown

  // Shows the context's certificate list and returns when the user has ended the choice;
  // after kChosen, chosenCertificateText is the chosen entry's certificateText.
  virtual int showModal(const CryptoContext& context, std::string& chosenCertificateText) = 0;

 protected:
  ~CertificateChooser() = default;
};

// Rebuilds the list, lets the user choose, and hands back a copy of the chosen PEM text.
// Result 0; 7 when no memory (for the list or the copy); 12 when the store cannot be opened
// (no window is shown then); 8 when the choice ended any other way or nobody can be asked.
int chooseCertificate(CryptoContext& context, std::string& certificateText);
