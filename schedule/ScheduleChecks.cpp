/*
 * Runs the schedule editor's two pre-save checks and the time helpers they share.
 * frmSchedule_InputCheck applies its rules in a fixed order and stops at the first that fails,
 * with a warning and the field to focus. frmSchedule_TimeSearch then compares the entry's span
 * with the day's planned and done entries and keeps travel times inside the day. Times are handled
 * as HHMM integers taken from the box texts. An unexpected exception in either check is reported
 * and becomes a refusal with no focus.
 */
#include "schedule/ScheduleChecks.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QTime>
#include <array>
#include <optional>

#include "core/DateInput.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"
#include "platform/run/MessagePresenter.h"

namespace {

// DefaultButton2 makes No the default, so pressing Enter declines the question.
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;  // 292
constexpr int kWarningQuestion = MsgStyle::YesNo + MsgStyle::Warning;                        // 52

const QString kWarningTitle = QStringLiteral("警告");

// Shows the warning and returns a refusal naming the field for the editor to focus.
EntryCheckResult refuse(RunContext& ctx, const QString& text, EntryField focus) {
  PNX_MsgBox(ctx, text, MsgStyle::Warning, kWarningTitle);
  return {false, focus};
}
EntryCheckResult refuse(RunContext& ctx, const char* text, EntryField focus) {
  return refuse(ctx, QString::fromUtf8(text), focus);
}

// A whole number written with digits only; none for anything else (the blank list entry).
std::optional<int> numberOf(const QString& s) {
  const QString t = s.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Digits only, so signs, inner spaces and decimals all give none; toInt still fails on overflow,
  // e.g. "99999999999".
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return std::nullopt;
  bool ok = false;
  const int n = t.toInt(&ok);
  return ok ? std::optional<int>(n) : std::nullopt;
}

// The kind is the leading number of the category's KBN text before the first '^', e.g. "3^x" gives
// 3; 0 when that part is no number.
int activityKind(RunContext& ctx, int categoryKey) {
  const QString kbn = PNX_GetKBN(ctx, categoryKey);
  return numberOf(kbn.section(u'^', 0, 0)).value_or(0);
}

// 930 gives 9*60+30 = 570.
int minutesOf(int hhmm) { return (hhmm / 100) * 60 + hhmm % 100; }

// The moment of an HHMM time on the entry's day, in UTC so that no clock change of the
// local zone moves it.
QDateTime momentOf(const QDate& day, int hhmm) {
  // An end of 2400 lands on the next day's midnight.
  return QDateTime(day, QTime(0, 0), Qt::UTC).addSecs(qint64(minutesOf(hhmm)) * 60);
}

// The day's ten-minute marks: 00:00, 00:10 ... 23:50 as HHMM.
std::array<int, 144> dayMarks() {
  // 24 hours × 6 marks = 144.
  std::array<int, 144> marks{};
  int i = 0;
  for (int h = 0; h < 24; ++h)
    for (int m = 0; m < 6; ++m) marks[i++] = h * 100 + m * 10;
  return marks;
}

}  // namespace

// The input mask fills empty places with '_', which are dropped before conversion, so "9_:3_" is
// read as "9:3".
QString PNX_ScheduleBoxTime(const QString& boxText) {
  QString t = boxText;
  t.remove(u'_');
  return PNX_TimeStringToHMString(t, true);
}

QString PNX_ScheduleStoredBoxTime(const QString& stored) {
  // A time stored as a number of fewer digits (930) reads as its four.
  QString t = stored.trimmed();
  bool numeric = false;
  const int n = t.toInt(&numeric);
  // 930 becomes "0930"; negative or non-numeric text is passed on unchanged.
  if (numeric && n >= 0) t = QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
  const QString hm = PNX_HMStringToTimeString(t);
  // The stored time goes back through the box's own conversion, so the result matches what a save
  // of the box would store.
  return hm.isEmpty() ? QString() : PNX_ScheduleBoxTime(hm);
}

QString PNX_ScheduleBoxRaw(const QString& boxText) {
  QString t = boxText;
  t.remove(u'_');
  // Empty only when nothing was typed, which lets the input check tell an empty box from an
  // invalid one.
  t.remove(u':');
  return t;
}

bool PNX_ScheduleSlotsOverlap(int start, int end, int otherStart, int otherEnd) {
  // Touching entries are let through first: 0900-1000 and 1000-1100 share the mark 1000 but do not
  // overlap.
  if (start == otherEnd || end == otherStart) return false;
  // A mark must lie in both closed ranges: 0900-1000 and 0950-1030 share 0950 and 1000.
  for (int t : dayMarks())
    if (t >= start && t <= end && t >= otherStart && t <= otherEnd) return true;
  return false;
}

