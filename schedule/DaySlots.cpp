/*
 * Builds a department's day view, with one row of 144 ten-minute slots per staff member.
 * PNX_ReadDaySlots appends optional department and staff filters to PNX_DaySlotsSelect and binds
 * their parameters in the same order as the placeholders. It starts a new row whenever TNNO
 * changes and passes each entry to PNX_PlaceDayEntry, which picks a code and text and fills the
 * entry's slots and its travel slots. Entries arrive in DRSEQ order, so a later entry overwrites
 * an earlier one wherever they meet.
 */
#include "schedule/DaySlots.h"

#include <QSqlQuery>

#include "core/DeletedFlag.h"

QString PNX_DaySlotTimeText(int slot) {
  // Slot 51 gives 51/6 = 8 and 10*(51%6) = 30, so "08:30".
  return QStringLiteral("%1:%2").arg(slot / 6, 2, 10, QLatin1Char('0')).arg(10 * (slot % 6), 2, 10, QLatin1Char('0'));
}

ColorTable::Item PNX_DaySlotColorItem(int code) {
  switch (code) {
    case SlotOut: return ColorTable::DROUT;
    case SlotIn: return ColorTable::DRIN;
    case SlotPlan: return ColorTable::DRPLAN;
    case SlotHoliday: return ColorTable::DRHOLIDAY;
    // Every other code, SlotMove included, falls back to DRMOVE.
    default: return ColorTable::DRMOVE;
  }
}

namespace {

// A stored time as a number; anything that is not a whole number counts as 0.
int timeNumber(const QString& hhmm) {
  bool ok = false;
  const int n = hhmm.trimmed().toInt(&ok);
  return ok ? n : 0;
}

QString rightTrimmed(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1).isSpace()) --n;
  return s.left(n);
}

}  // namespace

void PNX_PlaceDayEntry(const DayEntryRow& e, DaySlotRow& slotRow) {
  const int start = timeNumber(e.start);
  const int end = timeNumber(e.end);
  // Travel minutes become whole slots by integer division: 25 minutes gives 2 slots, and 9 gives
  // none.
  const int before = e.moveB / 10;
  const int after = e.moveA / 10;

  int code = SlotNone;
  QString text;
  const int kind = e.kbn1.isNull() ? 0 : e.kbn1.toInt();
  const int status = e.status.isNull() ? 0 : e.status.toInt();
  // Only kinds 1-4 with status 1 or 2 get a code; any other pair leaves SlotNone, and the entry is
  // dropped below.
  if (kind >= 1 && kind <= 4 && (status == 1 || status == 2)) {
    // Status 1 gives SlotPlan for any kind; otherwise the kind picks the code.
    if (status == 1) code = SlotPlan;
    else if (kind == 1) code = SlotOut;
    else if (kind == 2) code = SlotIn;
    else if (kind == 3) code = SlotMove;
    else code = SlotHoliday;
    text = kind == 1 ? e.csnamer : e.dvname;
    // The text is blank only when it holds nothing but trailing white space.
    if (rightTrimmed(text).isEmpty()) text = e.ctname;
  }
  if (code == SlotNone || text.trimmed().isEmpty() || (start == 0 && end == 0)) return;

  int first = -1;
  int last = -1;
  for (int s = 0; s < kDaySlots; ++s) {
    const int t = PNX_DaySlotStart(s);
    // HHMM numbers are compared directly, so start 830 and end 1000 fill slots 51 to 59 (08:30 to
    // 09:50). An end at or before the start fills nothing.
    if (start <= t && t < end) {
      slotRow[s] = DaySlot{e.drseq, code, text, e.drymd};
      if (first < 0) first = s;
      last = s;
    }
  }
  // With no own slot there is no anchor, so no travel is placed either.
  if (first < 0) return;

  const DaySlot travel{e.drseq, SlotMove, QStringLiteral("移動"), e.drymd};
  // Travel overwrites any slot it reaches, including earlier entries, and is clipped at slots 0
  // and 143.
  for (int i = 1; i <= before && first - i >= 0; ++i) slotRow[first - i] = travel;
  for (int i = 1; i <= after && last + i < kDaySlots; ++i) slotRow[last + i] = travel;
}

QString PNX_DaySlotsSelect() {
  return QStringLiteral(
      "SELECT TN.TNNO, TN.TNNAME, DR.DRYMD, COALESCE(DR.DRSEQ,0) DRSEQ,"
      " COALESCE(DR.DRSTARTTIME,'0') DRSTARTTIME, COALESCE(DR.DRENDTIME,'0') DRENDTIME,"
      " COALESCE(DR.DRMOVETIME_B,0) DRMOVETIME_B, COALESCE(DR.DRMOVETIME_A,0) DRMOVETIME_A,"
      " CASE WHEN CHAR_LENGTH(COALESCE(DR.CONTENTS,''))=0 THEN CS.CSNAMER ELSE DR.CONTENTS END CSNAMER,"
      " DV.DVNAME, CT.KBN1, DV.STATUS,"
      " CASE WHEN CHAR_LENGTH(COALESCE(DR.CONTENTS,''))=0 THEN CT.CTNAME ELSE DR.CONTENTS END CTNAME"
      " FROM M_TN TN"
      " LEFT JOIN T_DR DR ON DR.TNNO = TN.TNNO AND DR.DRYMD = ?"
      " LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO"
      " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO"
      " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO"
      " WHERE ") + PNX_LiveSql(u"TN");
}

QList<DayStaffRow> PNX_ReadDaySlots(RunContext& ctx, const QDate& day, int bmno, int onlyTnno) {
  // Every live staff member gives at least one row: the entries of the day are joined on
  // the key's prefix (TNNO, DRYMD), so a member without entries gives one row of Nulls.
  QString sql = PNX_DaySlotsSelect();
  QVariantList params{day.toString(QStringLiteral("yyyyMMdd"))};
  if (bmno > 0) {
    sql += QStringLiteral(" AND TN.BMNO = ?");
    params << bmno;
  }
  if (onlyTnno > 0) {
    sql += QStringLiteral(" AND TN.TNNO = ?");
    params << onlyTnno;
  }
  // TNNO order lets the loop group a member's rows by comparing each row only with the last one.
  sql += QStringLiteral(" ORDER BY TN.TNNO, DR.DRSEQ");

  QList<DayStaffRow> rows;
  QSqlQuery q = ctx.db().exec(sql, params);
  while (q.next()) {
    const int tnno = q.value(0).toInt();
    if (rows.isEmpty() || rows.last().tnno != tnno) {
      rows.emplaceBack();
      rows.last().tnno = tnno;
      rows.last().tnname = q.value(1).toString();
    }
    if (q.value(2).isNull()) continue;  // a member without entries that day
    DayEntryRow e;
    e.drymd = q.value(2).toString();
    e.drseq = q.value(3).toInt();
    e.start = q.value(4).toString();
    e.end = q.value(5).toString();
    e.moveB = q.value(6).toInt();
    e.moveA = q.value(7).toInt();
    e.csnamer = q.value(8).toString();
    e.dvname = q.value(9).toString();
    e.kbn1 = q.value(10);
    e.status = q.value(11);
    e.ctname = q.value(12).toString();
    PNX_PlaceDayEntry(e, rows.last().slotRow);
  }
  return rows;
}
