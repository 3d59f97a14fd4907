/*
 * Builds the day-list lines of schedule entries and works on one staff member's day in T_DR. A row
 * from kDRListSelect becomes a DRListRow, then PNX_DRTimeText and PNX_DRColorItem turn it into one
 * or two coloured lines that carry the entry's keys. dayAsShown renders stored entries through the
 * same path, so the delete routines can check that a day still shows what a screen showed before
 * removing anything. The file also holds helpers for existence checks, customer and deal lookup,
 * week starts and time parsing.
 */
#include "schedule/DayReport.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include "core/DateInput.h"
#include "platform/db/Db.h"
#include "platform/text/Cp932.h"
#include "schedule/EntryStore.h"

namespace {

// The widest full line, in code page 932 bytes; a line one byte longer splits into two.
constexpr int kOneLineBytes = 25;

// A stored time as four digits ("930" -> "0930"); Null gives an empty text, any other text
// stays as it is.
QString fourDigits(const QVariant& v) {
  if (v.isNull()) return {};
  const QString s = v.toString().trimmed();
  // As stored: four digits already.
  if (s.size() == 4 && PNX_AllDigits(s)) return s;
  bool ok = false;
  const int n = s.toInt(&ok);
  // A text that is not a number, or a negative one, comes back untrimmed as stored.
  if (!ok || n < 0) return v.toString();
  return QStringLiteral("%1").arg(n, 4, 10, QChar(u'0'));
}

QString textOf(const QSqlRecord& row, const char* name) {
  const QVariant v = row.value(QLatin1String(name));
  return v.isNull() ? QString() : v.toString();
}

}  // namespace

void PNX_DRTimeText(const QString& start, const QString& end, const QString& csName, const QString& contents,
                    QStringList& lines, bool& hasTime, const QString& dvName, const QString& ctName) {
  const QString s = PNX_HMStringToTimeString(start);
  const QString e = PNX_HMStringToTimeString(end);
  QString timeText;
  // There is a time text unless both sides read 00:00 or both are blank.
  hasTime = (s != QLatin1String("00:00") || e != QLatin1String("00:00")) &&
            (!s.trimmed().isEmpty() || !e.trimmed().isEmpty());
  if (hasTime) timeText = s + QStringLiteral("～") + e;
  QString name = contents;
  if (name.trimmed().isEmpty()) name = csName;
  if (name.trimmed().isEmpty()) name = dvName;
  if (name.trimmed().isEmpty()) name = ctName;
  // Without a time text, the full line starts with the blank.
  const QString full = timeText + u' ' + name;
  if (Cp932::byteWidth(full) > kOneLineBytes)
    lines = QStringList{timeText, name};
  else
    lines = QStringList{full};
}

ColorTable::Item PNX_DRColorItem(const QVariant& kbn1, const QVariant& status, bool hasTime) {
  const int kind = kbn1.isNull() ? 0 : kbn1.toInt();
  const int st = status.isNull() ? 0 : status.toInt();
  // Status 3 is checked before the kind rules, so kind 4 with status 3 gives LVCANCEL, not LVHL.
  if (st == 3 && kind != 1) return ColorTable::LVCANCEL;
  if (st == 3 && kind == 1) return ColorTable::LVNOVISIT;
  if (kind == 4) return ColorTable::LVHL;
  if (kind == 2) return ColorTable::LVLOCAL;
  // The fallback for an entry with no time, or with status 1, once no kind rule has matched.
  if (st == 1 || !hasTime) return ColorTable::LVPLAN;
  return ColorTable::LVNORMAL;
}

DRListRow DRListRow::fromRecord(const QSqlRecord& row) {
  DRListRow r;
  r.tnno = textOf(row, "TNNO");
  r.drymd = textOf(row, "DRYMD");
  r.drseq = textOf(row, "DRSEQ");
  r.start = row.value(QStringLiteral("DRSTARTTIME"));
  r.end = row.value(QStringLiteral("DRENDTIME"));
  r.contents = textOf(row, "CONTENTS");
  r.csnamer = textOf(row, "CSNAMER");
  r.dvname = textOf(row, "DVNAME");
  r.ctname = textOf(row, "CTNAME");
  r.kbn1 = row.value(QStringLiteral("KBN1"));
  r.status = row.value(QStringLiteral("STATUS"));
  return r;
}

