#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "DateTyping.h"
#include "HeapInUse.h"
#include "TestProgram.h"
#include "platform/grid/CellDateEdit.h"
#include "shell/DateBox.h"

// A window with the box and a second field the focus leaves to, as on a screen.
struct Host {
  explicit Host(DateBox::Unit unit, const QDate& start) {
    auto* layout = new QVBoxLayout(&window);
    box = new DateBox(unit, &window);
    other = new QLineEdit(&window);
    layout->addWidget(box);
    layout->addWidget(other);
    box->setDate(start);
    window.show();
    window.activateWindow();
    // Focus moved before the window is active arrives as the window's, not as a Tab.
    active = QTest::qWaitForWindowActive(&window);
  }
  // Tab into the box: its whole text is selected.
  void tabIn() {
    QVERIFY(active);
    other->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->lineEdit()->hasFocus());
    QCOMPARE(box->lineEdit()->selectedText(), box->lineEdit()->text());
  }
  // Tab in, type, Tab out.
  void typeWhole(const QString& typed) {
    tabIn();
    QTest::keyClicks(box, typed);
    QTest::keyClick(box, Qt::Key_Tab);
    QTRY_VERIFY(!box->lineEdit()->hasFocus());
  }
  QWidget window;
  bool active = false;
  DateBox* box;
  QLineEdit* other;
};

class tst_DateBox : public QObject {
  Q_OBJECT
 private slots:
  void typedWhole_data();
  void typedWhole();
  void pastedAsTheCellsTakeIt_data();
  void pastedAsTheCellsTakeIt();
  void typedOverAPart_data();
  void typedOverAPart();
  void enterTakesTheTextAtOnce();
  void upAndDownStepThePart();
  void stepsKeepToTheRange_data();
  void stepsKeepToTheRange();
  void calendarPicksADate();
  void optionalBoxHoldsNoValue();
  void codeChangesAreNotTheUsers();
  void boxesOfEveryScreenLeaveNothing();
  void picture();
};

void tst_DateBox::typedWhole_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("date");     // the box's value afterwards
  QTest::addColumn<bool>("refused");   // the box refused the text and shows its value again
  const QDate start(2026, 12, 14);
  const int day = DateBox::Day, month = DateBox::Month;
  QTest::newRow("digits") << day << start << "20250107" << QDate(2025, 1, 7) << false;
  QTest::newRow("slashes") << day << start << "2025/01/07" << QDate(2025, 1, 7) << false;
  QTest::newRow("short parts") << day << start << "2025/1/7" << QDate(2025, 1, 7) << false;
  QTest::newRow("hyphens") << day << start << "2025-1-7" << QDate(2025, 1, 7) << false;
  QTest::newRow("leap day") << day << start << "2024/2/29" << QDate(2024, 2, 29) << false;
  QTest::newRow("no such day") << day << start << "2025/02/29" << start << true;
  QTest::newRow("month 13") << day << start << "2025/13/01" << start << true;
  QTest::newRow("seven digits") << day << start << "2025017" << start << true;
  QTest::newRow("a month only") << day << start << "2025/01" << start << true;
  QTest::newRow("missing day") << day << start << "2025/1/" << start << true;
  QTest::newRow("two-digit year") << day << start << "25/1/7" << start << true;
  QTest::newRow("before 1900") << day << start << "1899/12/31" << start << true;
  QTest::newRow("year 1") << day << start << "0001/01/01" << start << true;
  QTest::newRow("first day") << day << start << "1900/01/01" << QDate(1900, 1, 1) << false;
  QTest::newRow("last day") << day << start << "9998/12/31" << QDate(9998, 12, 31) << false;
  QTest::newRow("after 9998") << day << start << "9999/12/27" << start << true;
  QTest::newRow("letters are not typed") << day << start << "abc" << start << false;
  QTest::newRow("month digits") << month << start << "202501" << QDate(2025, 1, 14) << false;
  QTest::newRow("month slash") << month << start << "2025/01" << QDate(2025, 1, 14) << false;
  QTest::newRow("month short") << month << start << "2025/1" << QDate(2025, 1, 14) << false;
  QTest::newRow("month keeps the day") << month << QDate(2026, 12, 31) << "2025/2" << QDate(2025, 2, 28) << false;
  QTest::newRow("month 13 of a month box") << month << start << "2025/13" << start << true;
  QTest::newRow("a date in a month box") << month << start << "20250107" << start << true;
  QTest::newRow("five digits") << month << start << "20251" << start << true;
  QTest::newRow("last month") << month << start << "9998/12" << QDate(9998, 12, 14) << false;
  QTest::newRow("month after 9998") << month << start << "9999/01" << start << true;
  QTest::newRow("month before 1900") << month << start << "1899/12" << start << true;
}

