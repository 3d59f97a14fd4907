#include "calendar/WeekBlock.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include "calendar/DateLabel.h"
#include "calendar/DayList.h"
#include "calendar/WeekStyle.h"

WeekBlock::WeekBlock(QWidget* parent) : QWidget(parent) {
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  lblName = WeekStyle::nameLabel(this);
  grid->addWidget(lblName, 0, 0);
  const QStringList captions = {QStringLiteral("月"), QStringLiteral("火"), QStringLiteral("水"),
                                QStringLiteral("木"), QStringLiteral("金"), QStringLiteral("土／日")};
  for (int d = 0; d < 6; ++d) {
    QLabel* l = WeekStyle::weekdayCaption(captions[d], d == 5, this);
    lblWeekDay << l;
    grid->addWidget(l, 1, d);
    grid->setColumnStretch(d, 1);
    grid->setColumnMinimumWidth(d, WeekStyle::kMinColumnWidth);
  }
  for (int e = 0; e < 7; ++e) lblDate << WeekStyle::dateLabel(this);
  for (int d = 0; d < 5; ++d) grid->addWidget(lblDate[d], 2, d);
  auto* weekend = new QHBoxLayout;
  weekend->setSpacing(0);
  weekend->addWidget(lblDate[5], 1);
  weekend->addWidget(lblDate[6], 1);
  grid->addLayout(weekend, 2, 5);
  for (int d = 0; d < 6; ++d) {
    auto* list = new DayList(this);
    lvwSchedule << list;
    grid->addWidget(list, 3, d);
  }
}

void WeekBlock::setIndex(int b) {
  m_index = b;
  lblName->setObjectName(QStringLiteral("lblName%1").arg(b));
  for (int d = 0; d < 6; ++d) {
    lblWeekDay[d]->setObjectName(QStringLiteral("lblWeekDay%1").arg(6 * (b - 1) + d + 1));
    lvwSchedule[d]->setObjectName(QStringLiteral("lvwSchedule%1").arg(6 * (b - 1) + d + 1));
  }
  for (int e = 0; e < 7; ++e) lblDate[e]->setObjectName(QStringLiteral("lblDate%1").arg(7 * (b - 1) + e + 1));
}

void WeekBlock::setStaff(int tnno, const QString& name) {
  m_tnno = tnno;
  lblName->setText(name);
}

void WeekBlock::initialize(const QDate& weekStart) {
  setStaff(0, QString());
  for (int e = 0; e < 7; ++e) lblDate[e]->setDate(weekStart.addDays(e));
  for (int d = 0; d < 6; ++d) {
    lvwSchedule[d]->setTag(weekStart.addDays(d).toString(QStringLiteral("yyyy/MM/dd")));
    lvwSchedule[d]->clearLines();
  }
}

void WeekBlock::layoutLists() {
  int m = WeekStyle::kMinLines;
  for (DayList* list : lvwSchedule) m = qMax(m, list->count());
  for (DayList* list : lvwSchedule) list->setFixedHeight(list->heightFor(m));
}
