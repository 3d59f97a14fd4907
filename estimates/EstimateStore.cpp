#include "estimates/EstimateStore.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <cmath>

#include "core/Codes.h"
#include "core/RowFingerprint.h"
#include "core/StoreRefusal.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFormat.h"
#include "platform/db/Db.h"

namespace {

// An empty text stays an empty text: the driver binds a null QString as Null.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

// Text columns of the header: trimmed, Null when empty.
QVariant textOrNull(const QString& s) {
  const QString t = s.trimmed();
  return t.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(t);
}

QVariant printYmdOrNull(const QString& s) {
  static const QRegularExpression kDigits(QStringLiteral("^\\d{8}$"));
  const QString t = s.trimmed();
  if (!kDigits.match(t).hasMatch() || !QDate::fromString(t, QStringLiteral("yyyyMMdd")).isValid())
    return QVariant(QMetaType::fromType<QString>());
  return t;
}

// A rate as its decimal text when it is a number, else Null.
QVariant rateOrNull(const QString& s) {
  qint64 v = 0;
  if (!PNX_ParseCurrency(s.trimmed(), v)) return QVariant(QMetaType::fromType<QString>());
  return PNX_CurrencyDecimalText(v);
}

qint64 currencyOrZero(const QString& s) {
  qint64 v = 0;
  return PNX_ParseCurrency(s.trimmed(), v) ? v : 0;
}

// Whole yen, a half away from zero.
qint64 wholeYen(const QString& s) {
  return mdlReport_ES_FormatAmount(PNX_CurrencyDecimalText(currencyOrZero(s))).toLongLong();
}

// A column as trimmed text, Null as empty.
QString columnText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A rate column (DOUBLE PRECISION) as its shortest decimal text.
QString rateText(const QVariant& v) {
  if (v.isNull()) return {};
  qint64 fixed = 0;
  if (!PNX_DbCurrency(v, fixed)) return columnText(v);
  return PNX_CurrencyDecimalText(fixed);
}

QString amountText(const QVariant& v) {
  qint64 fixed = 0;
  if (!PNX_DbCurrency(v, fixed)) return columnText(v);
  return PNX_CurrencyDecimalText(fixed);
}

QVariantList headerValues(const EstimateHeader& h) {
  const struct {
    const QString& text;
    int limit;
    const char* what;
  } lengths[] = {{h.csName, 100, "顧客名"},      {h.cstnName, 32, "顧客担当者名"}, {h.deliPlace, 100, "納入場所"},
                 {h.deliDate, 100, "納入期日"},    {h.payment, 100, "支払方法"},     {h.limitDate, 100, "見積有効期限"},
                 {h.esNo, 30, "見積番号"},        {h.leaseCp, 12, "リース会社"},    {h.notes, 150, "備考"}};
  for (const auto& l : lengths) PNX_RefuseTooLong(l.text, l.limit, QStringLiteral("見積書の") + QString::fromUtf8(l.what));
  return {h.csno,
          textOrNull(h.csName),
          textOrNull(h.cstnName),
          textOrNull(h.deliPlace),
          textOrNull(h.deliDate),
          textOrNull(h.payment),
          textOrNull(h.limitDate),
          printYmdOrNull(h.printYmd),
          textOrNull(h.esNo),
          h.tax ? 1 : 0,
          h.lease ? 1 : 0,
          rateOrNull(h.leaseRate),
          textOrNull(h.leaseCp),
          rateOrNull(h.ctLeaseRate),
          textOrNull(h.notes)};
}

void insertLines(Db& db, const EstimateCache& cache, int key, int akesno, int akno, int csno) {
  const QMap<int, EstimateLine> lines = cache.lines(key);
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    const EstimateLine& l = it.value();
    const QString line = QStringLiteral("見積書の%1行目の").arg(it.key());
    PNX_RefuseTooLong(l.name.trimmed(), 100, line + QStringLiteral("商品名"));
    PNX_RefuseTooLong(l.unit.trimmed(), 50, line + QStringLiteral("単位"));
    db.execute(QStringLiteral("INSERT INTO T_AKESBR(AKESNO, AKNO, AKBRSEQ, CSNO, NAME, AMOUNT, UNIT, UNIT_PRICE, "
                              "MONEY, SD_PRICE, COST, FIELDS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {akesno, akno, it.key(), csno, text(l.name.trimmed()), PNX_CurrencyDecimalText(currencyOrZero(l.amount)),
                text(l.unit.trimmed()), wholeYen(l.unitPrice), wholeYen(l.money), wholeYen(l.sdPrice), wholeYen(l.cost),
                text(l.fields)});
  }
}

