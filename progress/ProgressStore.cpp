#include "progress/ProgressStore.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QThread>

#include "core/RecordEdit.h"
#include "core/ChoiceAsRead.h"
#include "core/Codes.h"
#include "core/RowFingerprint.h"
#include "core/RunContext.h"
#include "core/StoreRefusal.h"
#include "core/SumOverflow.h"
#include "platform/db/Db.h"
#include "progress/ProgressCalc.h"

const char* const kNoRollUpRightText = "他の担当者の実績を集計する権限がありません。";

namespace {

constexpr int kAttempts = 8;
// Amounts go in and come out as text, decimals in the database: the driver would take them
// through a double, which holds four decimals only up to about 9e11.
const QString kDecimal = QStringLiteral("CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,4))");

QVariant decimal(const std::optional<qint64>& v) {
  return v ? QVariant(PNX_CurrencyText(*v)) : QVariant(QMetaType::fromType<QString>());
}

std::optional<qint64> amountOf(const QVariant& v) {
  qint64 value = 0;
  if (!PNX_DbCurrency(v, value)) return std::nullopt;
  return value;
}

// A staff member's months: what the targets editor shows and writes back.
const QString kTargetRows = QStringLiteral(
    "SELECT YM, CAST(M_URIAGE AS VARCHAR(40)), CAST(J_URIAGE AS VARCHAR(40)), CAST(M_ARARI AS VARCHAR(40)), "
    "CAST(J_ARARI AS VARCHAR(40)) FROM T_PROGRESS WHERE TNNO = ? AND YM BETWEEN ? AND ? ORDER BY YM");

// The staff member whose actuals a checkpoint row holds: the screen offers live ones only.
const RecordKind kStaffOfRow{"SELECT 1 FROM M_TN WHERE TNNO = ?", "SELECT 1 FROM M_TN WHERE TNNO = ?", "担当者",
                             "他のユーザまたはCSVの取込", true};

// A month as the editor shows it: without a row, its four values are empty.
QByteArray printOfMissingMonth(const QString& ym) {
  RowFingerprint print;
  const QVariant none(QMetaType::fromType<QString>());
  print.addValues({ym, none, none, none, none});
  return print.result();
}

// "2026年04月、2026年05月": the months a refusal names, the first few of them.
QString monthNames(const QStringList& yms) {
  constexpr int kNamed = 6;
  QStringList names;
  for (const QString& ym : yms.mid(0, kNamed)) names << ym.left(4) + QStringLiteral("年") + ym.mid(4, 2) + QStringLiteral("月");
  QString text = names.join(QStringLiteral("、"));
  if (yms.size() > kNamed) text += QStringLiteral("ほか%1か月").arg(yms.size() - kNamed);
  return text;
}

// A month's sum that the database cannot make would be written as 0: it is refused instead.
void checkSums(const QSqlQuery& q) {
  PNX_ReadSums(QStringLiteral("売上・粗利の実績"), [&] { Db::checkFetch(q); });
}

}  // namespace

ProgressStore::ProgressStore(Db& db) : m_db(db) {}

void ProgressStore::inTransaction(const std::function<void()>& work) {
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction tx(m_db);
      work();
      tx.commit();
      return;
    } catch (const DbError& e) {
      // Two users writing one month at once meet as an update conflict or a duplicate key:
      // the later one reads the month afresh and writes again.
      if ((!e.isLockConflict() && !e.isKeyViolation()) || attempt >= kAttempts) throw;
    }
    QThread::msleep(QRandomGenerator::global()->bounded(5, 30) * attempt);
  }
}

std::optional<ProgressStore::DayActuals> ProgressStore::dayActuals(int tnno, const QDate& day) {
  QSqlQuery q = m_db.execExact(QStringLiteral("SELECT CAST(JISSEKI_U AS VARCHAR(40)), CAST(JISSEKI_A AS VARCHAR(40)) "
                                              "FROM T_PROGRESS_J WHERE TNNO = ? AND YMD = ?"),
                               {tnno, day.toString(QStringLiteral("yyyyMMdd"))});
  if (!q.next()) return std::nullopt;
  return DayActuals{amountOf(q.value(0)).value_or(0), amountOf(q.value(1)).value_or(0)};
}

namespace {

ColumnValues actualColumns(const ProgressStore::DayActuals& a) {
  return {{"JISSEKI_U", PNX_CurrencyText(a.sales)}, {"JISSEKI_A", PNX_CurrencyText(a.grossProfit)}};
}

}  // namespace