// Every date box takes the whole date in each of the usual forms; a text that is no date, or
// a date outside the range, is not taken and never becomes another date: the box shows its
// value again, and that value is then what the screen finds, with nothing left refused.
void tst_DateBox::typedWhole() {
  QFETCH(int, unit);
  QFETCH(QDate, start);
  QFETCH(QString, typed);
  QFETCH(QDate, date);
  QFETCH(bool, refused);
  Host h(DateBox::Unit(unit), start);
  QSignalSpy refusals(h.box, &DateBox::refused);
  QSignalSpy pasteRefusals(h.box, &DateBox::pasteRefused);
  h.typeWhole(typed);
  QCOMPARE(h.box->date(), date);
  QCOMPARE(refusals.count(), refused ? 1 : 0);
  QCOMPARE(pasteRefusals.count(), 0);  // a key the box cannot take changes nothing
  QVERIFY(!h.box->inputRefused());
  QCOMPARE(h.box->text(), h.box->displayText(date));
}

void tst_DateBox::pastedAsTheCellsTakeIt_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QDate>("date");  // the box's date afterwards
  const int day = DateBox::Day, month = DateBox::Month;
  const QDate start(2026, 12, 14);
  QTest::newRow("full-width, full-width blanks around") << day << "　２０２７／０１／０７　" << QDate(2027, 1, 7);
  QTest::newRow("blanks around") << day << " 2027/01/09 " << QDate(2027, 1, 9);
  QTest::newRow("tabs around, hyphens") << day << "\t2027-01-10\t" << QDate(2027, 1, 10);
  QTest::newRow("digits alone, blanks around") << day << "  20270111  " << QDate(2027, 1, 11);
  QTest::newRow("full-width hyphens and digits") << day << "２０２７－１－１２" << QDate(2027, 1, 12);
  QTest::newRow("a month, full-width, blanks around") << month << "　２０２７／０２　" << QDate(2027, 2, 14);
  QTest::newRow("a month, blanks around") << month << " 2027/3 " << QDate(2027, 3, 14);
  // Blanks inside, or words around: no date, neither in a cell; the box keeps its date and
  // says it refused the paste.
  QTest::newRow("blanks inside") << day << "2027 / 01 / 07" << start;
  QTest::newRow("a word after") << day << "2027/01/07まで" << start;
  QTest::newRow("a month, full-width, blanks inside") << month << "２０２７ / ０４" << start;
  QTest::newRow("a month in words") << month << "２０２７年４月" << start;
}

// A date pasted into a box is read as the date cells of the lists read it: full-width forms
// and blanks around, as a date copied from a mail or a sheet carries them, are taken; what a
// cell refuses the box refuses too, whole and never without a word (pasteRefused).
void tst_DateBox::pastedAsTheCellsTakeIt() {
  QFETCH(int, unit);
  QFETCH(QString, pasted);
  QFETCH(QDate, date);
  const QDate start(2026, 12, 14);
  Host h(DateBox::Unit(unit), start);
  QSignalSpy pasteRefusals(h.box, &DateBox::pasteRefused);
  QGuiApplication::clipboard()->setText(pasted);
  h.tabIn();
  QTest::keySequence(h.box, QKeySequence::Paste);
  QCOMPARE(pasteRefusals.count(), date == start ? 1 : 0);
  QTest::keyClick(h.box, Qt::Key_Tab);
  QTRY_VERIFY(!h.box->lineEdit()->hasFocus());
  QCOMPARE(h.box->date(), date);
  QCOMPARE(h.box->text(), h.box->displayText(date));

  // The same paste in a date cell's editor.
  CellFormat format;
  format.type = CellType::Date;
  format.dateFormat = unit == DateBox::Day ? QStringLiteral("yyyy/MM/dd") : QStringLiteral("yyyy/MM");
  CellDateEdit cell(format);
  QSignalSpy cellRefusals(&cell, &DateTextEdit::pasteRefused);
  cell.paste();
  QCOMPARE(cellRefusals.count(), date == start ? 1 : 0);
  const QVariant stored = format.parse(cell.text());
  QCOMPARE(stored.isValid(), date != start);
  if (date != start) QCOMPARE(stored.toString(), date.toString(unit == DateBox::Day ? "yyyyMMdd" : "yyyyMM"));
}