// A start of 0830 allows 510 minutes.
int PNX_ScheduleMaxMoveBefore(int start) { return minutesOf(start); }

// An end of 2230 allows 1440 - 1350 = 90 minutes.
int PNX_ScheduleMaxMoveAfter(int end) { return 24 * 60 - minutesOf(end); }

EntryCheckResult frmSchedule_InputCheck(RunContext& ctx, const EntryCheckInput& in) {
  try {
    // From here on both are HHMM or empty; the time rules are skipped while both boxes still show
    // the loaded entry.
    const QString start = PNX_ScheduleBoxTime(in.startText);
    const QString end = PNX_ScheduleBoxTime(in.endText);
    if (!in.timesKept) {
      // Typed text that forms no time is refused, unlike an empty box.
      if (!PNX_ScheduleBoxRaw(in.startText).isEmpty() && start.isEmpty())
        return refuse(ctx, "開始時刻を正しく入力してください。", EntryField::StartTime);
      if (!PNX_ScheduleBoxRaw(in.endText).isEmpty() && end.isEmpty())
        return refuse(ctx, "終了時刻を正しく入力してください。", EntryField::EndTime);
      if (!end.isEmpty() && start.isEmpty())
        return refuse(ctx, "終了時刻を入力する場合は開始時刻を入力してください。", EntryField::StartTime);
      // HHMM values compare as integers in time order, e.g. 1030 > 0930.
      if (!start.isEmpty() && !end.isEmpty() && start.toInt() > end.toInt())
        return refuse(ctx, "開始時刻が終了時刻より前の時刻です。", EntryField::StartTime);
    }
    // Compared only when both boxes are filled, so two blanks are no duplicate.
    if (!in.tantoKept && !in.tanto1.trimmed().isEmpty() && !in.tanto2.trimmed().isEmpty() && in.tanto1 == in.tanto2)
      return refuse(ctx, "同一面談者が選択されています。", EntryField::Tanto1);
    if (in.contentsTicked && in.contents.isEmpty())
      return refuse(ctx, "内容が入力されていません。", EntryField::Contents);
    // Before any question: a change of the purpose or of 取消 that the save could not store.
    if (in.entry) {
      // A ChoiceChangedRefusal is swallowed and the checks go on; a StoreRefusal's message becomes
      // the warning on the category box.
      try {
        PNX_ConfirmChoices(ctx.db(), in.entry->choices);
        PNX_EntryPurposeRow(ctx, *in.entry);
      } catch (const ChoiceChangedRefusal&) {
        // A choice gone or renumbered since: the save refuses it by name and reads it again.
      } catch (const StoreRefusal& r) {
        return refuse(ctx, r.message(), EntryField::Bunrui);
      }
    }

    // Asks only when both a deal and a customer are chosen and the deal's stored customer differs;
    // a NULL customer asks nothing. No stops without moving the focus.
    if (in.ankenNo >= 1 && in.customerNo >= 1) {
      QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT CSNO FROM M_AK WHERE AKNO = ?"), {in.ankenNo});
      if (q.next() && !q.value(0).isNull() && q.value(0).toInt() != in.customerNo) {
        if (PNX_MsgBox(ctx, QStringLiteral("選択された顧客と案件の顧客が一致しません。\r\nよろしいですか？"),
                       kWarningQuestion, kWarningTitle) != MsgAnswer::Yes)
          return {false, EntryField::None};
      }
    }

    const int kind = activityKind(ctx, in.categoryKey);
    // Kinds 3 and 4 forbid travel unless both travel lists and the category still show the loaded
    // entry; the blank entry and "00" count as 0 and pass.
    if ((kind == 3 || kind == 4) && !(in.travelKept && in.categoryKept)) {
      if (numberOf(in.moveBText).value_or(0) >= 1)
        return refuse(ctx, "休暇/移動の場合、移動時間は指定できません。", EntryField::MoveB);
      if (numberOf(in.moveAText).value_or(0) >= 1)
        return refuse(ctx, "休暇/移動の場合、移動時間は指定できません。", EntryField::MoveA);
    }
    // A chosen category with the blank purpose, or none, is refused unless the stored purpose is
    // kept.
    if (in.categoryIndex >= 1 && in.purposeIndex <= 0 && !in.purposeKept)
      return refuse(ctx, "目的内容を選択してください。", EntryField::Bunrui);

    const bool shownByContents = in.contentsTicked && !in.contents.isEmpty();
    const bool shownByCustomer = !in.contentsTicked && in.customerNo >= 1;
    // The entry needs a start time, ticked contents with text, or an unticked customer; kind 4 may
    // go without after a question whose No sends the focus to the start time.
    if (start.isEmpty() && !shownByContents && !shownByCustomer && !(in.timesKept && in.shownByKept)) {
      if (kind == 4) {
        if (PNX_MsgBox(ctx, QStringLiteral("時刻の入力がされていない場合は日報に表示されません。\r\nよろしいですか？"),
                       kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
          return {false, EntryField::StartTime};
        return {};
      }
      return refuse(ctx, "時刻、顧客（または内容）のいずれかは必須入力です。", EntryField::StartTime);
    }
    return {};
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmSchedule_InputCheck"), e);
    return {false, EntryField::None};
  }
}

EntryCheckResult frmSchedule_TimeSearch(RunContext& ctx, const EntryCheckInput& in) {
  try {
    const QString startText = PNX_ScheduleBoxTime(in.startText);
    // A cancelled entry, or one without a start, passes; without an end the entry is the single
    // point of its start.
    if (in.cancelled || startText.isEmpty()) return {};
    const int start = startText.toInt();
    const QString endText = PNX_ScheduleBoxTime(in.endText);
    const int end = endText.isEmpty() ? start : endText.toInt();

    // Only planned and done entries count: cancelled ones and those without a purpose row
    // (no category, planned visits) take no time of the day.
    QString sql = QStringLiteral(
        "SELECT DR.DRSTARTTIME, DR.DRENDTIME FROM T_DR DR "
        "INNER JOIN M_DV DV ON DR.DVCTNO = DV.DVCTNO AND DR.DVNO = DV.DVNO AND DV.STATUS IN (1, 2) "
        "WHERE DR.TNNO = ? AND DR.DRYMD = ?");
    QVariantList params{in.tnno, in.drymd};
    // When editing, the entry's own row is left out; a new entry (seqNo 0) is compared with every
    // row of the day.
    if (in.seqNo > 0) {
      sql += QStringLiteral(" AND DR.DRSEQ <> ?");
      params << in.seqNo;
    }
    bool overlap = false;
    QSqlQuery q = ctx.db().exec(sql, params);
    while (q.next() && !overlap) {
      const std::optional<int> s = numberOf(q.value(0).toString());
      // Stored starts that are not plain digits are skipped; an end that is missing or not digits
      // becomes the start.
      if (!s) continue;
      const int e = numberOf(q.value(1).toString()).value_or(*s);
      overlap = PNX_ScheduleSlotsOverlap(start, end, *s, e);
    }
    // One overlap is enough to ask; No stops the save.
    if (overlap && PNX_MsgBox(ctx, QStringLiteral("時刻が重なっているスケジュールがあります。\r\n登録しますか？"),
                              kQuestion, QStringLiteral("質問")) != MsgAnswer::Yes)
      return {false, EntryField::None};

    // Travel and times as stored are kept by the save, whatever another tool stored.
    if (in.timesKept && in.travelKept) return {};
    const QDate day = QDate::fromString(in.drymd, QStringLiteral("yyyyMMdd"));
    // The departure must stay on the day: start 0030 with 40 minutes reaches 2350 the day before
    // and is refused, the maximum shown being 30. A start of 0000 skips this test.
    if (const std::optional<int> before = numberOf(in.moveBText); start > 0 && before) {
      if (momentOf(day, start).addSecs(-qint64(*before) * 60).date() != day) {
        PNX_MsgBox(ctx,
                   QStringLiteral("移動時間(前)の最大は%1分です。").arg(PNX_ScheduleMaxMoveBefore(start)),
                   MsgStyle::Warning, kWarningTitle);
        return {false, EntryField::MoveB};
      }
    }
    if (const std::optional<int> after = numberOf(in.moveAText)) {
      const QDateTime arrival = momentOf(day, end).addSecs(qint64(*after) * 60);
      // Arrival exactly at the next midnight is allowed: end 2330 with 30 minutes reaches 2400 and
      // passes, while 40 minutes is refused (maximum 30).
      if (arrival.date() != day && arrival != momentOf(day.addDays(1), 0)) {
        PNX_MsgBox(ctx, QStringLiteral("移動時間(後)の最大は%1分です。").arg(PNX_ScheduleMaxMoveAfter(end)),
                   MsgStyle::Warning, kWarningTitle);
        return {false, EntryField::MoveA};
      }
    }
    return {};
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("frmSchedule_TimeSearch"), e);
    return {false, EntryField::None};
  }
}
