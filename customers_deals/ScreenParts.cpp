#include "customers_deals/ScreenParts.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/DateInput.h"

namespace screen_parts {

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QString& tip) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setAutoDefault(false);
  b->setMinimumWidth(80);
  if (!tip.isEmpty()) b->setToolTip(tip);
  return b;
}

QLabel* caption(QWidget* parent, const QString& text, const char* name) {
  auto* l = new QLabel(text, parent);
  if (name) l->setObjectName(QLatin1String(name));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return l;
}

QLabel* valueLabel(QWidget* parent, const char* name) {
  auto* l = new QLabel(parent);
  l->setObjectName(QLatin1String(name));
  l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, Qt::white);
  l->setPalette(p);
  l->setMargin(2);
  l->setMinimumHeight(26);
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, bool imeOn) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QLatin1String(name));
  t->setAttribute(Qt::WA_InputMethodEnabled, imeOn);
  PNX_InstallSelectAllOnFocus(t);
  return t;
}

QComboBox* comboBox(QWidget* parent, const char* name, int minWidth) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  if (minWidth > 0) c->setMinimumWidth(minWidth);
  return c;
}

QLineEdit* coverBox(QWidget* parent, const char* name) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QLatin1String(name));
  t->setReadOnly(true);
  t->hide();
  return t;
}

int selectedKey(const QComboBox* cmb) { return cmb->currentIndex() >= 1 ? cmb->currentData().toInt() : 0; }

}  // namespace screen_parts
