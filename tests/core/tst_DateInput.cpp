/*
 * Tests the date, time and numeric-entry helpers behind the shell's input boxes. The pure string
 * conversions (eight-digit dates, six-digit months, four-digit times and the reverse) are driven
 * from data tables, where an empty result means the text was refused. PNX_IsNumInput decides, from
 * a key code and the box's current text, whether a numeric box accepts a character. The filter
 * installed on a QLineEdit is then fed real key clicks and input-method commits to show that
 * refused characters never reach the text. Select-all on focus follows, then PNX_TypedDate and
 * PNX_TypedMonth, which give a null QDate for anything outside the accepted forms and range.
 */
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "shell/DateInput.h"

class tst_DateInput : public QObject {
  Q_OBJECT
 private slots:
  void ymdToDate_data();
  void ymdToDate();
  void ymToYmd_data();
  void ymToYmd();
  void hmToTime_data();
  void hmToTime();
  void timeToHm_data();
  void timeToHm();
  void numInput_data();
  void numInput();
  void numInputFilterDropsRefusedKeys();
  void selectAllOnFocus();
  void typedDate_data();
  void typedDate();
};

void tst_DateInput::ymdToDate_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("leap day") << "20240229" << "2024/02/29";
  // 2023 has no February 29, so an invalid calendar date yields an empty string rather than a
  // rolled-over day.
  QTest::newRow("no leap day") << "20230229" << "";
  QTest::newRow("seven characters") << "2024021" << "";
  QTest::newRow("empty") << "" << "";
  // Eight characters, but slashes are not digits: the length alone does not qualify the input.
  QTest::newRow("not digits") << "2024/2/1" << "";
  QTest::newRow("month 13") << "20241301" << "";
}

void tst_DateInput::ymdToDate() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(PNX_YMDStringToDateString(in), out);
}

void tst_DateInput::ymToYmd_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<bool>("ymOnly");
  QTest::addColumn<QString>("out");
  QTest::newRow("month 13") << "202413" << false << "";
  // Without ymOnly the first day is appended, so 202404 becomes 2024/04/01; with it the result
  // stops at 2024/04.
  QTest::newRow("April") << "202404" << false << "2024/04/01";
  QTest::newRow("April, month only") << "202404" << true << "2024/04";
  QTest::newRow("five characters") << "20244" << false << "";
  // Month 0 is refused in month-only mode as well.
  QTest::newRow("month 0") << "202400" << true << "";
}

void tst_DateInput::ymToYmd() {
  QFETCH(QString, in);
  QFETCH(bool, ymOnly);
  QFETCH(QString, out);
  QCOMPARE(PNX_YMStringToYMDString(in, ymOnly), out);
}

void tst_DateInput::hmToTime_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<QString>("out");
  QTest::newRow("0905") << "0905" << "09:05";
  QTest::newRow("2359") << "2359" << "23:59";
  // Hours run 00 to 23 and minutes 00 to 59, so 2400 and 0960 fall just outside.
  QTest::newRow("2400") << "2400" << "";
  QTest::newRow("0960") << "0960" << "";
  // Exactly four characters are needed; a missing leading zero is not inferred.
  QTest::newRow("930") << "930" << "";
  QTest::newRow("blanks") << "    " << "";
}

void tst_DateInput::hmToTime() {
  QFETCH(QString, in);
  QFETCH(QString, out);
  QCOMPARE(PNX_HMStringToTimeString(in), out);
}

void tst_DateInput::timeToHm_data() {
  QTest::addColumn<QString>("in");
  QTest::addColumn<bool>("round10");
  QTest::addColumn<QString>("out");
  // Rounding truncates minutes down to the ten (37 to 30, 59 to 50) and never carries into the
  // next hour, so 23:59 gives 2350.
  QTest::newRow("9:37 rounded") << "9:37" << true << "0930";
  QTest::newRow("14:05 rounded") << "14:05" << true << "1400";
  QTest::newRow("9:5 rounded") << "9:5" << true << "0900";
  QTest::newRow("12:59 rounded") << "12:59" << true << "1250";
  // Without rounding, single-digit parts are zero-padded, so 9:5 gives 0905.
  QTest::newRow("9:5") << "9:5" << false << "0905";
  // Seconds, when given, are kept, giving six digits.
  QTest::newRow("with seconds") << "12:34:56" << false << "123456";
  QTest::newRow("00:00 rounded") << "00:00" << true << "0000";
  QTest::newRow("23:59 rounded") << "23:59" << true << "2350";
  QTest::newRow("25:00") << "25:00" << false << "";
  QTest::newRow("25:00 rounded") << "25:00" << true << "";
  QTest::newRow("9:60") << "9:60" << true << "";
  // A blank mask gives an empty result, not 0000.
  QTest::newRow("empty mask") << "  :  " << true << "";
  // Digits without a colon are refused; the input must be a time string.
  QTest::newRow("digits only") << "0930" << false << "";
  QTest::newRow("word") << "abc" << true << "";
  // A typed time reads as every typed number: full-width digits and colon are half-width.
  QTest::newRow("full-width rounded") << "０９:３７" << true << "0930";
  QTest::newRow("full-width colon") << "１４：０５" << false << "1405";
  QTest::newRow("mixed widths") << "1３:5０" << true << "1350";
  QTest::newRow("full-width 25:00") << "２５:００" << true << "";
  // Only full-width forms are folded to half-width; digits of other scripts are refused.
  QTest::newRow("arabic-indic digits") << "\u0660\u0669:\u0663\u0660" << true << "";
}

