#pragma once

#include <QDate>
#include <QList>
#include <QWidget>

class DateLabel;
class DayList;
class LabelStrip;
class PanelCell;
class QLabel;

// One staff member's week in the weekly view: the name label, the weekday captions, the date
// labels of Monday to Sunday and six day lists, Monday to Friday and one that Saturday and
// Sunday share. Block b (from 1) names its controls as the weekly view has always numbered
// them: lblName b, lblWeekDay and lvwSchedule 6(b - 1) + 1..6, lblDate 7(b - 1) + 1..7.
// The captions and date labels are cells of one strip above the lists.
class WeekBlock : public QWidget {
  Q_OBJECT
 public:
  explicit WeekBlock(QWidget* parent = nullptr);

  int index() const { return m_index; }
  void setIndex(int b);

  // The staff number the block shows (the name label's tag); 0 for none.
  int tnno() const { return m_tnno; }
  void setStaff(int tnno, const QString& name);
  // Dates of the week from its Monday, empty lists, no name.
  void initialize(const QDate& weekStart);
  // Gives the six lists the height of the fullest one (at least four lines).
  void layoutLists();

  QLabel* lblName;
  LabelStrip* days;             // the captions' row and the dates' row
  QList<PanelCell*> lblWeekDay;  // Monday .. Friday, "土／日"
  QList<DateLabel*> lblDate;     // Monday .. Sunday
  QList<DayList*> lvwSchedule;   // Monday .. Friday, Saturday with Sunday

 private:
  int m_index = 0;
  int m_tnno = 0;
};
