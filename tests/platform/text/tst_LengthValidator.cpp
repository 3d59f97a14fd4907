#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "platform/text/Cp932.h"
#include "platform/text/LengthValidator.h"

// One-line boxes as the user fills them: typed keys and pastes into a real line edit.
class tst_LengthValidator : public QObject {
  Q_OBJECT
 private slots:
  void pasteFitsTheBox_data();
  void pasteFitsTheBox();
  void typingStopsAtTheLimit();
  void refusalNamesTheCharacter_data();
  void refusalNamesTheCharacter();
  void limitsCountCodePoints();
  void refusalShowsTheCharacter_data();
  void refusalShowsTheCharacter();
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
  // Code page 932 holds no character outside the basic plane: such a paste is refused whole.
  QTest::newRow("outside the basic plane, refused") << 2 << chars << "" << 0 << "😀😀😀" << "" << 0;
  QTest::newRow("a refused paste leaves the box") << 10 << chars << "ab" << 2 << "x𠮷y" << "ab" << 2;
  QTest::newRow("half of a pair, dropped") << 10 << chars << "A" << 1 << QString(QChar(0xD83D)) << "A" << 1;
  QTest::newRow("NUL, TAB and DEL dropped") << 0 << chars << "" << 0 << QString::fromUtf8("a\0b\tc\x7F", 6) << "abc" << 3;
  QTest::newRow("C1 control dropped, caret follows") << 0 << chars << "xy" << 1 << QString::fromUtf16(u"1\u00852") << "x12y" << 3;
  QTest::newRow("code page 932's own extras taken") << 0 << chars << "" << 0 << "①髙﨑" << "①髙﨑" << 3;
  // What the files give back is what the box holds, so a value survives export and import.
  QTest::newRow("JIS forms as code page 932 gives them back")
      << 0 << chars << "" << 0 << "〜−‖—¢£¬" << "～－∥―￠￡￢" << 7;
  QTest::newRow("a folded paste cut, caret after it") << 4 << chars << "ab" << 1 << "〜−" << "a～－b" << 3;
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

// A character code page 932 cannot write is refused where it is typed: the box stays, it says
// it refused (inputRejected) and keeps the character for the warning that names it.
void tst_LengthValidator::refusalNamesTheCharacter_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("character");
  QTest::newRow("emoji") << "A😀" << "😀";
  QTest::newRow("outside the basic plane") << "𠮷野家" << "𠮷";
  QTest::newRow("a Korean letter") << "가" << "가";
  QTest::newRow("a taken text") << "髙橋①" << "";
  QTest::newRow("the user-defined area") << QString(QChar(0xE000)) << "";
}

void tst_LengthValidator::refusalNamesTheCharacter() {
  QFETCH(QString, typed);
  QFETCH(QString, character);
  QLineEdit box;
  auto* v = new LengthValidator(2, Unit::Characters, &box);
  box.setValidator(v);
  box.setText(QStringLiteral("前"));
  box.setCursorPosition(1);
  QSignalSpy rejected(&box, &QLineEdit::inputRejected);
  QGuiApplication::clipboard()->setText(typed);
  box.paste();
  QCOMPARE(rejected.size(), character.isEmpty() ? 0 : 1);
  QCOMPARE(v->refusedCharacter(), character);
  // Never half a character, never a "?" in its place.
  QCOMPARE(box.text(), character.isEmpty() ? QStringLiteral("前") + LengthValidator::left(typed, 1, Unit::Characters)
                                           : QStringLiteral("前"));
  QCOMPARE(LengthValidator::refusalText(QStringLiteral("単位"), QStringLiteral("😀")),
           QStringLiteral("単位には、Shift_JISで書けない文字「😀」は使用できません。"));
}

// A character that would show as nothing between the brackets (a combining mark, a format
// character, a blank) is named by its code; one that shows stands as it is. A password box's
// refusal names no character at all.
void tst_LengthValidator::refusalShowsTheCharacter_data() {
  QTest::addColumn<QString>("character");
  QTest::addColumn<bool>("hidden");
  QTest::addColumn<QString>("message");
  const QString start = QStringLiteral("氏名には、Shift_JISで書けない文字");
  QTest::newRow("emoji") << QStringLiteral("😀") << false << start + QStringLiteral("「😀」は使用できません。");
  QTest::newRow("outside the plane") << QStringLiteral("𠮷") << false << start + QStringLiteral("「𠮷」は使用できません。");
  QTest::newRow("latin") << QStringLiteral("ê") << false << start + QStringLiteral("「ê」は使用できません。");
  QTest::newRow("combining diaeresis") << QStringLiteral("\u0308") << false << start + QStringLiteral("「U+0308」は使用できません。");
  QTest::newRow("variation selector") << QStringLiteral("\uFE0F") << false << start + QStringLiteral("「U+FE0F」は使用できません。");
  QTest::newRow("zero width joiner") << QStringLiteral("\u200D") << false << start + QStringLiteral("「U+200D」は使用できません。");
  QTest::newRow("em space") << QStringLiteral("\u2003") << false << start + QStringLiteral("「U+2003」は使用できません。");
  QTest::newRow("line separator") << QStringLiteral("\u2028") << false << start + QStringLiteral("「U+2028」は使用できません。");
  QTest::newRow("mark outside the plane") << QString::fromUcs4(U"\U0001D167", 1) << false
                                          << start + QStringLiteral("「U+1D167」は使用できません。");
  QTest::newRow("password emoji") << QStringLiteral("😀") << true << start + QStringLiteral("は使用できません。");
  QTest::newRow("password mark") << QStringLiteral("\u0308") << true << start + QStringLiteral("は使用できません。");
}

void tst_LengthValidator::refusalShowsTheCharacter() {
  QFETCH(QString, character);
  QFETCH(bool, hidden);
  QFETCH(QString, message);
  // The character the check finds is the one the message is given.
  QCOMPARE(Cp932::firstUnencodable(QStringLiteral("a") + character), character);
  QCOMPARE(LengthValidator::refusalText(QStringLiteral("氏名"), character,
                                        hidden ? LengthValidator::Shown::Hidden : LengthValidator::Shown::Named),
           message);
}

// The limits count characters (code points), a character outside the basic plane once.
void tst_LengthValidator::limitsCountCodePoints() {
  const Unit chars = Unit::Characters;
  QCOMPARE(LengthValidator::length(QStringLiteral("A😀𠮷"), chars), 3);
  QCOMPARE(LengthValidator::left(QStringLiteral("😀😀😀"), 2, chars), QStringLiteral("😀😀"));
  QCOMPARE(LengthValidator::left(QStringLiteral("A😀"), 1, chars), QStringLiteral("A"));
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
