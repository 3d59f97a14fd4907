#pragma once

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