void tst_DateInput::timeToHm() {
  QFETCH(QString, in);
  QFETCH(bool, round10);
  QFETCH(QString, out);
  QCOMPARE(PNX_TimeStringToHMString(in, round10), out);
}

void tst_DateInput::numInput_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("accepted");
  // The text is the box's current content: a point is accepted only when none is there yet.
  QTest::newRow("second point") << int('.') << "12.5" << false;
  QTest::newRow("first point") << int('.') << "" << true;
  // No minus sign is accepted, even in an empty box.
  QTest::newRow("minus") << int('-') << "" << false;
  QTest::newRow("comma") << int(',') << "12" << false;
  // Backspace (8), delete (127) and a control code such as 3 pass, while space (32) and tilde
  // (126) do not.
  QTest::newRow("backspace") << 8 << "12.5" << true;
  QTest::newRow("digit 0") << int('0') << "12.5" << true;
  QTest::newRow("digit 9") << int('9') << "" << true;
  QTest::newRow("space") << 32 << "" << false;
  QTest::newRow("slash") << int('/') << "" << false;
  QTest::newRow("colon") << int(':') << "" << false;
  QTest::newRow("letter") << int('a') << "" << false;
  QTest::newRow("tilde") << 126 << "" << false;
  QTest::newRow("delete") << 127 << "" << true;
  // A hiragana code above ASCII is refused, as is a negative code.
  QTest::newRow("double-byte") << 0x3042 << "" << false;
  QTest::newRow("negative code") << -32000 << "" << false;
  QTest::newRow("control") << 3 << "" << true;
}

void tst_DateInput::numInput() {
  QFETCH(int, key);
  QFETCH(QString, text);
  QFETCH(bool, accepted);
  QCOMPARE(PNX_IsNumInput(key, text), accepted);
}

void tst_DateInput::numInputFilterDropsRefusedKeys() {
  QLineEdit txtKAKE;
  PNX_InstallNumInputFilter(&txtKAKE);
  txtKAKE.show();
  // Each key is filtered on its own: a, -, the second point and the comma are dropped, leaving
  // 12.53.
  QTest::keyClicks(&txtKAKE, "1a2.-5.,3");
  QCOMPARE(txtKAKE.text(), QString("12.53"));
  QTest::keyClick(&txtKAKE, Qt::Key_Backspace);
  QCOMPARE(txtKAKE.text(), QString("12.5"));
  QTest::keyClick(&txtKAKE, Qt::Key_Left);  // keys without text pass
  // The cursor now sits before the 5, so 7 lands there and gives 12.75, which shows that the arrow
  // key was not swallowed.
  QTest::keyClicks(&txtKAKE, "7");
  QCOMPARE(txtKAKE.text(), QString("12.75"));
  // Full-width digits from an input method read as their half-width forms; a full-width sign
  // is still a sign, and the commit that holds it is dropped whole.
  QInputMethodEvent ime;
  ime.setCommitString(QString::fromUtf8("\xEF\xBC\x91"));  // full-width 1
  QApplication::sendEvent(&txtKAKE, &ime);
  // The commit goes in at the cursor, after the 7, as a half-width 1.
  QCOMPARE(txtKAKE.text(), QString("12.715"));
  QInputMethodEvent signed_;
  signed_.setCommitString(QStringLiteral("－２"));
  QApplication::sendEvent(&txtKAKE, &signed_);
  // The whole commit is dropped, so its 2 does not get in either.
  QCOMPARE(txtKAKE.text(), QString("12.715"));
  // Full-width keys: a digit goes in half-width, a second point is still refused.
  QTest::keyClick(&txtKAKE, Qt::Key_End);
  for (const QString& key : {QStringLiteral("０"), QStringLiteral("．")}) {
    // The key code is Key_unknown, so only the event's text carries the character.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
    QApplication::sendEvent(&txtKAKE, &press);
  }
  // Only the 0 got in, as half-width; the full-width point was refused as a second point.
  QCOMPARE(txtKAKE.text(), QString("12.7150"));
}

