#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include "platform/text/LengthValidator.h"

// One-line boxes as the user fills them: typed keys and pastes into a real line edit.
class tst_LengthValidator : public QObject {
  Q_OBJECT
 private slots:
  void pasteFitsTheBox_data();
  void pasteFitsTheBox();
  void typingStopsAtTheLimit();
};

using Unit = LengthValidator::Unit;
Q_DECLARE_METATYPE(LengthValidator::Unit)

void tst_LengthValidator::pasteFitsTheBox_data() {
  QTest::addColumn<int>("limit");
  QTest::addColumn<Unit>("unit");
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("caret");  // -1: the whole text selected
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("after");
  QTest::addColumn<int>("caretAfter");
  const Unit chars = Unit::Characters;
  QTest::newRow("120 into an empty box of 100") << 100 << chars << "" << 0 << QString(120, u'案') << QString(100, u'案') << 100;
  QTest::newRow("into the middle") << 7 << chars << "abcdef" << 3 << "XYZ" << "abcXdef" << 4;
  QTest::newRow("over a selection") << 5 << chars << "abcdef" << -1 << "0123456789" << "01234" << 5;
  QTest::newRow("a full box takes nothing") << 6 << chars << "abcdef" << 2 << "XYZ" << "abcdef" << 2;
  QTest::newRow("line breaks are blanks") << 0 << chars << "" << 0 << "行1\r\n行2\n行3\r行4" << "行1 行2 行3 行4" << 11;
  QTest::newRow("line breaks, then cut") << 5 << chars << "" << 0 << "ab\r\ncdef" << "ab cd" << 5;
  QTest::newRow("a line break at the end") << 50 << chars << "顧客" << 2 << "株式会社\r\n" << "顧客株式会社 " << 7;
  QTest::newRow("CP932 bytes, never half a character") << 5 << Unit::Cp932Bytes << "" << 0 << "あいう" << "あい" << 2;
  QTest::newRow("outside the basic plane, whole") << 2 << chars << "" << 0 << "😀😀😀" << "😀😀" << 4;
}

void tst_LengthValidator::pasteFitsTheBox() {
  QFETCH(int, limit);
  QFETCH(Unit, unit);
  QFETCH(QString, before);
  QFETCH(int, caret);
  QFETCH(QString, pasted);
  QFETCH(QString, after);
  QFETCH(int, caretAfter);
  QLineEdit box;
  box.setValidator(new LengthValidator(limit, unit, &box));
  box.setText(before);
  if (caret < 0)
    box.selectAll();
  else
    box.setCursorPosition(caret);
  QGuiApplication::clipboard()->setText(pasted);
  box.paste();
  QCOMPARE(box.text(), after);
  QCOMPARE(box.cursorPosition(), caretAfter);
  // What the box holds is one line.
  QVERIFY(!box.text().contains(u'\n') && !box.text().contains(u'\r'));
}

// A key typed into a full box changes nothing, wherever the caret stands.
void tst_LengthValidator::typingStopsAtTheLimit() {
  QLineEdit box;
  box.setValidator(new LengthValidator(4, Unit::Characters, &box));
  box.show();
  QTest::keyClicks(&box, "abcdef");
  QCOMPARE(box.text(), "abcd");
  box.setCursorPosition(1);
  QTest::keyClicks(&box, "X");
  QCOMPARE(box.text(), "abcd");
  QCOMPARE(box.cursorPosition(), 1);
}

QTEST_MAIN(tst_LengthValidator)
#include "tst_LengthValidator.moc"
