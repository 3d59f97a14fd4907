#include <QApplication>
#include <QGridLayout>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "calendar/DateLabel.h"
#include "calendar/LabelStrip.h"
#include "calendar/PanelLabel.h"
#include "calendar/WeekStyle.h"

// The captions and date labels of the calendars are cells of one painted strip. They must lie
// exactly over the day lists below them, look as the label widgets they replace, and take the
// mouse as those labels did.
class tst_LabelStrip : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void cellsLieOverTheirColumns_data();
  void cellsLieOverTheirColumns();
  void cellLooksAsTheLabel_data();
  void cellLooksAsTheLabel();
  void dateLabelsTakeTheMouse();
};

void tst_LabelStrip::initTestCase() { QApplication::setStyle(QStringLiteral("Fusion")); }

namespace {

// A week as the views lay it out: a strip of captions and dates over six lists of equal stretch.
struct Week {
  QWidget host;
  LabelStrip* strip;
  QList<QWidget*> lists;
  QList<DateLabel*> dates;

  Week() {
    auto* grid = new QGridLayout(&host);
    grid->setContentsMargins(3, 0, 7, 0);
    grid->setSpacing(0);
    strip = WeekStyle::strip(2, &host);
    grid->addWidget(strip, 0, 0, 1, 6);
    for (int c = 0; c < 6; ++c) {
      WeekStyle::weekdayCaption(strip, 0, c);
      auto* list = new QWidget(&host);
      list->setMinimumSize(WeekStyle::kMinColumnWidth, 60);
      grid->addWidget(list, 1, c);
      grid->setColumnStretch(c, 1);
      lists << list;
    }
    for (int d = 0; d < 7; ++d) {
      dates << WeekStyle::dateLabel(strip, 1, d);
      dates.last()->setDate(QDate(2026, 12, 14).addDays(d));
    }
    strip->setColumns(lists);
  }
};

QImage picture(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

}  // namespace

void tst_LabelStrip::cellsLieOverTheirColumns_data() {
  QTest::addColumn<int>("width");
  QTest::newRow("narrowest") << 6 * WeekStyle::kMinColumnWidth + 10;
  QTest::newRow("odd columns") << 1107;
  QTest::newRow("uneven shares") << 1301;
}

void tst_LabelStrip::cellsLieOverTheirColumns() {
  QFETCH(int, width);
  Week week;
  week.host.resize(width, 100);
  week.host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&week.host));
  const QList<PanelCell*> cells = week.strip->cells();
  for (int c = 0; c < 6; ++c) {
    const QRect list = week.lists[c]->geometry().translated(-week.strip->pos());
    const QRect caption = cells[c]->rect();
    QCOMPARE(caption.left(), list.left());
    QCOMPARE(caption.width(), list.width());
    QCOMPARE(caption.top(), 0);
    QCOMPARE(caption.height(), WeekStyle::kLabelHeight);
    if (c < 5) QCOMPARE(week.dates[c]->rect(), caption.translated(0, WeekStyle::kLabelHeight));
  }
  // Saturday and Sunday share the last column without a gap; Saturday takes the odd pixel.
  const QRect sat = week.dates[5]->rect(), sun = week.dates[6]->rect(), last = cells[5]->rect();
  QCOMPARE(sat.left(), last.left());
  QCOMPARE(sun.left(), sat.right() + 1);
  QCOMPARE(sun.right(), last.right());
  QCOMPARE(sat.width() - sun.width(), last.width() % 2);
  // Every point of a date's rectangle finds that date.
  for (DateLabel* d : week.dates) {
    QCOMPARE(week.strip->cellAt(d->rect().topLeft()), d);
    QCOMPARE(week.strip->cellAt(d->rect().bottomRight()), d);
  }
}

void tst_LabelStrip::cellLooksAsTheLabel_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("alignment");
  QTest::addColumn<int>("width");
  QTest::newRow("date") << QStringLiteral(" 12月 14日") << int(Qt::AlignLeft | Qt::AlignVCenter) << 75;
  QTest::newRow("caption") << QStringLiteral("土／日") << int(Qt::AlignCenter) << 151;
  QTest::newRow("cut short") << QStringLiteral(" 12月 20日 営業所 定休日") << int(Qt::AlignLeft | Qt::AlignVCenter) << 60;
  QTest::newRow("empty") << QString() << int(Qt::AlignLeft | Qt::AlignVCenter) << 40;
}

void tst_LabelStrip::cellLooksAsTheLabel() {
  QFETCH(QString, text);
  QFETCH(int, alignment);
  QFETCH(int, width);
  const QColor back(192, 255, 192);
  LabelStrip strip(1, WeekStyle::kLabelHeight);
  auto* cell = new PanelCell(&strip, 0, 0);
  cell->setText(text);
  cell->setBackColor(back);
  cell->setAlignment(Qt::Alignment(alignment));
  const std::unique_ptr<QLabel> name(WeekStyle::nameLabel(nullptr));
  strip.setFont(name->font());
  strip.setFixedWidth(width);

  PanelLabel label(text);
  label.setFont(strip.font());
  label.setBackColor(back);
  label.setAlignment(Qt::Alignment(alignment));
  label.setFixedSize(width, WeekStyle::kLabelHeight);
  QCOMPARE(picture(strip), picture(label));
}

void tst_LabelStrip::dateLabelsTakeTheMouse() {
  Week week;
  week.host.resize(1000, 100);
  week.host.show();
  QVERIFY(QTest::qWaitForWindowExposed(&week.host));
  DateLabel* sat = week.dates[5];
  DateLabel* sun = week.dates[6];
  QSignalSpy satRight(sat, &DateLabel::rightClicked), satDouble(sat, &DateLabel::doubleClicked);
  QSignalSpy sunRight(sun, &DateLabel::rightClicked), sunDouble(sun, &DateLabel::doubleClicked);
  QWidget* strip = week.strip;

  // A right click on Sunday's half: Sunday's menu, at the pointer.
  const QPoint onSun = sun->rect().center();
  QTest::mouseClick(strip, Qt::RightButton, {}, onSun);
  QCOMPARE(sunRight.size(), 1);
  QCOMPARE(sunRight.first().first().toPoint(), strip->mapToGlobal(onSun));
  QCOMPARE(satRight.size(), 0);
  QCOMPARE(sun->lastButton(), Qt::RightButton);

  // Pressed on Saturday, released on Sunday: no menu at all.
  QTest::mousePress(strip, Qt::RightButton, {}, sat->rect().center());
  QTest::mouseRelease(strip, Qt::RightButton, {}, onSun);
  QCOMPARE(satRight.size(), 0);
  QCOMPARE(sunRight.size(), 1);

  // A double click with the left button opens the day; with the right one it does not.
  QTest::mouseDClick(strip, Qt::LeftButton, {}, sat->rect().center());
  QCOMPARE(satDouble.size(), 1);
  QTest::mouseDClick(strip, Qt::RightButton, {}, onSun);
  QCOMPARE(sunDouble.size(), 0);

  // The captions take no clicks.
  QTest::mouseDClick(strip, Qt::LeftButton, {}, week.strip->cells()[5]->rect().center());
  QTest::mouseClick(strip, Qt::RightButton, {}, week.strip->cells()[5]->rect().center());
  QCOMPARE(satDouble.size() + sunDouble.size() + satRight.size() + sunRight.size(), 2);

  // A date taken away leaves its place empty.
  delete sun;
  QCOMPARE(week.strip->cellAt(onSun), nullptr);
  QCOMPARE(week.strip->cells().size(), 12);
}

QTEST_MAIN(tst_LabelStrip)
#include "tst_LabelStrip.moc"
