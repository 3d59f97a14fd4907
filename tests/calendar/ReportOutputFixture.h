#pragma once

// The fixture of the report output tests: staff, customers, deals, holidays and schedule
// entries written as the program stores them, and a reader of a filled report sheet by page
// and marker.

#include <QDialog>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QVariant>

#include "TestProgram.h"
#include "platform/db/Db.h"
#include "platform/report/ReportBook.h"
#include "platform/xl/Workbook.h"

namespace rofix {

// Purposes of the default rows (planned, done, cancelled rows): 商談 1/2/3 of category 1 訪問,
// 会議 10/11/12 of category 2 社内.
constexpr int kShodanPlan = 1, kShodanDone = 2, kShodanCancel = 3;
constexpr int kKaigiDone = 11;

inline void staff(Db& db, int tnno, const QString& name, int bmno, int del = 0) {
  db.execute("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) VALUES (?, ?, ?, ?, NULL, 0, ?)",
             {tnno, name, bmno, QStringLiteral("U%1").arg(tnno), del});
}

inline void department(Db& db, int bmno, const QString& name) {
  db.execute("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (?, 1, ?, 0)", {bmno, name});
}

inline void customer(Db& db, int csno, const QString& name, const QVariant& nameR = {}) {
  db.execute("INSERT INTO M_CS (CSNO, CSNAME, CSNAMER, DEL_FLG) VALUES (?, ?, ?, 0)",
             {csno, name, nameR.isValid() ? nameR : QVariant(QMetaType::fromType<QString>())});
}

inline void deal(Db& db, int akno, const QString& name, const QString& nvymd) {
  db.execute("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, NVYMD, DEL_FLG) VALUES (?, ?, 2, 1, ?, 0)",
             {akno, name, nvymd.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(nvymd)});
}

inline void holiday(Db& db, int hlno, const QString& ymd, const QString& name) {
  db.execute("INSERT INTO M_HL (HLNO, HLYMD, HLNAME) VALUES (?, ?, ?)", {hlno, ymd, name});
}

// One schedule entry as stored: times 'HHMM' (empty: Null), travel minutes (invalid: Null),
// category and purpose row, customer and deal (0: none), interviewees, contents and notes.
inline void entry(Db& db, int tnno, const QString& drymd, int drseq, const QString& start, const QString& end,
                  const QVariant& moveB = {}, const QVariant& moveA = {}, int dvctno = 0, int dvno = 0, int csno = 0,
                  int akno = 0, const QString& cstn1 = {}, const QString& cstn2 = {}, const QString& contents = {},
                  const QString& notes = {}) {
  const auto text = [](const QString& s) { return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s); };
  const auto number = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<int>()); };
  const auto key = [](int n) { return n > 0 ? QVariant(n) : QVariant(QMetaType::fromType<int>()); };
  db.execute("INSERT INTO T_DR (TNNO, DRYMD, DRSEQ, DRSTARTTIME, DRENDTIME, DRMOVETIME_B, DRMOVETIME_A, CSNO, DVCTNO,"
             " DVNO, AKNO, CSTNNAME1, CSTNNAME2, CONTENTS, NOTES) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {tnno, drymd, drseq, text(start), text(end), number(moveB), number(moveA), key(csno), dvctno, dvno,
              key(akno), text(cstn1), text(cstn2), text(contents), text(notes)});
}

// One sheet of a filled report, addressed as the prints address it: page, marker, offsets.
class FilledSheet {
 public:
  FilledSheet(const XlSheet& sheet, const QHash<QString, QPoint>& markers) : m_sheet(sheet), m_markers(markers) {}

  int pages() const { return int(m_sheet.rowBreaks.size()) + 1; }
  // The sheet row (0-based) of a page's first row.
  int top(int page) const { return page == 0 ? 0 : m_sheet.rowBreaks[page - 1]; }
  QPoint cellOf(int page, const QString& marker, int rowOffset = 0, int colOffset = 0) const {
    const QPoint m = m_markers.value(marker.toLower().mid(2), QPoint(-1000, -1000));
    return QPoint(m.x() + colOffset, top(page) + m.y() - 1 + rowOffset);
  }
  QVariant value(int page, const QString& marker, int rowOffset = 0, int colOffset = 0) const {
    const QPoint c = cellOf(page, marker, rowOffset, colOffset);
    return m_sheet.value(c.y(), c.x());
  }
  QString text(int page, const QString& marker, int rowOffset = 0, int colOffset = 0) const {
    return value(page, marker, rowOffset, colOffset).toString();
  }
  // The cell's style at a page's (column from 0, row from 1).
  int styleAt(int page, int col, int row) const { return m_sheet.cell(top(page) + row - 1, col).style; }
  int styleOf(int page, const QString& marker, int rowOffset = 0, int colOffset = 0) const {
    const QPoint c = cellOf(page, marker, rowOffset, colOffset);
    return m_sheet.cell(c.y(), c.x()).style;
  }
  const XlSheet& sheet() const { return m_sheet; }

 private:
  const XlSheet& m_sheet;
  QHash<QString, QPoint> m_markers;
};

// The markers of a template sheet of the program folder's xlt/.
inline QHash<QString, QPoint> templateMarkers(const QString& xltFolder, const QString& report) {
  ReportBook b;
  b.open(xltFolder + u'/' + report + QStringLiteral(".xlsx"));
  return b.markers(report);
}

}  // namespace rofix
