#include "estimates/EstimateStore.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "core/Codes.h"
#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"
#include "core/StoreRefusal.h"
#include "core/TextUtil.h"
#include "estimates/EstimateCache.h"
#include "estimates/EstimateFormat.h"
#include "platform/db/Db.h"

namespace {

// An empty text stays an empty text: the driver binds a null QString as Null.
QVariant text(const QString& s) { return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s); }

QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

// Text columns of the header: without the half-width blanks around (PNX_Trim, as every editor
// stores its texts), Null when empty; a full-width blank the box shows is stored.
QVariant textOrNull(const QString& s) {
  const QString t = PNX_Trim(s);
  return t.isEmpty() ? nullText() : QVariant(t);
}

QVariant printYmdOrNull(const QString& s) {
  static const QRegularExpression kDigits(QStringLiteral("^\\d{8}$"));
  const QString t = s.trimmed();
  if (!kDigits.match(t).hasMatch() || !QDate::fromString(t, QStringLiteral("yyyyMMdd")).isValid()) return nullText();
  return t;
}

// A rate (a DOUBLE PRECISION column) as the number its text holds, every decimal of it, else
// Null.
QVariant rateOrNull(const QString& s) {
  const QString t = s.trimmed();
  qint64 fixed = 0;
  if (!PNX_ParseCurrency(t, fixed)) return QVariant(QMetaType::fromType<double>());
  QString plain = t;
  plain.remove(u',');
  bool ok = false;
  const double exact = QLocale::c().toDouble(plain, &ok);
  return ok ? exact : double(fixed) / kCurrencyScale;
}

qint64 currencyOrZero(const QString& s) {
  qint64 v = 0;
  return PNX_ParseCurrency(s.trimmed(), v) ? v : 0;
}

// Whole yen, a half away from zero.
qint64 wholeYen(const QString& s) {
  return mdlReport_ES_FormatAmount(PNX_CurrencyDecimalText(currencyOrZero(s))).toLongLong();
}

