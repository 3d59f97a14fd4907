/*
 * Keeps the cell sets of estimate rows (T_AKEXCEL) and the staged rows (T_AKESTMP) with the T_AKES
 * rows they belong to. Each cell set carries a stamp row holding its row's stored columns, and
 * reading a set gives nothing once they differ. Renumbered rows are followed by an old-to-new map,
 * given directly or, after the rows are replaced, found by matching the stamps of a snapshot.
 */
#include "estimates/EstimateRowData.h"

#include <QSet>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "core/Codes.h"
#include "estimates/EstimateFormat.h"
#include "platform/db/Db.h"

namespace {

// AKESSEQ is read but not stamped, so a row moved to another number keeps its stamp.
const QString kRowColumns = QStringLiteral(
    "SELECT AKESSEQ, AKESYMD, CAST(URIAGE AS VARCHAR(40)), CAST(ARARI AS VARCHAR(40)), AKESTNNO, AKESNO FROM T_AKES");

QString columnText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString amountText(const QVariant& v) {
  qint64 fixed = 0;
  // Parsed and written back in shortest form, so an amount stamps alike whatever trailing zeros
  // the cast gives; a text that does not parse is kept trimmed.
  if (v.isNull() || !PNX_ParseCurrency(v.toString().trimmed(), fixed)) return columnText(v);
  return PNX_CurrencyDecimalText(fixed);
}

// The stored columns of a row of kRowColumns, one text; "R" first so that it is never empty.
QString stampOf(const QSqlQuery& q) {
  return QStringList{QStringLiteral("R"), columnText(q.value(1)), amountText(q.value(2)), amountText(q.value(3)),
                     columnText(q.value(4)), columnText(q.value(5))}
      .join(u'|');
}

// Row number -> stamp for every row of the deal.
QHash<int, QString> stampsOf(Db& db, int akno) {
  QHash<int, QString> out;
  QSqlQuery q = db.exec(kRowColumns + QStringLiteral(" WHERE AKNO=?"), {akno});
  while (q.next()) out.insert(q.value(0).toInt(), stampOf(q));
  return out;
}

QList<int> rowsWithCells(Db& db, int akno) {
  QList<int> out;
  QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT AKESSEQ FROM T_AKEXCEL WHERE AKNO=?"), {akno});
  while (q.next()) out << q.value(0).toInt();
  return out;
}

void stamp(Db& db, int akno, int akesseq, const QString& text) {
  // Delete before insert keeps one stamp row per row.
  db.execute(QStringLiteral("DELETE FROM T_AKEXCEL WHERE AKNO=? AND AKESSEQ=? AND AKKBN=?"), {akno, akesseq, kEstimateRowStamp});
  db.execute(QStringLiteral("INSERT INTO T_AKEXCEL (AKNO, AKESSEQ, AKKBN, AKLINE, CELLVALUE) VALUES (?, ?, ?, 1, ?)"),
             {akno, akesseq, kEstimateRowStamp, text});
}

// The staged rows of the deal follow their rows: renumbered, or deleted with a row that has no
// new number. Negated first, as the cells are, so that no row is moved twice.
void followStaged(Db& db, int akno, const QHash<int, int>& newOf) {
  QList<int> held;
  QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT AKESSEQ FROM T_AKESTMP WHERE AKNO=?"), {akno});
  while (q.next()) held << q.value(0).toInt();
  bool moved = false;
  for (int old : held) {
    if (!newOf.contains(old)) {
      db.execute(QStringLiteral("DELETE FROM T_AKESTMP WHERE AKNO=? AND AKESSEQ=?"), {akno, old});
    } else if (newOf.value(old) != old) {
      // With 1→2 and 2→3, moving 1 straight to 2 would merge it with row 2's set, which the next
      // step then carries to 3.
      db.execute(QStringLiteral("UPDATE T_AKESTMP SET AKESSEQ=? WHERE AKNO=? AND AKESSEQ=?"), {-newOf.value(old), akno, old});
      moved = true;
    }
  }
  // Flips every negative number of the deal, so the deal's rows must hold positive numbers before
  // the call.
  if (moved) db.execute(QStringLiteral("UPDATE T_AKESTMP SET AKESSEQ=-AKESSEQ WHERE AKNO=? AND AKESSEQ<0"), {akno});
}

}  // namespace

QString PNX_EstimateRowStamp(Db& db, int akno, int akesseq) {
  QSqlQuery q = db.exec(kRowColumns + QStringLiteral(" WHERE AKNO=? AND AKESSEQ=?"), {akno, akesseq});
  return q.next() ? stampOf(q) : QString();
}

void PNX_MoveEstimateRowCells(Db& db, int akno, const QHash<int, int>& newOf) {
  const QList<int> held = rowsWithCells(db, akno);
  if (held.isEmpty()) return;
  // Negated first: moving a set onto a number another set still holds would collide with the key.
  QList<int> moved;
  for (int old : held) {
    if (!newOf.contains(old)) {
      db.execute(QStringLiteral("DELETE FROM T_AKEXCEL WHERE AKNO=? AND AKESSEQ=?"), {akno, old});
      continue;
    }
    // Every kept set is moved and restamped, even one whose number stays.
    db.execute(QStringLiteral("UPDATE T_AKEXCEL SET AKESSEQ=? WHERE AKNO=? AND AKESSEQ=?"), {-newOf.value(old), akno, old});
    moved << newOf.value(old);
  }
  if (moved.isEmpty()) return;
  db.execute(QStringLiteral("UPDATE T_AKEXCEL SET AKESSEQ=-AKESSEQ WHERE AKNO=? AND AKESSEQ<0"), {akno});
  // Stamps are read after the move: a set takes the columns of the row now at its number, so
  // PNX_EstimateRowCells accepts it there; a number with no row loses its set.
  const QHash<int, QString> stamps = stampsOf(db, akno);
  for (int seq : moved) {
    if (stamps.contains(seq))
      stamp(db, akno, seq, stamps.value(seq));
    else
      db.execute(QStringLiteral("DELETE FROM T_AKEXCEL WHERE AKNO=? AND AKESSEQ=?"), {akno, seq});
  }
}