bool ProgressStore::enterActual(int tnno, const QDate& day, qint64 sales, qint64 grossProfit,
                                const std::optional<DayActuals>& read, const std::optional<DayActuals>& shown) {
  const ColumnValues now = actualColumns({sales, grossProfit});
  const ColumnValues changed = (shown ? RecordEdit({}, actualColumns(*shown)) : RecordEdit()).changed(now);
  if (changed.isEmpty()) return false;
  const QString ymd = day.toString(QStringLiteral("yyyyMMdd"));
  const QString ym = ymd.left(6);
  inTransaction([&] {
    const QString name = m_db.scalar(QStringLiteral("SELECT TNNAME FROM M_TN WHERE TNNO = ?"), {tnno}).toString().trimmed();
    PNX_ConfirmRecordThere(m_db, kStaffOfRow, {tnno}, name, false, QStringLiteral("表示を読み込み直します"));
    // The user typed over the day as read: a figure another user entered for the day since, or
    // a row added or deleted, would be overwritten or mixed with his without a word.
    if (dayActuals(tnno, day) != read) {
      const QString staff = name.isEmpty() ? QStringLiteral("この担当者") : QStringLiteral("担当者「%1」").arg(name);
      throw RecordChangedRefusal(PNX_RecordChangedText(staff + QStringLiteral("の") + day.toString(QStringLiteral("yyyy年MM月dd日")) +
                                                           QStringLiteral("の実績"),
                                                       QStringLiteral("他のユーザ"), QStringLiteral("実績")),
                                 false);
    }
    // The row read and confirmed just now gets the values changed; a new day gets both.
    if (read)
      PNX_UpdateColumns(m_db, "T_PROGRESS_J", changed, "", "TNNO = ? AND YMD = ?", {tnno, ymd}, kDecimal);
    else
      m_db.execute(QStringLiteral("UPDATE OR INSERT INTO T_PROGRESS_J (TNNO, YMD, JISSEKI_U, JISSEKI_A) VALUES (?, ?, %1, %1) "
                                  "MATCHING (TNNO, YMD)")
                       .arg(kDecimal),
                   {tnno, ymd, now.value("JISSEKI_U"), now.value("JISSEKI_A")});
    step(QStringLiteral("resum"));
    QSqlQuery q = m_db.execExact(QStringLiteral("SELECT CAST(SUM(JISSEKI_U) AS VARCHAR(40)), CAST(SUM(JISSEKI_A) AS VARCHAR(40)) FROM T_PROGRESS_J "
                                                "WHERE TNNO = ? AND YMD BETWEEN ? AND ?"),
                                 {tnno, ym + QStringLiteral("00"), ym + QStringLiteral("99")});
    std::optional<qint64> u, a;
    if (q.next()) {
      u = amountOf(q.value(0));
      a = amountOf(q.value(1));
    }
    checkSums(q);
    m_db.execute(QStringLiteral("UPDATE OR INSERT INTO T_PROGRESS (TNNO, YM, J_URIAGE, J_ARARI) VALUES (?, ?, %1, %1) "
                                "MATCHING (TNNO, YM)")
                     .arg(kDecimal),
                 {tnno, ym, decimal(u.value_or(0)), decimal(a.value_or(0))});
  });
  return true;
}