void PNX_AddDRListItem(QList<DRListLine>& dayList, const ColorTable& colors, const DRListRow& row) {
  QStringList lines;
  bool hasTime = false;
  PNX_DRTimeText(fourDigits(row.start), fourDigits(row.end), row.csnamer, row.contents, lines, hasTime, row.dvname,
                 row.ctname);
  const int color = colors.value(PNX_DRColorItem(row.kbn1, row.status, hasTime));
  const QStringList keys{row.tnno, row.drymd, row.drseq};
  // Each line of a two-line entry gets the same colour and the same three keys, so either line
  // leads back to the entry.
  for (const QString& line : lines) dayList.append(DRListLine{line, color, keys});
}

void PNX_AddDRListItem(QList<DRListLine>& dayList, const ColorTable& colors, const QSqlRecord& row) {
  PNX_AddDRListItem(dayList, colors, DRListRow::fromRecord(row));
}

// A customer without a short name is named by its name; the import stores an empty short name
// where the editor stores Null (Firebird compares blanks alike with the empty text).
const char* const kDRListSelect =
    "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.CONTENTS,"
    " COALESCE(NULLIF(CS.CSNAMER, ''), CS.CSNAME) CSNAMER, DV.DVMARK, DR.DVCTNO, DR.DVNO, DV.DVNAME, CT.CTNAME, CT.KBN1,"
    " DV.STATUS"
    " FROM ((T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO)"
    " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO)"
    " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO";

namespace {

// Each stored entry of the day with the lines the calendar shows for it, in DRSEQ order.
QList<std::pair<int, QStringList>> dayAsShown(RunContext& ctx, int tnno, const QString& drymd) {
  QList<std::pair<int, QStringList>> day;
  QSqlQuery q = ctx.db().exec(QString::fromUtf8(kDRListSelect) +
                                  QStringLiteral(" WHERE DR.TNNO = ? AND DR.DRYMD = ? ORDER BY DR.DRSEQ"),
                              {tnno, drymd});
  while (q.next()) {
    QList<DRListLine> shown;
    // The lines are built by the same routine the calendars use, so they compare like for like
    // with what a screen showed.
    PNX_AddDRListItem(shown, ctx.colors, q.record());
    QStringList texts;
    for (const DRListLine& line : shown) texts.append(line.text);
    day.append({q.value(QStringLiteral("DRSEQ")).toInt(), texts});
  }
  return day;
}

}  // namespace

std::optional<int> PNX_EntryShownAs(RunContext& ctx, int tnno, const QString& drymd, int drseq,
                                    const QStringList& lines) {
  std::optional<int> found;
  for (const auto& [seq, texts] : dayAsShown(ctx, tnno, drymd)) {
    if (texts != lines) continue;
    // The entry at its old DRSEQ wins outright; otherwise the first match in DRSEQ order is kept.
    if (seq == drseq) return seq;
    if (!found) found = seq;
  }
  return found;
}

bool PNX_DayShownAs(RunContext& ctx, int tnno, const QString& drymd, const QList<QStringList>& entries) {
  QList<QStringList> stored;
  for (const auto& entry : dayAsShown(ctx, tnno, drymd)) stored.append(entry.second);
  // List equality also catches a changed order or count: one entry more or less makes it false.
  return stored == entries;
}

DRListLine PNX_DRNewItemLine(const ColorTable& colors) {
  return DRListLine{QStringLiteral("新規追加"), colors.value(ColorTable::LVNEW), {}};
}

bool PNX_DeleteData(RunContext& ctx, const QString& drymd, int drseq, int tnno, const QStringList& shown) {
  return PNX_RunStoreAction(ctx, QStringLiteral("PNX_DeleteData"), [&] {
    EntryStore store(ctx);
    // Without shown lines, the entry is removed by its key as given; with them, the lookup is
    // handed over as a callback instead of being run here.
    if (shown.isEmpty())
      store.deleteEntry(tnno, drymd, drseq);
    else
      store.deleteEntryFound(tnno, drymd, [&] { return PNX_EntryShownAs(ctx, tnno, drymd, drseq, shown); });
  });
}

