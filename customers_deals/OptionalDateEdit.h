#pragma once

#include <QDate>
#include <QWidget>

class QCheckBox;
class QDateEdit;

// A date or month picker that can hold no value, as a check box in front of the date: cleared,
// the picker holds no value (a search condition is left out, an editor writes Null) and its
// date is greyed. The check box and the date emit changed() when the user changes them.
class OptionalDateEdit : public QWidget {
  Q_OBJECT
 public:
  // format: "yyyy/MM/dd", or "yyyy/MM" for a month picker.
  OptionalDateEdit(const QString& format, QWidget* parent = nullptr);

  bool hasValue() const;
  void setHasValue(bool has);
  QDate date() const;
  void setDate(const QDate& d);
  // The value as 'yyyyMMdd' / 'yyyyMM' (the month picker's), empty when there is none.
  QString valueText() const;

  QCheckBox* checkBox() const { return m_check; }
  QDateEdit* dateEdit() const { return m_date; }

 signals:
  void changed();

 private:
  QCheckBox* m_check;
  QDateEdit* m_date;
  bool m_monthOnly;
};
