#include "ui/requesting_origin.h"

#include <QLabel>

QLabel* newRequestingOriginLabel(const std::string& origin, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8("Żądanie strony: %1").arg(QString::fromUtf8(origin.c_str())), parent);
  label->setObjectName(QStringLiteral("requestingOrigin"));
  label->setTextFormat(Qt::PlainText);
  return label;
}