void tst_DateBox::typedOverAPart_data() {
  QTest::addColumn<int>("unit");
  QTest::addColumn<QString>("before");  // the text left of the click
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QDate>("date");
  const int day = DateBox::Day, month = DateBox::Month;
  QTest::newRow("year") << day << "20" << "2025" << QDate(2025, 12, 14);
  QTest::newRow("month") << day << "2026/1" << "06" << QDate(2026, 6, 14);
  QTest::newRow("one digit of the month") << day << "2026/1" << "3" << QDate(2026, 3, 14);
  QTest::newRow("day") << day << "2026/12/1" << "06" << QDate(2026, 12, 6);
  QTest::newRow("whole date over the day") << day << "2026/12/1" << "2025/01/07" << QDate(2025, 1, 7);
  QTest::newRow("whole digits over the year") << day << "20" << "20250107" << QDate(2025, 1, 7);
  QTest::newRow("month box, year") << month << "20" << "2024" << QDate(2024, 12, 14);
  QTest::newRow("month box, month") << month << "2026/1" << "7" << QDate(2026, 7, 14);
  QTest::newRow("month box, whole month") << month << "2026/1" << "2025/1" << QDate(2025, 1, 14);
}

// A click selects the part under the mouse: digits replace that part, and typing on past it
// is a whole date typed afresh.
void tst_DateBox::typedOverAPart() {
  QFETCH(int, unit);
  QFETCH(QString, before);
  QFETCH(QString, typed);
  QFETCH(QDate, date);
  Host h(DateBox::Unit(unit), QDate(2026, 12, 14));
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  auto* text = h.box->lineEdit();
  QVERIFY(text->width() >= text->fontMetrics().horizontalAdvance(h.box->displayText(QDate(2026, 12, 14))));
  typeIntoDatePart(h.box, before, typed);
  QTest::keyClick(h.box, Qt::Key_Tab);
  QCOMPARE(h.box->date(), date);
  QVERIFY(!h.box->inputRefused());
}

// Enter takes the text, and a date read from the text is the box's value even before the
// editing ends (a command that does not take the focus finds it).
void tst_DateBox::enterTakesTheTextAtOnce() {
  Host h(DateBox::Day, QDate(2026, 12, 14));
  QSignalSpy changed(h.box, &DateBox::changed);
  h.tabIn();
  QTest::keyClicks(h.box, "2025/1/7");
  QCOMPARE(h.box->date(), QDate(2025, 1, 7));
  QCOMPARE(h.box->text(), QStringLiteral("2025/1/7"));
  QTest::keyClick(h.box, Qt::Key_Return);
  QCOMPARE(h.box->text(), QStringLiteral("2025/01/07"));
  QVERIFY(changed.count() >= 1);
  // While a text that is no date is shown, the box says so to a check that runs meanwhile.
  QSignalSpy refusals(h.box, &DateBox::refused);
  h.box->lineEdit()->selectAll();
  QTest::keyClicks(h.box, "2025/19");
  QVERIFY(h.box->inputRefused());
  // Enter on it shows the value again, which is then what the box holds.
  QTest::keyClick(h.box, Qt::Key_Return);
  QCOMPARE(h.box->date(), QDate(2025, 1, 7));
  QCOMPARE(h.box->text(), QStringLiteral("2025/01/07"));
  QCOMPARE(refusals.count(), 1);
  QVERIFY(!h.box->inputRefused());
  h.box->lineEdit()->selectAll();
  QTest::keyClicks(h.box, "20250108");
  QVERIFY(!h.box->inputRefused());
}

