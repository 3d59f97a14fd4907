#pragma once

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/grid/SpreadGrid.h"

// Types a text into the focused editor as a user does: key by key, or, when it holds
// full-width characters, as one commit of the input method, which is how those arrive.
inline void typeAsUser(QWidget* editor, const QString& text) {
  if (text.toLatin1() == text.toUtf8()) {
    QTest::keyClicks(editor, text);
    return;
  }
  QInputMethodEvent ime;
  ime.setCommitString(text);
  QApplication::sendEvent(editor, &ime);
}

// Types into a cell of a grid as a user does: F2 opens its editor, the text goes in over what
// it held, Return ends the edit. Returns once the view has ended it, from its event loop: a
// refusal has been warned of by then.
inline void typeIntoCell(SpreadGrid* g, int col, int row, const QString& text) {
  g->setActiveCell(col, row);
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_F2);
  QPointer<QLineEdit> editor;
  for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  QVERIFY(editor);
  editor->selectAll();
  typeAsUser(editor, text);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!editor || !editor->isVisible());
}

// Chooses the entry at a position of a drop-down cell's list as a user does: F2 opens the list,
// the entry is picked, Return ends the edit.
inline void chooseInCell(SpreadGrid* g, int col, int row, int entry) {
  g->setActiveCell(col, row);
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_F2);
  QPointer<QComboBox> editor;
  for (QComboBox* c : g->viewport()->findChildren<QComboBox*>())
    if (c->isVisible()) editor = c;
  QVERIFY(editor);
  QVERIFY(entry < editor->count());
  editor->setCurrentIndex(entry);
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!editor || !editor->isVisible());
}

// A click of the right mouse button on row `row` of a shown grid: on the cell of column `col`,
// or on the row's number for column 0.
inline void rightClickRow(SpreadGrid* g, int col, int row) {
  if (col == 0) {
    QHeaderView* numbers = g->verticalHeader();
    const QPoint at(numbers->width() / 2, numbers->sectionViewportPosition(row - 1) + numbers->sectionSize(row - 1) / 2);
    QTest::mouseClick(numbers->viewport(), Qt::RightButton, {}, at);
    return;
  }
  QTest::mouseClick(g->viewport(), Qt::RightButton, {}, g->visualRect(g->model()->index(row - 1, col - 1)).center());
}
