// The lines naming the page that asks, in the windows the browser extension's host shows:
// "Żądanie strony:" and, on a line of its own, the page's origin as elideOrigin shows it in
// kRequestingOriginWidth pixels.
#pragma once

#include <string>

class QLabel;
class QWidget;

inline constexpr int kRequestingOriginWidth = 512;

// A label of that width and of the height its lines take.
QLabel* newRequestingOriginLabel(const std::string& origin, QWidget* parent);