void PNX_FollowEstimateRows(Db& db, int akno, const QList<std::optional<int>>& origins) {
  QHash<int, int> newOf;
  // Row i + 1 came from origins[i], none for a new row; only the first row naming an old number
  // takes its sets. Origins {2, none, 1} give 2→1 and 1→3, and old row 3 loses its cells and
  // staged rows.
  for (int i = 0; i < origins.size(); ++i)
    if (origins[i] && !newOf.contains(*origins[i])) newOf.insert(*origins[i], i + 1);
  PNX_MoveEstimateRowCells(db, akno, newOf);
  followStaged(db, akno, newOf);
}

HeldEstimateRows PNX_HeldEstimateRows(Db& db) {
  HeldEstimateRows out;
  // For each deal holding cells or staged rows: the numbers held and the stamps of all its
  // estimate rows, to be taken before the rows are replaced.
  QSqlQuery q = db.exec(QStringLiteral("SELECT DISTINCT AKNO, AKESSEQ FROM T_AKEXCEL UNION SELECT DISTINCT AKNO, AKESSEQ FROM T_AKESTMP"));
  while (q.next()) out.held[q.value(0).toInt()].insert(q.value(1).toInt());
  for (auto deal = out.held.cbegin(); deal != out.held.cend(); ++deal) out.stamps.insert(deal.key(), stampsOf(db, deal.key()));
  return out;
}

void PNX_FollowReplacedEstimateRows(Db& db, const HeldEstimateRows& before) {
  for (auto deal = before.held.cbegin(); deal != before.held.cend(); ++deal) {
    const int akno = deal.key();
    const QHash<int, QString> was = before.stamps.value(akno);
    // Before 1 A, 2 B, 3 C and after 1 B, 2 C: no number keeps its stamp, the second pass gives
    // 2→1 and 3→2, and row 1's set, matching nothing, is deleted.
    const QHash<int, QString> now = stampsOf(db, akno);
    QList<int> rows = was.keys();
    std::sort(rows.begin(), rows.end());
    QHash<int, int> newOf;
    QSet<int> taken;
    // Every earlier row is placed, whether it holds anything or not, so that a row holding
    // something is never given the place of another that moved.
    for (int n : rows)
      if (now.contains(n) && now.value(n) == was.value(n)) {
        newOf.insert(n, n);
        taken.insert(n);
      }
    // Two rows stored alike cannot be told apart: a set is better lost than shown for another
    // estimate.
    for (int n : rows) {
      if (newOf.contains(n)) continue;
      QList<int> same;
      for (auto m = now.cbegin(); m != now.cend(); ++m)
        if (m.value() == was.value(n) && !taken.contains(m.key())) same << m.key();
      if (same.size() != 1) continue;
      newOf.insert(n, same.first());
      taken.insert(same.first());
    }
    // A row edited in place keeps its number unless another row took it; rows still unplaced lose
    // their sets.
    for (int n : rows)
      if (!newOf.contains(n) && now.contains(n) && !taken.contains(n)) {
        newOf.insert(n, n);
        taken.insert(n);
      }
    PNX_MoveEstimateRowCells(db, akno, newOf);
    followStaged(db, akno, newOf);
  }
}

void PNX_StoreEstimateRowCells(Db& db, int akno, int akesseq, const QList<EstimateCellValue>& cells) {
  // The whole set is replaced, stamp included; an empty value is stored as a typed NULL.
  db.execute(QStringLiteral("DELETE FROM T_AKEXCEL WHERE AKNO=? AND AKESSEQ=?"), {akno, akesseq});
  for (const EstimateCellValue& c : cells)
    db.execute(QStringLiteral("INSERT INTO T_AKEXCEL (AKNO, AKESSEQ, AKKBN, AKLINE, CELLVALUE) VALUES (?, ?, ?, ?, ?)"),
               {akno, akesseq, c.akkbn, c.akline,
                c.value.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(c.value)});
  const QString now = PNX_EstimateRowStamp(db, akno, akesseq);
  // With no row at that number no stamp is written, and the set is then read back unchecked.
  if (!now.isEmpty()) stamp(db, akno, akesseq, now);
}

QHash<int, QStringList> PNX_EstimateRowCells(Db& db, int akno, int akesseq) {
  QHash<int, QStringList> values;
  QString stamped;
  bool hasStamp = false;
  QSqlQuery q = db.exec(QStringLiteral("SELECT AKKBN, CELLVALUE FROM T_AKEXCEL WHERE AKNO=? AND AKESSEQ=? ORDER BY AKKBN, AKLINE"),
                        {akno, akesseq});
  while (q.next()) {
    const QString value = q.value(1).isNull() ? QString() : q.value(1).toString();
    if (q.value(0).toInt() == kEstimateRowStamp) {
      hasStamp = true;
      stamped = value;
      continue;
    }
    values[q.value(0).toInt()].append(value);
  }
  // A changed or deleted row gives another current stamp (empty when gone), and then the whole set
  // reads as empty.
  if (hasStamp && stamped != PNX_EstimateRowStamp(db, akno, akesseq)) return {};
  return values;
}