void tst_DateBox::upAndDownStepThePart() {
  Host h(DateBox::Day, QDate(2026, 12, 31));
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  typeIntoDatePart(h.box, "2026/1", "");
  QTest::keyClick(h.box, Qt::Key_Up);
  QCOMPARE(h.box->date(), QDate(2027, 1, 31));
  QTest::keyClick(h.box, Qt::Key_Up);
  QCOMPARE(h.box->date(), QDate(2027, 2, 28));
  QCOMPARE(h.box->lineEdit()->selectedText(), QStringLiteral("02"));
  typeIntoDatePart(h.box, "2027/02/2", "");
  QTest::keyClick(h.box, Qt::Key_Down);
  QCOMPARE(h.box->date(), QDate(2027, 2, 27));
  typeIntoDatePart(h.box, "2", "");
  QTest::keyClick(h.box, Qt::Key_Down);
  QCOMPARE(h.box->date(), QDate(2026, 2, 27));
}

void tst_DateBox::stepsKeepToTheRange_data() {
  QTest::addColumn<QDate>("start");
  QTest::addColumn<QString>("before");  // the text left of the click: the part stepped
  QTest::addColumn<int>("key");
  QTest::addColumn<QDate>("date");
  QTest::newRow("year up from 9998") << QDate(9998, 3, 1) << "2" << int(Qt::Key_Up) << QDate(9998, 3, 1);
  QTest::newRow("month up from 9998/12") << QDate(9998, 12, 1) << "9998/1" << int(Qt::Key_Up) << QDate(9998, 12, 1);
  QTest::newRow("day up from the last") << QDate(9998, 12, 31) << "9998/12/3" << int(Qt::Key_Up) << QDate(9998, 12, 31);
  QTest::newRow("day down from the first") << QDate(1900, 1, 1) << "1900/01/0" << int(Qt::Key_Down)
                                           << QDate(1900, 1, 1);
  QTest::newRow("day up within") << QDate(9998, 12, 30) << "9998/12/3" << int(Qt::Key_Up) << QDate(9998, 12, 31);
}

// Up and Down never step past the range of dates: the box keeps its date, as for a date typed.
void tst_DateBox::stepsKeepToTheRange() {
  QFETCH(QDate, start);
  QFETCH(QString, before);
  QFETCH(int, key);
  QFETCH(QDate, date);
  Host h(DateBox::Day, start);
  QVERIFY(QTest::qWaitForWindowExposed(&h.window));
  QSignalSpy refusals(h.box, &DateBox::refused);
  typeIntoDatePart(h.box, before, "");
  QTest::keyClick(h.box, Qt::Key(key));
  QCOMPARE(h.box->date(), date);
  QCOMPARE(refusals.count(), date == start ? 1 : 0);
  QCOMPARE(h.box->text(), h.box->displayText(date));
  h.box->showCalendar();
  QTRY_VERIFY(h.box->calendarPopup() && h.box->calendarPopup()->isVisible());
  QCOMPARE(h.box->calendarWidget()->maximumDate(), QDate(9998, 12, 31));
  QCOMPARE(h.box->calendarWidget()->minimumDate(), QDate(1900, 1, 1));
  h.box->calendarPopup()->hide();
}

void tst_DateBox::calendarPicksADate() {
  Host h(DateBox::Day, QDate(2026, 12, 14));
  QSignalSpy changed(h.box, &DateBox::changed);
  h.box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(h.box, Qt::Key_Down, Qt::AltModifier);
  QTRY_VERIFY(h.box->calendarPopup() && h.box->calendarPopup()->isVisible());
  auto* calendar = h.box->calendarPopup()->findChild<QCalendarWidget*>();
  QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 14));
  QCOMPARE(calendar->locale().language(), QLocale::Japanese);
  emit calendar->clicked(QDate(2026, 12, 25));
  QTRY_VERIFY(!h.box->calendarPopup()->isVisible());
  QCOMPARE(h.box->date(), QDate(2026, 12, 25));
  QCOMPARE(h.box->text(), QStringLiteral("2026/12/25"));
  QCOMPARE(changed.count(), 1);
}

