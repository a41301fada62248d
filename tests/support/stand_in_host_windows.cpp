/*
 * Answers the host's window requests from the test's scripts. beginSignature records the origin
 * and turns on confirmations until endSignature. Each choice or confirmation first "opens" a
 * window, which logs its page and runs whileOpen.
 */
#include "stand_in_host_windows.h"

bool StandInHostWindows::beginSignature(const std::string& origin, RequestedSignature) {
  this->origin = origin;
  confirming = true;
  return true;
}

void StandInHostWindows::closeWindows() {
  ++closed;
  closing = true;
}

bool StandInHostWindows::open(const std::string& what) {
  shown.push_back(what + " " + origin);
  // Reset for each window, so only a closeWindows called during this window's work makes it answer
  // Cancel.
  closing = false;
  const std::function<void()> work = whileOpen;  // the work may set another for the next window
  if (work) work();
  return !closing;
}

int StandInHostWindows::showModal(const CryptoContext& context, std::string& chosenCertificateText) {
  if (!open("choice")) return kCancelled;
  const int choice = choices.empty() ? -1 : choices.front();
  if (!choices.empty()) choices.pop_front();
  if (choice < 0 || static_cast<std::size_t>(choice) >= context.certificates.size()) return kCancelled;
  chosenCertificateText = context.certificates[static_cast<std::size_t>(choice)].certificateText;
  return kChosen;
}

bool StandInHostWindows::allowsKeyUse(const std::string&) {
  // Outside a signature no confirmation is asked, and use is allowed.
  if (!confirming) return true;
  if (!open("confirm")) return false;
  const bool confirmed = !confirmations.empty() && confirmations.front();
  if (!confirmations.empty()) confirmations.pop_front();
  return confirmed;
}