const QString kSelectHeader = QStringLiteral(
    "SELECT AKESNO, AKNO, CSNO, CSNAME, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, LIMITDATE, "
    "PRINTYMD, ESNO, TAX, LEASE, LEASE_RATE, LEASE_CP, CTLEASE_RATE, NOTES "
    "FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?");
const QString kSelectLines = QStringLiteral(
    "SELECT AKBRSEQ, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST, FIELDS "
    "FROM T_AKESBR WHERE AKNO = ? AND AKESNO = ? ORDER BY AKBRSEQ");

// The columns of kSelectLines, a query `l` of it gives. The driver reads the system tables each
// time it builds a query's record (for its decimal columns); the statement names its columns,
// so their count is taken once a run.
int lineColumnCount(const QSqlQuery& l) {
  static const int columns = Db::columnCount(l);
  return columns;
}

const QString kInsertHeader = QStringLiteral(
    "INSERT INTO T_AKES_D(AKESNO, AKNO, CSNO, CSNAME, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, LIMITDATE, "
    "PRINTYMD, ESNO, TAX, LEASE, LEASE_RATE, LEASE_CP, CTLEASE_RATE, NOTES) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

void mdlReport_ES_GetES(Db& db, EstimateCache& cache, int akno, int akesno) {
  // The fingerprint is of the very rows the cache is filled from: a mark for the header row
  // (there or missing), then every column of it and of each line in line order.
  RowFingerprint print;
  QSqlQuery q = db.execExact(kSelectHeader, {akno, akesno});
  const bool found = q.next();
  if (found) {
    if (cache.hasHeader(akesno)) return;
    // The record once: the driver reads the system tables for each decimal column every time
    // it builds it, as a value by column name would.
    const QSqlRecord header = q.record();
    const auto value = [&q, &header](const char* column) { return q.value(header.indexOf(QLatin1String(column))); };
    print.addMark("H");
    print.addRow(q, header.count());
    EstimateHeader h;
    h.csno = value("CSNO").toInt();
    h.csName = columnText(value("CSNAME"));
    h.cstnName = columnText(value("CSTNNAME"));
    h.deliPlace = columnText(value("DELI_PLACE"));
    h.deliDate = columnText(value("DELI_DATE"));
    h.payment = columnText(value("PAYMENT"));
    h.limitDate = columnText(value("LIMITDATE"));
    h.printYmd = columnText(value("PRINTYMD"));
    h.esNo = columnText(value("ESNO"));
    h.tax = value("TAX").toInt() != 0;
    h.lease = value("LEASE").toInt() != 0;
    h.leaseRate = rateText(value("LEASE_RATE"));
    h.leaseCp = columnText(value("LEASE_CP"));
    h.ctLeaseRate = rateText(value("CTLEASE_RATE"));
    h.notes = value("NOTES").isNull() ? QString() : value("NOTES").toString();
    cache.setHeader(akesno, h);
    cache.setState(akesno, EstimateState::Stored);
  }
  QSqlQuery l = db.execExact(kSelectLines, {akno, akesno});
  const int lineColumns = lineColumnCount(l);
  while (l.next()) {
    print.addRow(l, lineColumns);
    EstimateLine line;
    line.name = columnText(l.value(1));
    line.amount = amountText(l.value(2));
    line.unit = columnText(l.value(3));
    line.unitPrice = columnText(l.value(4));
    line.money = columnText(l.value(5));
    line.sdPrice = columnText(l.value(6));
    line.cost = columnText(l.value(7));
    line.fields = columnText(l.value(8));
    cache.setLine(akesno, l.value(0).toInt(), line);
  }
  if (found) {
    cache.setStoredPrint(akesno, print.result());
    cache.markAsRead(akesno);
  }
}

QByteArray PNX_EstimateFingerprint(Db& db, int akno, int akesno) {
  RowFingerprint print;
  QSqlQuery q = db.execExact(kSelectHeader, {akno, akesno});
  if (q.next()) {
    print.addMark("H");
    print.addRow(q, Db::columnCount(q));
  } else {
    print.addMark("-");
  }
  QSqlQuery l = db.execExact(kSelectLines, {akno, akesno});
  const int lineColumns = lineColumnCount(l);
  while (l.next()) print.addRow(l, lineColumns);
  return print.result();
}

int mdlReport_ES_GetData(Db& db, EstimateCache& cache, int akno, int key) {
  const std::optional<EstimateState> state = cache.state(key);
  if (!state) return key;
  // A document only opened, or edited back to what was read, stays as stored: rewriting it
  // from the sheet's texts would trim its texts and round its rates. The deal save has
  // confirmed, in this transaction, that a document with a fingerprint is still as read.
  if (*state == EstimateState::Stored && cache.unchangedSinceRead(key) && !cache.storedPrint(key).isEmpty())
    return key;
  const int n = *state == EstimateState::New ? mdlReport_ES_SetData_Insert(db, cache, akno, key) : key;
  if (*state == EstimateState::Stored) mdlReport_ES_SetData_Update(db, cache, akno, key);
  // What is stored now is what the cache holds: the next save compares with this.
  cache.setStoredPrint(n, PNX_EstimateFingerprint(db, akno, n));
  cache.markAsRead(n);
  return n;
}

int mdlReport_ES_SetData_Insert(Db& db, EstimateCache& cache, int akno, int key) {
  const int n = db.scalar(QStringLiteral("SELECT COALESCE(MAX(AKESNO), 0) FROM T_AKES_D")).toInt() + 1;
  const EstimateHeader h = cache.header(key) ? *cache.header(key) : EstimateHeader{};
  db.execute(kInsertHeader, QVariantList{n, akno} + headerValues(h));
  insertLines(db, cache, key, n, akno, h.csno);
  cache.setState(key, EstimateState::Stored);
  cache.setHeader(n, h);
  cache.setState(n, EstimateState::Stored);
  cache.setLines(n, cache.lines(key));
  return n;
}

void mdlReport_ES_SetData_Update(Db& db, EstimateCache& cache, int akno, int akesno) {
  const EstimateHeader h = cache.header(akesno) ? *cache.header(akesno) : EstimateHeader{};
  db.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKESNO = ? AND AKNO = ?"), {akesno, akno});
  const int updated = db.execute(
      QStringLiteral("UPDATE T_AKES_D SET CSNO = ?, CSNAME = ?, CSTNNAME = ?, DELI_PLACE = ?, DELI_DATE = ?, "
                     "PAYMENT = ?, LIMITDATE = ?, PRINTYMD = ?, ESNO = ?, TAX = ?, LEASE = ?, LEASE_RATE = ?, "
                     "LEASE_CP = ?, CTLEASE_RATE = ?, NOTES = ? WHERE AKESNO = ? AND AKNO = ?"),
      headerValues(h) + QVariantList{akesno, akno});
  if (updated == 0 && !db.exists(QStringLiteral("SELECT 1 FROM T_AKES_D WHERE AKESNO = ?"), {akesno}))
    db.execute(kInsertHeader, QVariantList{akesno, akno} + headerValues(h));
  insertLines(db, cache, akesno, akesno, akno, h.csno);
}

void PNX_DeleteUnreferencedEstimates(Db& db, int akno, const QList<int>& kept) {
  QString where = QStringLiteral(" WHERE AKNO = ?");
  QVariantList params{akno};
  if (!kept.isEmpty()) {
    QStringList marks;
    for (int n : kept) {
      marks << QStringLiteral("?");
      params << n;
    }
    where += QStringLiteral(" AND AKESNO NOT IN (") + marks.join(u',') + u')';
  }
  db.execute(QStringLiteral("DELETE FROM T_AKES_D") + where, params);
  db.execute(QStringLiteral("DELETE FROM T_AKESBR") + where, params);
}
