// The line naming the page that asks, in the windows the browser extension's host shows.
#pragma once

#include <string>

class QLabel;
class QWidget;

QLabel* newRequestingOriginLabel(const std::string& origin, QWidget* parent);
