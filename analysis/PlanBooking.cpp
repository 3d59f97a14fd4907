/*
 * Turns a line of the sales plan into a booked visit on a given day: it refuses non-administrators
 * and past days, takes the staff member's exclusive lock and inserts an entry. Inside the insert
 * it confirms the staff, customer and deal are still as the plan read them and that the cell is
 * not already booked. The catch blocks only record which refusal happened and rethrow, so
 * PNX_RunStoreAction still sees the failure; the flags then pick the result.
 */
#include "analysis/PlanBooking.h"

#include "analysis/PlanBuilder.h"
#include "core/ChoiceAsRead.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/db/Db.h"
#include "schedule/EntryStore.h"

const char* const kAlreadyBookedText =
    "%1には、この顧客・案件の予定がすでに登録されています。\r\n予約は追加せず、計画を読み込み直します。";

namespace {

// The plan's cell is taken by then: found once the day is locked, so two bookings of one
// cell cannot both see it empty.
class AlreadyBooked : public StoreRefusal {
 public:
  using StoreRefusal::StoreRefusal;
};

}  // namespace

PlanBookingResult PNX_AZPlanBook(RunContext& ctx, const PlanKey& line, const QDate& day) {
  // Returns without any message; the caller decides what to show.
  if (!ctx.login.admin) return PlanBookingResult::NotAllowed;
  const int tnno = line.tnno;
  const int csno = line.csno;
  const int akno = line.akno;
  // The staff member as the plan read it, by number and name: a refusal names whom it meant.
  const QList<ChoiceAsRead> choices{{&kStaffChoice, {tnno}, line.tnName, false},
                                    {&kCustomerChoice, {csno}, line.csName, line.csDeleted},
                                    {&kDealChoice, {akno}, line.akName, false}};
  const QString drymd = day.toString(QStringLiteral("yyyyMMdd"));
  // yyyyMMdd strings compare in date order, so today is allowed and yesterday is not.
  if (drymd < ctx.clock.today().toString(QStringLiteral("yyyyMMdd"))) {
    PNX_MsgBox(ctx, QStringLiteral("過去日には予約できません。"), 48, QStringLiteral("警告"));
    return PlanBookingResult::PastDay;
  }
  // Held for the write only: released before any message waits for the user.
  ExclusiveLock lock(ctx, tnno, DispNo::SalesPlan);
  // A lock that could not be taken ends the booking with nothing written.
  if (!lock) return PlanBookingResult::Refused;
  EntryRecord row;
  row.tnno = tnno;
  row.drymd = drymd;
  row.csno = csno;
  row.dvctno = 0;
  row.dvno = 0;
  row.akno = akno;
  // The note records who booked it: the prefix followed by the logged-in user's name.
  row.notes = QString::fromUtf8(kPlannedVisitPrefix) + ctx.login.tnName;
  bool refused = false;
  bool booked = false;
  bool choiceChanged = false;
  const bool written = PNX_RunStoreAction(ctx, QStringLiteral("frmAZPlan_UpdateData"), [&] {
    try {
      lock.write([&] {
        EntryStore(ctx).insert(row, [&] {
          PNX_ConfirmChoices(ctx.db(), choices, kPlanBookingRefusalWords);
          if (ctx.db().exists(QStringLiteral("SELECT 1 FROM T_DR WHERE TNNO = ? AND DRYMD = ? AND CSNO = ? AND AKNO = ?"),
                              {tnno, drymd, csno, akno}))
            throw AlreadyBooked(QString::fromUtf8(kAlreadyBookedText).arg(day.toString(QStringLiteral("yyyy/MM/dd"))));
        });
      });
    } catch (const AlreadyBooked&) {
      // AlreadyBooked derives from StoreRefusal, so its catch must come before the general one,
      // which would otherwise take it.
      booked = true;
      throw;
    } catch (const ChoiceChangedRefusal&) {
      choiceChanged = true;
      throw;
    } catch (const StoreRefusal&) {
      refused = true;
      throw;
    }
  });
  // A booked cell is reported before a changed choice, and both before the general written/refused
  // split.
  if (booked) return PlanBookingResult::AlreadyBooked;
  if (choiceChanged) return PlanBookingResult::ChoiceChanged;
  // A StoreRefusal gives Refused; any other failure the store action absorbed gives Failed.
  if (!written) return refused ? PlanBookingResult::Refused : PlanBookingResult::Failed;
  PNX_MsgBox(ctx, QStringLiteral("予約を追加しました。"), 64, QStringLiteral("確認"));
  // The log line is written only for a booking that succeeded.
  PNX_WriteLog(ctx, QStringLiteral("【追加】年月日 : %1 担当者No : %2 顧客番号 : %3 案件No : %4")
                        .arg(drymd)
                        .arg(tnno)
                        .arg(csno)
                        .arg(akno));
  return PlanBookingResult::Booked;
}
