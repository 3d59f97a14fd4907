#pragma once

#include <QString>
#include <optional>

#include "schedule/EntryStore.h"

class RunContext;

// The checks the schedule-entry editor runs before a save: first the input rules, then the
// overlap with the day's other entries in ten-minute slots and the travel-time limits. No
// widgets: the editor hands its values over, the checks show their warnings and questions
// through the message box, and the editor moves the focus to the field the result names.

// The editor's fields a check can send the focus to.
enum class EntryField { None, StartTime, EndTime, Tanto1, Contents, MoveB, MoveA, Bunrui };

// The editor's values as the checks read them.
struct EntryCheckInput {
  QString startText;  // the time boxes' shown text: "09:30", "__:__", "9_:3_"
  QString endText;
  QString tanto1;
  QString tanto2;
  bool contentsTicked = false;  // chkContents
  QString contents;             // txtContents
  int customerNo = 0;
  int ankenNo = 0;
  int categoryKey = 0;     // key of the selected category entry (0: the blank entry, or none)
  int categoryIndex = -1;  // selected positions: 0 the blank entry, -1 none
  int purposeIndex = -1;
  // The category and purpose boxes still show the loaded entry as they opened (the purpose box
  // perhaps blank over a stored purpose it cannot list, or over none): the save keeps the
  // stored purpose, so no purpose is missing.
  bool purposeKept = false;
  // Boxes that still show the loaded entry as they opened (all false for a new entry): the save
  // keeps their stored values, so a check of them alone never refuses it, whatever another
  // tool stored (an end without a start, travel past the day's ends).
  bool timesKept = false;     // both time boxes
  bool travelKept = false;    // both travel lists
  bool categoryKept = false;
  bool tantoKept = false;     // both 面談者 boxes
  bool shownByKept = false;   // the customer, and the other display with its tick
  QString moveBText;  // the travel lists' texts: "" for the blank entry, else "00" .. "990"
  QString moveAText;
  bool cancelled = false;  // ChkStatus
  int tnno = 0;
  QString drymd;  // 'yyyymmdd'
  int seqNo = 0;  // the entry's DRSEQ, left out of the overlap test; 0 for none
  // What the save would hand to the store: the purpose row of its status is found before any
  // question is asked (PNX_EntryPurposeRow). None: not checked.
  std::optional<EntryInput> entry;
};

struct EntryCheckResult {
  bool ok = true;
  EntryField focus = EntryField::None;  // where the focus goes after a refusal
};

// 'HHMM' of a time box's text with the minutes cut down to tens; empty when the box holds no
// valid time.
QString PNX_ScheduleBoxTime(const QString& boxText);
// What a time box shows of a stored DRSTARTTIME or DRENDTIME: 'HHMM' on the box's ten-minute
// steps, as a save of the box would store it; empty when it shows no time.
QString PNX_ScheduleStoredBoxTime(const QString& stored);
// What was typed into a time box, valid or not: the text without "_" and ":".
QString PNX_ScheduleBoxRaw(const QString& boxText);

// Refuses inconsistent input with a warning, asks about a customer that is not the deal's and
// about a leave entry without time. A purpose or 取消 the save could not store is refused
// before the first question. True: the entry may be saved.
EntryCheckResult frmSchedule_InputCheck(RunContext& ctx, const EntryCheckInput& in);
// Asks before an entry is saved over another entry of the day that is planned or done, and
// refuses travel times that leave the day. True: go on with the save.
EntryCheckResult frmSchedule_TimeSearch(RunContext& ctx, const EntryCheckInput& in);

// Whether two entries, start and end as numbers HHMM (end = start when there is none), share
// a ten-minute mark of the day; entries that only touch (one's end is the other's start) do
// not.
bool PNX_ScheduleSlotsOverlap(int start, int end, int otherStart, int otherEnd);
// The most travel minutes before a start (HHMM) that keep the departure on the same day, and
// after an end (HHMM) that keep the arrival on the day or exactly at its midnight.
int PNX_ScheduleMaxMoveBefore(int start);
int PNX_ScheduleMaxMoveAfter(int end);