// A column as trimmed text, Null as empty: for the figures.
QString columnText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A text column as stored, blanks and all, Null as empty.
QString storedText(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

QString amountText(const QVariant& v) {
  qint64 fixed = 0;
  if (!PNX_DbCurrency(v, fixed)) return columnText(v);
  return PNX_CurrencyDecimalText(fixed);
}

// The longest texts of the columns the sheet fills, and what the refusal calls them.
struct Limit {
  const char* column;
  int limit;
  const char* what;
};
constexpr Limit kHeaderLimits[] = {{"CSNAME", 100, "顧客名"},     {"CSTNNAME", 32, "顧客担当者名"}, {"DELI_PLACE", 100, "納入場所"},
                                   {"DELI_DATE", 100, "納入期日"},   {"PAYMENT", 100, "支払方法"},     {"LIMITDATE", 100, "見積有効期限"},
                                   {"ESNO", 30, "見積番号"},         {"LEASE_CP", 12, "リース会社"},   {"NOTES", 150, "備考"}};
constexpr Limit kLineLimits[] = {{"NAME", 100, "商品名"}, {"UNIT", 50, "単位"}};

// A text the database would refuse is refused by name before it ends the save; only what is
// written is checked, so a value left as stored never blocks a save.
template <size_t N>
void refuseTooLong(const ColumnValues& written, const Limit (&limits)[N], const QString& where) {
  for (const Limit& l : limits)
    if (written.contains(l.column))
      PNX_RefuseTooLong(written.value(l.column).toString(), l.limit, where + QString::fromUtf8(l.what));
}

// INSERT INTO table(keys..., columns...) with every value bound.
void insertRow(Db& db, const char* table, const ColumnValues& keys, const ColumnValues& columns) {
  QStringList names, marks;
  QVariantList params;
  for (const ColumnValues* part : {&keys, &columns})
    for (const auto& [name, value] : part->columns()) {
      names << QLatin1String(name);
      marks << QStringLiteral("?");
      params << value;
    }
  db.execute(QStringLiteral("INSERT INTO %1(%2) VALUES (%3)")
                 .arg(QLatin1String(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
             params);
}

const QString kSelectHeader = QStringLiteral(
    "SELECT AKESNO, AKNO, CSNO, CSNAME, CSTNNAME, DELI_PLACE, DELI_DATE, PAYMENT, LIMITDATE, "
    "PRINTYMD, ESNO, TAX, LEASE, LEASE_RATE, LEASE_CP, CTLEASE_RATE, NOTES "
    "FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?");
const QString kSelectLines = QStringLiteral(
    "SELECT AKBRSEQ, NAME, AMOUNT, UNIT, UNIT_PRICE, MONEY, SD_PRICE, COST, FIELDS, CSNO "
    "FROM T_AKESBR WHERE AKNO = ? AND AKESNO = ? ORDER BY AKBRSEQ");
// The columns of kSelectHeader and kSelectLines after the keys, as a record names them.
const char* const kHeaderColumns[] = {"CSNO", "CSNAME", "CSTNNAME", "DELI_PLACE", "DELI_DATE", "PAYMENT", "LIMITDATE",
                                      "PRINTYMD", "ESNO", "TAX", "LEASE", "LEASE_RATE", "LEASE_CP", "CTLEASE_RATE", "NOTES"};
const char* const kLineColumns[] = {"NAME", "AMOUNT", "UNIT", "UNIT_PRICE", "MONEY", "SD_PRICE", "COST", "FIELDS", "CSNO"};

// The columns of a query whose statement names them; the driver reads the system tables each
// time it builds a query's record (for its decimal columns), so each count is taken once a run.
int headerColumnCount(const QSqlQuery& q) {
  static const int columns = Db::columnCount(q);
  return columns;
}
int lineColumnCount(const QSqlQuery& l) {
  static const int columns = Db::columnCount(l);
  return columns;
}

// A document's rows as stored now: their fingerprint (a mark for the header row, there or
// missing, then every column of it and of each line in line order) and their columns as read.
struct StoredDocument {
  QByteArray print;
  bool found = false;
  ColumnValues header;
  QMap<int, ColumnValues> lines;
};

StoredDocument readStored(Db& db, int akno, int akesno) {
  StoredDocument d;
  RowFingerprint print;
  QSqlQuery q = db.execExact(kSelectHeader, {akno, akesno});
  d.found = q.next();
  if (d.found) {
    print.addMark("H");
    print.addRow(q, headerColumnCount(q));
    for (int c = 0; c < int(std::size(kHeaderColumns)); ++c) d.header.add(kHeaderColumns[c], q.value(c + 2));
  } else {
    print.addMark("-");
  }
  QSqlQuery l = db.execExact(kSelectLines, {akno, akesno});
  const int lineColumns = lineColumnCount(l);
  while (l.next()) {
    print.addRow(l, lineColumns);
    ColumnValues line;
    for (int c = 0; c < int(std::size(kLineColumns)); ++c) line.add(kLineColumns[c], l.value(c + 1));
    d.lines.insert(l.value(0).toInt(), line);
  }
  d.print = print.result();
  return d;
}

// The header and the lines as stored now become the cache's document as read.
void takeAsStored(EstimateCache& cache, int key, const StoredDocument& d) {
  cache.setStoredPrint(key, d.print);
  cache.setStored(key, d.header, d.lines);
  cache.markAsRead(key);
}

// The header's edit since it was read: none for a document the cache did not read (a write of
// the whole header).
RecordEdit headerEdit(const EstimateCache& cache, int key) {
  const EstimateHeader* read = cache.readHeader(key);
  if (!read || cache.storedHeader(key).isEmpty()) return RecordEdit();
  return RecordEdit({}, PNX_EstimateHeaderColumns(*read));
}

// Line `line`'s edit since it was read, with the line as stored that it was read as; none for a
// line added since.
std::optional<std::pair<RecordEdit, ColumnValues>> lineEdit(const EstimateCache& cache, int key, int line) {
  const int readAs = cache.lineReadAs(key, line);
  if (readAs < 1 || !cache.readHeader(key)) return std::nullopt;
  const QMap<int, EstimateLine> read = cache.readLines(key);
  const QMap<int, ColumnValues> stored = cache.storedLines(key);
  if (!read.contains(readAs) || !stored.contains(readAs)) return std::nullopt;
  return std::pair{RecordEdit({}, PNX_EstimateLineColumns(read.value(readAs))), stored.value(readAs)};
}

// The stored value of each column of `now` that is still as read.
ColumnValues keptOf(const RecordEdit& edit, const ColumnValues& now, const ColumnValues& stored) {
  ColumnValues kept;
  for (const auto& [column, value] : now.columns())
    if (!edit.changes(now, column) && stored.contains(column)) kept.add(column, stored.value(column));
  return kept;
}

}  // namespace

ColumnValues PNX_EstimateHeaderColumns(const EstimateHeader& h) {
  return {{"CSNAME", textOrNull(h.csName)},
          {"CSTNNAME", textOrNull(h.cstnName)},
          {"DELI_PLACE", textOrNull(h.deliPlace)},
          {"DELI_DATE", textOrNull(h.deliDate)},
          {"PAYMENT", textOrNull(h.payment)},
          {"LIMITDATE", textOrNull(h.limitDate)},
          {"PRINTYMD", printYmdOrNull(h.printYmd)},
          {"ESNO", textOrNull(h.esNo)},
          {"TAX", h.tax ? 1 : 0},
          {"LEASE", h.lease ? 1 : 0},
          {"LEASE_RATE", rateOrNull(h.leaseRate)},
          {"LEASE_CP", textOrNull(h.leaseCp)},
          {"CTLEASE_RATE", rateOrNull(h.ctLeaseRate)},
          {"NOTES", textOrNull(h.notes)}};
}

ColumnValues PNX_EstimateLineColumns(const EstimateLine& l) {
  return {{"NAME", text(PNX_Trim(l.name))},
          {"AMOUNT", PNX_CurrencyDecimalText(currencyOrZero(l.amount))},
          {"UNIT", text(PNX_Trim(l.unit))},
          {"UNIT_PRICE", wholeYen(l.unitPrice)},
          {"MONEY", wholeYen(l.money)},
          {"SD_PRICE", wholeYen(l.sdPrice)},
          {"COST", wholeYen(l.cost)},
          {"FIELDS", text(l.fields)}};
}

ColumnValues PNX_EstimateKeptHeader(const EstimateCache& cache, int key) {
  const EstimateHeader* now = cache.header(key);
  if (!now) return {};
  return keptOf(headerEdit(cache, key), PNX_EstimateHeaderColumns(*now), cache.storedHeader(key));
}

ColumnValues PNX_EstimateKeptLine(const EstimateCache& cache, int key, int line) {
  const auto edit = lineEdit(cache, key, line);
  const QMap<int, EstimateLine> lines = cache.lines(key);
  if (!edit || !lines.contains(line)) return {};
  return keptOf(edit->first, PNX_EstimateLineColumns(lines.value(line)), edit->second);
}

QMap<int, qint64> PNX_EstimateKeptAmounts(const EstimateCache& cache, int key) {
  QMap<int, qint64> kept;
  if (!cache.readHeader(key)) return kept;
  const QMap<int, EstimateLine> lines = cache.lines(key), read = cache.readLines(key);
  const QMap<int, ColumnValues> stored = cache.storedLines(key);
  // The three columns as the store compares them (PNX_EstimateLineColumns), no more: the
  // sheet's opening asks this of every line.
  const auto same = [](const EstimateLine& a, const EstimateLine& b) {
    return currencyOrZero(a.amount) == currencyOrZero(b.amount) && wholeYen(a.unitPrice) == wholeYen(b.unitPrice) &&
           wholeYen(a.money) == wholeYen(b.money);
  };
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    const int readAs = cache.lineReadAs(key, it.key());
    const auto r = read.constFind(readAs);
    const auto s = stored.constFind(readAs);
    qint64 amount = 0;
    if (readAs >= 1 && r != read.cend() && s != stored.cend() && same(it.value(), *r) &&
        PNX_DbCurrency(s->value("MONEY"), amount))
      kept.insert(it.key(), amount);
  }
  return kept;
}

void mdlReport_ES_GetES(Db& db, EstimateCache& cache, int akno, int akesno) {
  // The edits made since the first load stay (a header row gone since reads its lines again).
  if (cache.hasHeader(akesno) &&
      db.exists(QStringLiteral("SELECT 1 FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?"), {akno, akesno}))
    return;
  const StoredDocument d = readStored(db, akno, akesno);
  if (d.found) {
    const ColumnValues& c = d.header;
    EstimateHeader h;
    h.csno = c.value("CSNO").toInt();
    h.csName = storedText(c.value("CSNAME"));
    h.cstnName = storedText(c.value("CSTNNAME"));
    h.deliPlace = storedText(c.value("DELI_PLACE"));
    h.deliDate = storedText(c.value("DELI_DATE"));
    h.payment = storedText(c.value("PAYMENT"));
    h.limitDate = storedText(c.value("LIMITDATE"));
    h.printYmd = storedText(c.value("PRINTYMD"));
    h.esNo = storedText(c.value("ESNO"));
    h.tax = c.value("TAX").toInt() != 0;
    h.lease = c.value("LEASE").toInt() != 0;
    h.leaseRate = PNX_StoredNumberText(c.value("LEASE_RATE"));
    h.leaseCp = storedText(c.value("LEASE_CP"));
    h.ctLeaseRate = PNX_StoredNumberText(c.value("CTLEASE_RATE"));
    h.notes = storedText(c.value("NOTES"));
    cache.setHeader(akesno, h);
    cache.setState(akesno, EstimateState::Stored);
  }
  for (auto it = d.lines.cbegin(); it != d.lines.cend(); ++it) {
    // By position, in the order of kLineColumns.
    const auto& c = it.value().columns();
    EstimateLine line;
    line.name = storedText(c[0].second);
    line.amount = amountText(c[1].second);
    line.unit = storedText(c[2].second);
    line.unitPrice = columnText(c[3].second);
    line.money = columnText(c[4].second);
    line.sdPrice = columnText(c[5].second);
    line.cost = columnText(c[6].second);
    line.fields = storedText(c[7].second);
    cache.setLine(akesno, it.key(), line);
  }
  if (d.found) takeAsStored(cache, akesno, d);
}

QString PNX_StoredNumberText(const QVariant& v) {
  if (v.isNull()) return {};
  bool ok = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
  const double d = ok ? v.toDouble() : QLocale::c().toDouble(v.toString().trimmed(), &ok);
  return ok && std::isfinite(d) ? QString::number(d, 'f', QLocale::FloatingPointShortest) : v.toString();
}

QByteArray PNX_EstimateFingerprint(Db& db, int akno, int akesno) { return readStored(db, akno, akesno).print; }

int mdlReport_ES_GetData(Db& db, EstimateCache& cache, int akno, int key, const std::optional<QVariant>& customer) {
  const std::optional<EstimateState> state = cache.state(key);
  if (!state) return key;
  // A document only opened, or edited back to what was read, stays as stored: nothing of it
  // is the user's change. The deal save has confirmed, in this transaction, that a document
  // with a fingerprint is still as read.
  if (*state == EstimateState::Stored && cache.unchangedSinceRead(key) && !cache.storedPrint(key).isEmpty())
    return key;
  const int n = *state == EstimateState::New ? mdlReport_ES_SetData_Insert(db, cache, akno, key, customer) : key;
  if (*state == EstimateState::Stored) mdlReport_ES_SetData_Update(db, cache, akno, key, customer);
  // What is stored now is the document as read: the next save compares with this.
  takeAsStored(cache, n, readStored(db, akno, n));
  return n;
}

int mdlReport_ES_SetData_Insert(Db& db, EstimateCache& cache, int akno, int key, const std::optional<QVariant>& customer) {
  const int n = db.scalar(QStringLiteral("SELECT COALESCE(MAX(AKESNO), 0) FROM T_AKES_D")).toInt() + 1;
  const EstimateHeader h = cache.header(key) ? *cache.header(key) : EstimateHeader{};
  const QVariant csno = customer ? *customer : QVariant(h.csno);
  const ColumnValues header = PNX_EstimateHeaderColumns(h);
  refuseTooLong(header, kHeaderLimits, QStringLiteral("見積書の"));
  insertRow(db, "T_AKES_D", {{"AKESNO", n}, {"AKNO", akno}, {"CSNO", csno}}, header);
  const QMap<int, EstimateLine> lines = cache.lines(key);
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    const ColumnValues line = PNX_EstimateLineColumns(it.value());
    refuseTooLong(line, kLineLimits, QStringLiteral("見積書の%1行目の").arg(it.key()));
    insertRow(db, "T_AKESBR", {{"AKESNO", n}, {"AKNO", akno}, {"AKBRSEQ", it.key()}, {"CSNO", csno}}, line);
  }
  cache.setState(key, EstimateState::Stored);
  cache.setHeader(n, h);
  cache.setState(n, EstimateState::Stored);
  cache.setLines(n, lines);
  return n;
}

