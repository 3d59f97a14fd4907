#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>

#include "core/RunContext.h"

// The day view of a department: each staff member's day as 144 ten-minute slots from 00:00
// to 23:50, each slot either empty or taken by one entry (its activity or its travel).

inline constexpr int kDaySlots = 144;

// What occupies a slot, which also picks its colour.
enum DaySlotCode {
  SlotNone = 0,
  SlotMove = 1,     // travel before or after an activity; a done travel activity (COLOR^DRMOVE)
  SlotOut = 2,      // a done visit (COLOR^DROUT)
  SlotIn = 3,       // a done in-house activity (COLOR^DRIN)
  SlotPlan = 4,     // a planned activity of any kind (COLOR^DRPLAN)
  SlotHoliday = 5,  // done leave (COLOR^DRHOLIDAY)
};

// One slot: the entry behind it (DRSEQ, its day 'yyyymmdd'), its code and the text shown.
struct DaySlot {
  int drseq = 0;
  int code = SlotNone;
  QString text;
  QString drymd;

  bool isEmpty() const { return code == SlotNone; }
  // Whether two neighbouring slots show the same activity (drawn as one bar).
  bool sameRun(const DaySlot& o) const { return code == o.code && drseq == o.drseq && text == o.text; }
};

using DaySlotRow = std::array<DaySlot, kDaySlots>;

// The start of slot s as the number HHMM (slot 51 is 830).
inline int PNX_DaySlotStart(int slot) { return 100 * (slot / 6) + 10 * (slot % 6); }
// The slot's start as "HH:MM".
QString PNX_DaySlotTimeText(int slot);
// The colour item of a code (DRMOVE for travel ...); only for codes 1-5.
ColorTable::Item PNX_DaySlotColorItem(int code);

// One entry as the day query gives it. start and end are the stored 'HHMM' texts ('0' when
// none); text columns as the query's CASEs make them.
struct DayEntryRow {
  int drseq = 0;
  QString drymd;
  QString start;
  QString end;
  int moveB = 0;  // travel minutes before and after
  int moveA = 0;
  QVariant kbn1;    // activity kind of the category; Null without one
  QVariant status;  // STATUS of the purpose row; Null without one
  QString csnamer;  // the contents, else the customer's short name
  QString dvname;   // the purpose name
  QString ctname;   // the contents, else the category name
};

// Writes one entry into a staff member's slots: its own slots from start to before end,
// travel before and after next to them. Later entries overwrite earlier ones where they meet,
// so a day placed in DRSEQ order gives the later-starting activity a contested slot.
// Cancelled entries and entries without a category are not placed.
void PNX_PlaceDayEntry(const DayEntryRow& entry, DaySlotRow& slotRow);

// One staff member's row of the day view.
struct DayStaffRow {
  int tnno = 0;
  QString tnname;
  DaySlotRow slotRow;  // "slots" is a Qt keyword
};

// A list of rows grows by moving its memory: a row holds 144 slots, and copying them one by
// one on each growth took a fifth of a day move.
Q_DECLARE_TYPEINFO(DaySlot, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(DayStaffRow, Q_RELOCATABLE_TYPE);

// The live staff members of department bmno (every department when 0), or only staff member
// onlyTnno when it is above 0, in TNNO order, each with the day's entries placed. One query.
// Errors reach the caller.
// The day view's read up to its WHERE on live staff; the caller adds its filters and order.
QString PNX_DaySlotsSelect();
QList<DayStaffRow> PNX_ReadDaySlots(RunContext& ctx, const QDate& day, int bmno, int onlyTnno);
