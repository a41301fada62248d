/*
 * Builds the fixed-width label naming the requesting page. elideOrigin measures with the label's
 * own font, so its lines match what is drawn.
 */
#include "ui/requesting_origin.h"

#include <QFontMetrics>
#include <QLabel>

#include "ui/origin_elision.h"

namespace {

constexpr int kVerticalMargin = 4;

}  // namespace

QLabel* newRequestingOriginLabel(const std::string& origin, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QStringLiteral("requestingOrigin"));
  label->setTextFormat(Qt::PlainText);
  const QFontMetrics metrics(label->font());
  const std::string shown = elideOrigin(origin, [&metrics](std::string_view text) {
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))) <= kRequestingOriginWidth;
  });
  const QString text = QString::fromUtf8("Żądanie strony:\n") + QString::fromUtf8(shown.c_str());
  label->setText(text);
  // The height counts lines as newlines plus one. Three lines take 3 line spacings plus 8 pixels
  // of margin.
  const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
  label->setFixedSize(kRequestingOriginWidth, lines * metrics.lineSpacing() + 2 * kVerticalMargin);
  return label;
}