bool PNX_DeleteData_Day(RunContext& ctx, const QString& drymd, int tnno,
                        const std::optional<QList<QStringList>>& shown, bool* changed) {
  // Reset first, so a false result from any other failure leaves changed false.
  if (changed) *changed = false;
  return PNX_RunStoreAction(ctx, QStringLiteral("PNX_DeleteData_Day"), [&] {
    std::function<bool()> asShown;
    // Left empty when no lines were given, so deleteDay gets no check to run.
    if (shown) asShown = [&] { return PNX_DayShownAs(ctx, tnno, drymd, *shown); };
    try {
      EntryStore(ctx).deleteDay(tnno, drymd, asShown);
    } catch (const DayChangedRefusal&) {
      // The refusal is rethrown after it is marked, so it still ends the action as a refusal.
      if (changed) *changed = true;
      throw;
    }
  });
}

bool PNX_ExistsDR(RunContext& ctx, int tnno, int drymd, int csno, int akno) {
  // Only fixed fragments go into the text; each value is bound.
  QString sql = QStringLiteral("SELECT FIRST 1 TNNO FROM T_DR WHERE 1=1");
  QVariantList params;
  if (tnno > 0) {
    sql += QStringLiteral(" AND TNNO = ?");
    params << tnno;
  }
  if (drymd > 0) {
    sql += QStringLiteral(" AND DRYMD = ?");
    // DRYMD is bound as text, the number written in decimal.
    params << QString::number(drymd);
  }
  if (csno > 0) {
    sql += QStringLiteral(" AND CSNO = ?");
    params << csno;
  }
  if (akno > 0) {
    sql += QStringLiteral(" AND AKNO = ?");
    params << akno;
  }
  // Parameters are appended in the order of their placeholders.
  return ctx.db().exists(sql, params);
}

void PNX_GetDRCustomerDeal(RunContext& ctx, const DRListLine* selected, int& csno, int& akno, int tnno) {
  csno = 0;
  akno = 0;
  // With no line or no keys the results stay 0 and 0, and no query runs.
  if (!selected || selected->subItems.size() < 2) return;
  const QString drymd = selected->subItems.value(1);
  const int drseq = selected->subItems.value(2).toInt();
  QSqlQuery q = ctx.db().exec(QStringLiteral("SELECT COALESCE(CSNO, 0), COALESCE(AKNO, 0) FROM T_DR "
                                             "WHERE TNNO = ? AND DRYMD = ? AND DRSEQ = ?"),
                              {tnno, drymd, drseq});
  // With no matching row the zeros set above stand; COALESCE also turns a Null CSNO or AKNO into
  // 0.
  if (!q.next()) return;
  csno = q.value(0).toInt();
  akno = q.value(1).toInt();
}

QDate PNX_WeekStartDate(const QDate& date) {
  if (!date.isValid()) return {};
  // A Wednesday (3) moves back 2 days; a Sunday (7) moves back 6.
  return date.addDays(1 - date.dayOfWeek());  // Qt counts Monday 1 .. Sunday 7
}

QDate PNX_WeekStartDate(const QString& date) {
  QDate d = QDate::fromString(date, QStringLiteral("yyyy/MM/dd"));
  // The slash form is tried first; a text that fits neither leaves d invalid.
  if (!d.isValid()) d = QDate::fromString(date, QStringLiteral("yyyyMMdd"));
  return PNX_WeekStartDate(d);
}

namespace {
// A whole number as the stored times write it: blanks around, an optional sign, digits.
int wholeNumber(const QString& part) {
  static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\d+\\s*$"));
  bool ok = false;
  // The pattern check comes before toInt; " 09" gives 9, while "9a" or an empty part leaves ok
  // false.
  const int n = number.match(part).hasMatch() ? part.trimmed().toInt(&ok) : 0;
  if (!ok) throw std::runtime_error(QStringLiteral("型が一致しません。(%1)").arg(part).toStdString());
  return n;
}
}  // namespace

int PNX_HMStringToMinutes(const QString& text, int hourDigits, int minuteDigits) {
  // For "09:30" with 2 and 2, the parts "09" and "30" give 9 * 60 + 30 = 570.
  return wholeNumber(text.left(hourDigits)) * 60 + wholeNumber(text.right(minuteDigits));
}