void ProgressStore::rollUp(const RunContext& by, int tnno, int year) {
  if (by.referMode == 0 && tnno != by.login.tnno) throw StoreRefusal(QString::fromUtf8(kNoRollUpRightText));
  const QString y = QString::number(year);
  inTransaction([&] {
    if (!m_db.exists(QStringLiteral("SELECT 1 FROM T_PROGRESS WHERE TNNO = ? AND YM BETWEEN ? AND ?"),
                     {tnno, y + QStringLiteral("01"), y + QStringLiteral("12")})) {
      for (int m = 1; m <= 12; ++m)
        m_db.execute(QStringLiteral("INSERT INTO T_PROGRESS (TNNO, YM) VALUES (?, ?)"),
                     {tnno, y + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'))});
    }
    step(QStringLiteral("updates"));
    QSqlQuery q = m_db.execExact(QStringLiteral("SELECT LEFT(YMD, 6), CAST(SUM(JISSEKI_U) AS VARCHAR(40)), CAST(SUM(JISSEKI_A) AS VARCHAR(40)) FROM T_PROGRESS_J "
                                                "WHERE TNNO = ? AND YMD BETWEEN ? AND ? GROUP BY LEFT(YMD, 6)"),
                                 {tnno, y + QStringLiteral("0100"), y + QStringLiteral("1299")});
    QHash<QString, QPair<qint64, qint64>> sums;
    while (q.next()) sums.insert(q.value(0).toString(), {amountOf(q.value(1)).value_or(0), amountOf(q.value(2)).value_or(0)});
    checkSums(q);
    for (int m = 1; m <= 12; ++m) {
      const QString ym = y + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
      const QPair<qint64, qint64> s = sums.value(ym, {0, 0});
      m_db.execute(QStringLiteral("UPDATE T_PROGRESS SET J_URIAGE = %1, J_ARARI = %1 WHERE TNNO = ? AND YM = ?").arg(kDecimal),
                   {PNX_CurrencyText(s.first), PNX_CurrencyText(s.second), tnno, ym});
    }
  });
}

QList<ProgressStore::TargetMonth> ProgressStore::loadTargets(int tnno, int fiscalYear, int accountMonth,
                                                             TargetPrints* prints) {
  const QDate first(fiscalYear, accountMonth, 1);
  const QString from = first.toString(QStringLiteral("yyyyMM"));
  const QString to = first.addMonths(11).toString(QStringLiteral("yyyyMM"));
  QSqlQuery q = m_db.execExact(kTargetRows, {tnno, from, to});
  const int columns = Db::columnCount(q);
  QHash<QString, TargetMonth> rows;
  TargetPrints read;
  while (q.next()) {
    TargetMonth m{q.value(0).toString(), amountOf(q.value(1)), amountOf(q.value(2)), amountOf(q.value(3)),
                  amountOf(q.value(4))};
    rows.insert(m.ym, m);
    // Of the very row the editor shows.
    RowFingerprint print;
    print.addRow(q, columns);
    read.insert(m.ym, print.result());
  }
  QList<TargetMonth> out;
  for (int i = 0; i < 12; ++i) {
    const QString ym = first.addMonths(i).toString(QStringLiteral("yyyyMM"));
    out << rows.value(ym, TargetMonth{ym, {}, {}, {}, {}});
    if (prints) prints->insert(ym, read.contains(ym) ? read.value(ym) : printOfMissingMonth(ym));
  }
  return out;
}

namespace {

ColumnValues targetColumns(const ProgressStore::TargetMonth& m) {
  return {{"M_URIAGE", decimal(m.salesTarget)}, {"J_URIAGE", decimal(m.salesActual)},
          {"M_ARARI", decimal(m.grossTarget)},  {"J_ARARI", decimal(m.grossActual)}};
}

}  // namespace

ProgressStore::TargetPrints ProgressStore::saveTargets(int tnno, const QList<TargetMonth>& months,
                                                       const TargetPrints& read, const QString& staffName,
                                                       const QList<TargetMonth>* shown) {
  if (months.isEmpty()) return {};
  QString from = months.first().ym, to = from;
  for (const TargetMonth& m : months) {
    from = std::min(from, m.ym);
    to = std::max(to, m.ym);
  }
  const auto printOf = [](const TargetPrints& rows, const QString& ym) {
    return rows.contains(ym) ? rows.value(ym) : printOfMissingMonth(ym);
  };
  TargetPrints stored;
  inTransaction([&] {
    // Targets of a staff member deleted since would be rows nobody sees again.
    PNX_ConfirmRecordThere(m_db, kStaffOfRow, {tnno}, staffName, false, QStringLiteral("担当者を読み込み直します"));
    PNX_ConfirmChoices(m_db, {{&kStaffChoice, {tnno}, staffName, false}});
    // A month written back as the editor read it would undo another user's target or the
    // actuals entered on the progress screen since.
    const TargetPrints now = PNX_RowFingerprints(m_db, kTargetRows, {tnno, from, to});
    QStringList changed;
    for (const TargetMonth& m : months)
      if (!read.contains(m.ym) || printOf(now, m.ym) != read.value(m.ym)) changed << m.ym;
    if (!changed.isEmpty())
      throw RecordChangedRefusal(PNX_RecordChangedText(monthNames(changed) + QStringLiteral("の目標・実績"),
                                                       QStringLiteral("他のユーザまたは進捗画面の実績入力"),
                                                       QStringLiteral("目標設定")),
                                 false);
    QHash<QString, TargetMonth> shownMonths;
    if (shown)
      for (const TargetMonth& m : *shown) shownMonths.insert(m.ym, m);
    int n = 0;
    for (const TargetMonth& m : months) {
      step(QStringLiteral("month %1").arg(++n));
      // A stored month keeps every figure the user left as it showed and gets only the figures
      // changed (as decimals: the driver would take a bound value through a double); a month
      // without a row gets one, as every save has done.
      // The rows just fingerprinted are the months stored now.
      if (shownMonths.contains(m.ym) && now.contains(m.ym)) {
        const ColumnValues changed = RecordEdit({}, targetColumns(shownMonths.value(m.ym))).changed(targetColumns(m));
        if (!changed.isEmpty())
          PNX_UpdateColumns(m_db, "T_PROGRESS", changed, "", "TNNO = ? AND YM = ?", {tnno, m.ym}, kDecimal);
        continue;
      }
      m_db.execute(QStringLiteral("UPDATE OR INSERT INTO T_PROGRESS (TNNO, YM, M_URIAGE, J_URIAGE, M_ARARI, J_ARARI) "
                                  "VALUES (?, ?, %1, %1, %1, %1) MATCHING (TNNO, YM)")
                       .arg(kDecimal),
                   {tnno, m.ym, decimal(m.salesTarget), decimal(m.salesActual), decimal(m.grossTarget),
                    decimal(m.grossActual)});
    }
    const TargetPrints written = PNX_RowFingerprints(m_db, kTargetRows, {tnno, from, to});
    stored.clear();
    for (const TargetMonth& m : months) stored.insert(m.ym, printOf(written, m.ym));
  });
  return stored;
}