void mdlReport_ES_SetData_Update(Db& db, EstimateCache& cache, int akno, int akesno, const std::optional<QVariant>& customer) {
  const EstimateHeader h = cache.header(akesno) ? *cache.header(akesno) : EstimateHeader{};
  const ColumnValues storedHeader = cache.storedHeader(akesno);
  // The header writes the columns the user changed, each line the cells changed; a line moved
  // to another number is written there with every other value as stored. The customer (CSNO
  // of the header and of every line) follows the deal's only when the user changed the deal's.
  const RecordEdit header = headerEdit(cache, akesno);
  const bool read = !storedHeader.isEmpty() && cache.readHeader(akesno);
  const QVariant csno = customer ? *customer : read ? storedHeader.value("CSNO") : QVariant(h.csno);
  const ColumnValues columns = PNX_EstimateHeaderColumns(h);
  ColumnValues set = header.changed(columns);
  if (customer || !read) set.add("CSNO", csno);
  refuseTooLong(set, kHeaderLimits, QStringLiteral("見積書の"));
  if (!set.isEmpty() &&
      PNX_UpdateColumns(db, "T_AKES_D", set, "", "AKESNO = ? AND AKNO = ?", {akesno, akno}) == 0 &&
      !db.exists(QStringLiteral("SELECT 1 FROM T_AKES_D WHERE AKESNO = ?"), {akesno}))
    insertRow(db, "T_AKES_D", {{"AKESNO", akesno}, {"AKNO", akno}, {"CSNO", csno}}, columns);

  const QMap<int, EstimateLine> lines = cache.lines(akesno);
  QList<int> inPlace;
  QList<std::pair<int, ColumnValues>> inserts;
  for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
    const int n = it.key();
    const QString where = QStringLiteral("見積書の%1行目の").arg(n);
    const ColumnValues now = PNX_EstimateLineColumns(it.value());
    const auto edit = read ? lineEdit(cache, akesno, n) : std::nullopt;
    if (!edit) {
      refuseTooLong(now, kLineLimits, where);
      ColumnValues line = now;
      inserts.append({n, line.add("CSNO", csno)});
      continue;
    }
    const auto& [edited, stored] = *edit;
    ColumnValues changed = edited.changed(now);
    refuseTooLong(changed, kLineLimits, where);
    if (cache.lineReadAs(akesno, n) == n) {
      if (customer) changed.add("CSNO", *customer);
      if (!changed.isEmpty())
        PNX_UpdateColumns(db, "T_AKESBR", changed, "", "AKESNO = ? AND AKNO = ? AND AKBRSEQ = ?", {akesno, akno, n});
      inPlace << n;
      continue;
    }
    ColumnValues kept = edited.kept(now, stored);
    inserts.append({n, kept.add("CSNO", customer ? *customer : stored.value("CSNO"))});
  }
  // The stored lines not kept in place make room for the lines written anew.
  const QList<int> storedNumbers = cache.storedLines(akesno).keys();
  if (!read || std::any_of(storedNumbers.cbegin(), storedNumbers.cend(), [&](int n) { return !inPlace.contains(n); })) {
    QString sql = QStringLiteral("DELETE FROM T_AKESBR WHERE AKESNO = ? AND AKNO = ?");
    QVariantList params{akesno, akno};
    if (!inPlace.isEmpty()) {
      sql += QStringLiteral(" AND AKBRSEQ NOT IN (") + QStringList(inPlace.size(), QStringLiteral("?")).join(u',') + u')';
      for (int n : inPlace) params << n;
    }
    db.execute(sql, params);
  }
  for (const auto& [n, line] : inserts)
    insertRow(db, "T_AKESBR", {{"AKESNO", akesno}, {"AKNO", akno}, {"AKBRSEQ", n}}, line);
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

void PNX_DeleteEstimatesNoRowNames(Db& db) {
  QList<std::pair<int, int>> gone;
  QSqlQuery q = db.exec(QStringLiteral("SELECT D.AKNO, D.AKESNO FROM T_AKES_D D WHERE NOT EXISTS "
                                       "(SELECT 1 FROM T_AKES E WHERE E.AKNO = D.AKNO AND E.AKESNO = D.AKESNO)"));
  while (q.next()) gone.append({q.value(0).toInt(), q.value(1).toInt()});
  for (const auto& [akno, akesno] : gone) {
    db.execute(QStringLiteral("DELETE FROM T_AKES_D WHERE AKNO = ? AND AKESNO = ?"), {akno, akesno});
    db.execute(QStringLiteral("DELETE FROM T_AKESBR WHERE AKNO = ? AND AKESNO = ?"), {akno, akesno});
  }
}
