#pragma once

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "shell/DateBox.h"

// Clicks into the part of a date box that follows `before` (the text left of the click) and
// types `typed`, as a user moves a date by its digits.
inline void typeIntoDatePart(DateBox* box, const QString& before, const QString& typed) {
  auto* text = box->findChild<QLineEdit*>();
  QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->fontMetrics().horizontalAdvance(before) + 3, text->height() / 2));
  QTRY_VERIFY(text->hasSelectedText());
  QTest::keyClicks(box, typed);
}

// A screen's step buttons (next and previous day, week or month) at the ends of the range of
// dates, as a table: the box's date, the button, the box's date afterwards.
inline void rangeStepColumns() {
  QTest::addColumn<QDate>("date");
  QTest::addColumn<bool>("forward");
  QTest::addColumn<QDate>("after");
}

// Sets the row's date, presses the row's button and compares the date afterwards; both
// buttons are usable again.
inline void rangeStep(DateBox* box, QAbstractButton* next, QAbstractButton* back) {
  QFETCH(QDate, date);
  QFETCH(bool, forward);
  QFETCH(QDate, after);
  box->setDate(date);
  QTest::mouseClick(forward ? next : back, Qt::LeftButton);
  QCOMPARE(box->date(), after);
  QVERIFY(next->isEnabled() && back->isEnabled());
}
