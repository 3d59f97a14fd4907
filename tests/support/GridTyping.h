#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "platform/grid/SpreadGrid.h"

// Types into a cell of a grid as a user does: F2 opens its editor, the text goes in over what
// it held (key by key, or as one commit of the input method when it holds full-width
// characters), Return ends the edit. Returns once the view has ended it, from its event loop:
// a refusal has been warned of by then.
inline void typeIntoCell(SpreadGrid* g, int col, int row, const QString& text) {
  g->setActiveCell(col, row);
  g->setFocus();
  QTest::keyClick(g->viewport(), Qt::Key_F2);
  QPointer<QLineEdit> editor;
  for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
    if (e->isVisible()) editor = e;
  QVERIFY(editor);
  editor->selectAll();
  if (text.toLatin1() == text.toUtf8()) {
    QTest::keyClicks(editor, text);
  } else {
    QInputMethodEvent ime;
    ime.setCommitString(text);
    QApplication::sendEvent(editor, &ime);
  }
  QTest::keyClick(editor, Qt::Key_Return);
  QTRY_VERIFY(!editor || !editor->isVisible());
}
