/*
 * Builds the detail query behind one line of the analysis list and turns each entry into grid
 * lines. PNX_AZDetailSQL returns the SELECT text with its bound values. AnalysisDetailEntry::read
 * maps its columns by position, so the column order of the SELECT and the indexes in read must
 * change together. PNX_AZDetailLines formats an entry into lines of four texts and takes the notes
 * column from PNX_AZDetailSplitNotes, so a note longer than three lines adds lines to the entry.
 */
#include "analysis/AnalysisDetail.h"

#include <QSqlQuery>

#include "core/DateInput.h"
#include "core/TextUtil.h"

namespace {

// A stored time as HH:MM; a three-character time ("930") is 09:30. Empty when it is no time.
QString timeText(const QVariant& stored) {
  // A Null time gives empty text rather than a converted blank.
  if (stored.isNull()) return {};
  QString hhmm = stored.toString().trimmed();
  // "930" becomes "0930" before conversion; four-character times are left as they are.
  if (hhmm.size() == 3) hhmm.prepend(QLatin1Char('0'));
  return PNX_HMStringToTimeString(hhmm);
}

// Null gives empty text; any other value gives its integer as text.
QString number(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toInt()); }

// Text that is empty or only whitespace becomes a single blank.
QString orBlank(const QString& s) { return s.trimmed().isEmpty() ? QStringLiteral(" ") : s; }

}  // namespace

SqlText PNX_AZDetailSQL(const AnalysisDetailKeys& keys) {
  SqlText out;
  out.sql = QStringLiteral(
                "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ, DR.DRSTARTTIME, DR.DRENDTIME, DR.DRMOVETIME_B, DR.DRMOVETIME_A,"
                " CASE WHEN CHAR_LENGTH(TRIM(COALESCE(DR.DRSTARTTIME,''))) = 0"
                " OR CHAR_LENGTH(TRIM(COALESCE(DR.DRENDTIME,''))) = 0 THEN NULL ELSE ") +
            PNX_SqlEntryMinutes(QStringLiteral("DR.")) +
            QStringLiteral(
                " END AS HHSS,"
                " DR.CSNO, DR.CONTENTS,"
                " CASE WHEN CHAR_LENGTH(COALESCE(DR.CONTENTS,''))=0 THEN CS.CSNAME ELSE DR.CONTENTS END CSNAME,"
                " DR.CSTNNAME1, DR.CSTNNAME2, DR.NOTES, AK.AKNAME, TN.TNNAME,"
                " CASE WHEN CHAR_LENGTH(COALESCE(DV.DVNAME,''))=0 THEN CT.CTNAME ELSE DV.DVNAME END DVNAME"
                " FROM T_DR DR"
                " LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO"
                " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO"
                " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO"
                " LEFT JOIN M_AK AK ON DR.AKNO = AK.AKNO"
                " LEFT JOIN M_TN TN ON DR.TNNO = TN.TNNO"
                " WHERE DR.DRYMD BETWEEN ? AND ?");
  // The dates are bound as yyyymmdd text ahead of the five key values.
  out.params << QString::number(keys.fromYmd) << QString::number(keys.toYmd);
  // The order of this table fixes the order of the key parameters after the two dates.
  const std::pair<const char*, int> conditions[] = {
      {"TNNO", keys.tnno}, {"CSNO", keys.csno}, {"AKNO", keys.akno}, {"DVNO", keys.dvno}, {"DVCTNO", keys.dvctno}};
  for (const auto& [column, key] : conditions) {
    const QString c = QStringLiteral("DR.") + QLatin1String(column);
    // A key of 0 matches Null and 0; as an expression it keeps the read on the key (TNNO,
    // DRYMD) instead of gathering every entry without a deal or customer from their indexes.
    if (key >= 1)
      out.sql += QStringLiteral(" AND %1 = ?").arg(c);
    else
      out.sql += QStringLiteral(" AND COALESCE(%1, 0) = ?").arg(c);
    // The key is bound even when it is 0, which matches the COALESCE(..., 0) form.
    out.params << key;
  }
  out.sql += QStringLiteral(" ORDER BY DR.DRYMD DESC, DR.DRSEQ DESC, DR.DRSTARTTIME DESC");
  return out;
}

// Indexes follow the SELECT: 0 TNNO, 2 DRSEQ, 8 CSNO and 9 CONTENTS are not kept, and 10 is the
// contents-or-customer name.
AnalysisDetailEntry AnalysisDetailEntry::read(const QSqlQuery& q) {
  AnalysisDetailEntry e;
  e.drymd = q.value(1).toString();
  e.startTime = q.value(3);
  e.endTime = q.value(4);
  e.moveB = q.value(5);
  e.moveA = q.value(6);
  e.minutes = q.value(7);
  e.customer = q.value(10).toString();
  e.cstnName1 = q.value(11).toString();
  e.cstnName2 = q.value(12).toString();
  e.notes = q.value(13).toString();
  e.akName = q.value(14).toString();
  e.tnName = q.value(15).toString();
  e.dvName = q.value(16).toString();
  return e;
}

QStringList PNX_AZDetailSplitNotes(const QString& notes) {
  // Empty notes give three empty lines, which fill the first three grid lines.
  if (notes.isEmpty()) return {QString(), QString(), QString()};
  QString text = notes;
  // CRLF is replaced first, so it becomes one break rather than two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines;
  for (const QString& part : text.split(QLatin1Char('\n'))) lines += PNX_TextWrapOS(part);
  return lines;
}

QList<QStringList> PNX_AZDetailLines(const AnalysisDetailEntry& e) {
  const QStringList notes = PNX_AZDetailSplitNotes(e.notes);
  // There are at least three lines, and five note lines give five grid lines.
  const int count = qMax(3, int(notes.size()));
  const QString blank = QStringLiteral(" ");
  QList<QStringList> lines;
  lines.reserve(count);
  lines.append({QStringLiteral("【") + e.tnName + QStringLiteral("】") + PNX_YMDStringToDateString(e.drymd),
                timeText(e.startTime) + QStringLiteral("～") + timeText(e.endTime) + QLatin1Char('(') +
                    number(e.moveB) + QLatin1Char(',') + number(e.moveA) + QLatin1Char(')'),
                e.dvName, notes.value(0)});
  // A Null minutes value shows as "0分", since PNX_AZTimeText(0) returns that.
  lines.append({orBlank(e.customer), PNX_AZTimeText(e.minutes.isNull() ? 0 : e.minutes.toInt()), e.cstnName1,
                notes.value(1)});
  const QString deal = orBlank(e.akName);
  lines.append({deal, deal, e.cstnName2, notes.value(2)});
  // Lines past the third are blanks apart from the notes column; notes.value(i) returns empty text
  // past the end of the list.
  for (int i = 3; i < count; ++i) lines.append({blank, blank, blank, notes.value(i)});
  return lines;
}