// Every screen opened makes its date boxes anew, and a user drops their calendars down: what
// the painted pictures leave in Qt's caches must not pile up screen after screen.
void tst_DateBox::boxesOfEveryScreenLeaveNothing() {
  QWidget screen;
  screen.resize(320, 240);
  screen.show();
  QVERIFY(QTest::qWaitForWindowExposed(&screen));
  const auto openAndClose = [&screen] {
    auto* box = new DateBox(DateBox::Day, &screen);
    box->setDate(QDate(2026, 12, 14));
    box->show();
    screen.repaint();
    box->showCalendar();
    QWidget* popup = box->calendarPopup();
    if (!popup || !QTest::qWaitForWindowExposed(popup)) return false;
    popup->repaint();
    popup->hide();
    delete box;
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
  };
  constexpr int kTimes = 20;
  const std::optional<qint64> grown = heapLeftBy(openAndClose, kTimes);
  QVERIFY(grown);
  // Fresh icons cost about 6 KB a box (its drop-down triangle and the calendar's month arrows).
  // The style still keeps about 0.7 KB a calendar: the panel of its month arrows, keyed by the
  // calendar's own palette, in Qt's pixmap cache, whose size Qt bounds.
  QVERIFY2(*grown < kTimes * 2048, qPrintable(QStringLiteral("the heap grew by %1 bytes in %2 boxes").arg(*grown).arg(kTimes)));
}

void tst_DateBox::optionalBoxHoldsNoValue() {
  Host h(DateBox::Month, QDate(2026, 12, 14));
  h.box->setOptional(true);
  h.box->setHasValue(false);
  QVERIFY(!h.box->hasValue());
  QCOMPARE(h.box->valueText(), QString());
  QVERIFY(!h.box->lineEdit()->isEnabled());
  QSignalSpy changed(h.box, &DateBox::changed);
  h.box->checkBox()->click();
  QCOMPARE(changed.count(), 1);
  QVERIFY(h.box->hasValue() && h.box->lineEdit()->isEnabled());
  QCOMPARE(h.box->valueText(), QStringLiteral("202612"));
  h.typeWhole("2025/3");
  QCOMPARE(h.box->valueText(), QStringLiteral("202503"));
}

// A value set by the program is a change of the date but not one of the user's.
void tst_DateBox::codeChangesAreNotTheUsers() {
  DateBox box(DateBox::Day);
  box.setDate(QDate(2026, 12, 14));
  QSignalSpy dateChanged(&box, &DateBox::dateChanged);
  QSignalSpy changed(&box, &DateBox::changed);
  box.setDate(QDate(2026, 12, 15));
  box.setDate(QDate(2026, 12, 15));
  box.setDate(QDate());  // a box always holds a date
  QCOMPARE(dateChanged.count(), 1);
  QCOMPARE(changed.count(), 0);
  QCOMPARE(box.date(), QDate(2026, 12, 15));
  QCOMPARE(box.valueText(), QStringLiteral("20261215"));
}

void tst_DateBox::picture() {
  QWidget w;
  auto* layout = new QVBoxLayout(&w);
  auto* day = new DateBox(DateBox::Day, &w);
  auto* month = new DateBox(DateBox::Month, &w);
  auto* optional = new DateBox(DateBox::Day, &w);
  auto* cleared = new DateBox(DateBox::Month, &w);
  for (DateBox* b : {day, month, optional, cleared}) {
    b->setDate(QDate(2026, 12, 14));
    layout->addWidget(b);
  }
  optional->setOptional(true);
  optional->setHasValue(true);
  cleared->setOptional(true);
  cleared->setHasValue(false);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QVERIFY(w.grab().save(testOutputPath(QStringLiteral("DateBox.png"))));
  day->showCalendar();
  QTRY_VERIFY(day->calendarPopup() && day->calendarPopup()->isVisible());
  QVERIFY(day->calendarPopup()->grab().save(testOutputPath(QStringLiteral("DateBox-calendar.png"))));
  day->calendarPopup()->hide();
}

QTEST_MAIN(tst_DateBox)
#include "tst_DateBox.moc"