void tst_DateInput::selectAllOnFocus() {
  QWidget w;
  auto* other = new QLineEdit(&w);
  auto* txt = new QLineEdit("山田商事", &w);
  // Moved so that the two line edits do not overlap.
  txt->move(0, 40);
  PNX_InstallSelectAllOnFocus(txt);
  w.show();
  // Focus changes take effect only once the window is shown.
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  other->setFocus();
  // The cursor is reset first, so any selection afterwards can only come from the focus handler.
  txt->setCursorPosition(0);
  txt->setFocus();
  // Polls, because the selection may be made after the focus event has been handled.
  QTRY_COMPARE(txt->selectedText(), QString("山田商事"));
  other->setText("abc");
  // PNX_TextSelectAll works alone, without the focus filter installed on other.
  PNX_TextSelectAll(other);
  QCOMPARE(other->selectedText(), QString("abc"));
}

void tst_DateInput::typedDate_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QDate>("date");
  QTest::addColumn<QDate>("month");
  QTest::newRow("eight digits") << "20250107" << QDate(2025, 1, 7) << QDate();
  QTest::newRow("slashes") << "2025/01/07" << QDate(2025, 1, 7) << QDate();
  // Leading zeros may be dropped, and hyphens, surrounding blanks and full-width digits and slash
  // are also taken; each gives 2025-01-07.
  QTest::newRow("short parts") << "2025/1/7" << QDate(2025, 1, 7) << QDate();
  QTest::newRow("hyphens") << "2025-01-07" << QDate(2025, 1, 7) << QDate();
  QTest::newRow("blanks around") << " 2025/1/7 " << QDate(2025, 1, 7) << QDate();
  QTest::newRow("full-width") << "２０２５／１／７" << QDate(2025, 1, 7) << QDate();
  QTest::newRow("no such day") << "20250229" << QDate() << QDate();
  QTest::newRow("month 13") << "2025/13/1" << QDate() << QDate();
  // A three-digit day is refused even though its value is 7.
  QTest::newRow("three-digit day") << "2025/1/007" << QDate() << QDate();
  // The year must have four digits.
  QTest::newRow("two-digit year") << "25/1/7" << QDate() << QDate();
  QTest::newRow("blank inside") << "2025/ 1/7" << QDate() << QDate();
  QTest::newRow("letters") << "2025/Jan/7" << QDate() << QDate();
  QTest::newRow("empty") << "" << QDate() << QDate();
  // Six digits, or a year with a month, form a month rather than a date: PNX_TypedDate gives null
  // and PNX_TypedMonth gives the first of that month.
  QTest::newRow("six digits") << "202501" << QDate() << QDate(2025, 1, 1);
  QTest::newRow("month slash") << "2025/01" << QDate() << QDate(2025, 1, 1);
  QTest::newRow("month short") << "2025/1" << QDate() << QDate(2025, 1, 1);
  QTest::newRow("month hyphen") << "2025-12" << QDate() << QDate(2025, 12, 1);
  QTest::newRow("month 0") << "2025/0" << QDate() << QDate();
  QTest::newRow("five digits") << "20251" << QDate() << QDate();
  // Dates run from 1900-01-01 to 9998-12-31 and months from 1900/01 to 9998/12; anything outside
  // gives a null QDate.
  QTest::newRow("first of the range") << "19000101" << QDate(1900, 1, 1) << QDate();
  QTest::newRow("last of the range") << "9998/12/31" << QDate(9998, 12, 31) << QDate();
  QTest::newRow("before the range") << "1899/12/31" << QDate() << QDate();
  QTest::newRow("year 1") << "00010101" << QDate() << QDate();
  QTest::newRow("after the range") << "99990101" << QDate() << QDate();
  QTest::newRow("first month of the range") << "190001" << QDate() << QDate(1900, 1, 1);
  QTest::newRow("last month of the range") << "9998/12" << QDate() << QDate(9998, 12, 1);
  QTest::newRow("month after the range") << "9999/01" << QDate() << QDate();
  QTest::newRow("month before the range") << "189912" << QDate() << QDate();
  // Arabic-Indic digits are refused, unlike full-width ones.
  QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("\u0662\u0660\u0662\u0665/1") << QDate() << QDate();
}

// What a date box takes: whole dates and months in the usual forms, of the range of dates,
// nothing else.
void tst_DateInput::typedDate() {
  QFETCH(QString, text);
  QFETCH(QDate, date);
  QFETCH(QDate, month);
  QCOMPARE(PNX_TypedDate(text), date);
  QCOMPARE(PNX_TypedMonth(text), month);
}

// QTEST_MAIN creates a QApplication, which the widget tests need.
QTEST_MAIN(tst_DateInput)
#include "tst_DateInput.moc"
