/*
 * Pairs a check box with a QDateEdit in one row. The check box alone decides whether there is a
 * value, while the date edit keeps its last date even when disabled; valueText turns the two into
 * the stored text form.
 */
#include "customers_deals/OptionalDateEdit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLocale>

#include "shell/DateInput.h"

OptionalDateEdit::OptionalDateEdit(const QString& format, QWidget* parent)
    : QWidget(parent), m_check(new QCheckBox(this)), m_date(new QDateEdit(this)),
      m_monthOnly(!format.contains(QStringLiteral("dd"))) {
  m_check->setObjectName(QStringLiteral("chkValue"));
  m_date->setObjectName(QStringLiteral("dateValue"));
  m_date->setDisplayFormat(format);
  // The pop-up calendar names months and weekdays in Japanese whatever the system's locale.
  m_date->setLocale(QLocale(QLocale::Japanese, QLocale::Japan));
  m_date->setCalendarPopup(true);
  m_date->setMinimumWidth(m_monthOnly ? 90 : 110);
  PNX_SetupDateBox(m_date);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  row->addWidget(m_check);
  row->addWidget(m_date, 1);
  setFocusProxy(m_date);
  setHasValue(true);
  // clicked fires only on user clicks, so setHasValue changes the box without emitting changed().
  connect(m_check, &QCheckBox::clicked, this, [this](bool on) {
    m_date->setEnabled(on);
    emit changed();
  });
  // setDate() from code is silent; what reaches here is the user's.
  connect(m_date, &QDateEdit::dateChanged, this, &OptionalDateEdit::changed);
}

bool OptionalDateEdit::hasValue() const { return m_check->isChecked(); }

void OptionalDateEdit::setHasValue(bool has) {
  m_check->setChecked(has);
  m_date->setEnabled(has);
}

QDate OptionalDateEdit::date() const { return m_date->date(); }

void OptionalDateEdit::setDate(const QDate& d) {
  const QSignalBlocker block(m_date);
  // A month picker always holds day 1 of the given month.
  m_date->setDate(m_monthOnly ? QDate(d.year(), d.month(), 1) : d);
}

QString OptionalDateEdit::valueText() const {
  // Without a tick the text is empty, whatever date the edit still holds.
  if (!hasValue()) return {};
  return m_date->date().toString(m_monthOnly ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
}
