#pragma once

#include <QDate>

class RunContext;
struct PlanKey;

// A planned visit (営業予定) booked on a free day of a sales-plan line by an administrator: one
// schedule entry of the line's staff member, customer and deal on that day, without times,
// category or purpose, its notes "【営業予定】" and the booking user's name. It is written by
// the entry store (the day locked, the insert and the renumbering one transaction) under the
// lock of screen 31 for that staff member, which goes again as the write ends, before any
// message.
enum class PlanBookingResult {
  Booked,       // written; "予約を追加しました。" shown and the log line written
  NotAllowed,   // the user is no administrator: nothing shown
  PastDay,      // "過去日には予約できません。" shown; nothing written, no lock taken
  AlreadyBooked,  // the day holds an entry of the line's staff member, customer and deal already
                 // (another administrator booked it since the plan was read): said so, nothing
                 // written; the plan is read again
  ChoiceChanged,  // the line's staff member, customer or deal is no longer as the plan read it
                 // (deleted, or its number now another's): said, naming the record and the
                 // booking's own action (no 更新 here), nothing written; the plan is read again
  Refused,      // the lock or the store refused (the reason shown); nothing written
  Failed,       // an unexpected error (the message names frmAZPlan_UpdateData); nothing written
};

extern const char* const kAlreadyBookedText;  // %1: the day

// `line` as the plan read it: its staff member, customer and deal are found again, by number
// and name, inside the booking's transaction.
PlanBookingResult PNX_AZPlanBook(RunContext& ctx, const PlanKey& line, const QDate& day);
