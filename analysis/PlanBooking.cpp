#include "analysis/PlanBooking.h"

#include "analysis/PlanBuilder.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "schedule/EntryStore.h"

PlanBookingResult PNX_AZPlanBook(RunContext& ctx, int tnno, const QDate& day, int csno, int akno) {
  if (!ctx.login.admin) return PlanBookingResult::NotAllowed;
  const QString drymd = day.toString(QStringLiteral("yyyyMMdd"));
  if (drymd < ctx.clock.today().toString(QStringLiteral("yyyyMMdd"))) {
    PNX_MsgBox(ctx, QStringLiteral("過去日には予約できません。"), 48, QStringLiteral("警告"));
    return PlanBookingResult::PastDay;
  }
  ExclusiveLock lock(ctx, tnno, DispNo::SalesPlan);
  if (!lock) return PlanBookingResult::Refused;
  EntryRecord row;
  row.tnno = tnno;
  row.drymd = drymd;
  row.csno = csno;
  row.dvctno = 0;
  row.dvno = 0;
  row.akno = akno;
  row.notes = QString::fromUtf8(kPlannedVisitPrefix) + ctx.login.tnName;
  bool refused = false;
  const bool written = PNX_RunStoreAction(ctx, QStringLiteral("frmAZPlan_UpdateData"), [&] {
    try {
      EntryStore(ctx).insert(row);
    } catch (const StoreRefusal&) {
      refused = true;
      throw;
    }
  });
  if (!written) return refused ? PlanBookingResult::Refused : PlanBookingResult::Failed;
  PNX_MsgBox(ctx, QStringLiteral("予約を追加しました。"), 64, QStringLiteral("確認"));
  PNX_WriteLog(ctx, QStringLiteral("【追加】年月日 : %1 担当者No : %2 顧客番号 : %3 案件No : %4")
                        .arg(drymd)
                        .arg(tnno)
                        .arg(csno)
                        .arg(akno));
  lock.release();
  return PlanBookingResult::Booked;
}
