/*
 * Turns the customer editor's boxes into M_CS writes and reads customers back.
 * PNX_CheckCustomerInput validates the boxes, PNX_CustomerFromInput converts them to a
 * CustomerRecord, and PNX_CustomerColumns binds that record's columns for insert and update. read
 * takes the row's fingerprint inside one read transaction, and a later markDeleted (or the
 * RecordEdit given to update) confirms the row is still as read. Each write opens a transaction,
 * confirms the held locks and the offered choices, then writes, retrying on conflicts. postAddress
 * looks a post code up in the address directory.
 */
#include "customers_deals/CustomerStore.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariantList>
#include <limits>

#include "core/DeletedFlag.h"
#include "core/Exclusive.h"
#include "core/TextUtil.h"
#include "platform/db/Db.h"
#include "platform/text/TypedNumber.h"
#include "schedule/EntryStore.h"
#include "schedule/ReadTransaction.h"

namespace {

// A writer that met another user's insert of the same number tries the next one.
constexpr int kInsertRetries = 20;

// What a save writes back, and so what it confirms is still as read.
const RecordKind kCustomerRow{
    "SELECT CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, POSTNO, ADDRESS1, ADDRESS2, TELNO, FAXNO, EMAIL, RANK, "
    "KAKEPC, CLSDAY, COLDAY, DEL_FLG FROM M_CS WHERE CSNO = ?",
    "SELECT 1 FROM M_CS WHERE CSNO = ?", "顧客", "他のユーザまたはCSVの取込", true};

// A text of blanks only becomes none; any other text is returned unchanged, its surrounding blanks
// included.
std::optional<QString> textOrNull(const QString& s) {
  if (s.trimmed().isEmpty()) return std::nullopt;
  return s;
}

QVariant bind(const std::optional<QString>& v) {
  // A Null still carries the column's type, so the driver binds a typed Null rather than an
  // untyped one.
  return v ? QVariant(*v) : QVariant(QMetaType::fromType<QString>());
}

QVariant bind(const std::optional<int>& v) {
  return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
}

std::optional<QString> readText(const QSqlQuery& q, const char* col) {
  // Columns are looked up by name, so the SELECT in read must use these names or aliases.
  const QVariant v = q.value(QLatin1String(col));
  if (v.isNull()) return std::nullopt;
  return v.toString();
}

std::optional<int> readInt(const QSqlQuery& q, const char* col) {
  const QVariant v = q.value(QLatin1String(col));
  if (v.isNull()) return std::nullopt;
  return v.toInt();
}

// Characters as the database counts them (code points, not UTF-16 units).
int characters(const QString& s) { return int(s.toUcs4().size()); }

CustomerCheck fail(CustomerField field, const QString& message) { return {false, field, message}; }

}  // namespace

// insert appends these values in this order after CSNO, so the order must match its INSERT column
// list. CSNAME is bound directly and is never Null, though it may be empty.
ColumnValues PNX_CustomerColumns(const CustomerRecord& r) {
  return {{"CSTKCD", bind(r.code)},        {"CSTKCDSUB", bind(r.codeSub)}, {"CSNAME", r.name},
          {"CSNAMER", bind(r.nameR)},      {"TNNO", bind(r.tnno)},         {"POSTNO", bind(r.postNo)},
          {"ADDRESS1", bind(r.address1)},  {"ADDRESS2", bind(r.address2)}, {"TELNO", bind(r.telNo)},
          {"FAXNO", bind(r.faxNo)},        {"EMAIL", bind(r.email)},       {"RANK", bind(r.rank)},
          {"KAKEPC", bind(r.rate)},        {"CLSDAY", bind(r.closingDay)}, {"COLDAY", bind(r.collectionDay)}};
}

// Trace with maxDigits 5: "０１２３" becomes "0123" and gives 123. "123456" is too long, and "-1", "
// 1" and "" give none. Leading zeros count toward the digit limit.
std::optional<int> PNX_ParseWholeNumber(const QString& typed, int maxDigits) {
  const QString text = PNX_HalfWidthNumber(typed);
  // The length is checked before the digits, so toInt sees at most maxDigits digits.
  if (text.isEmpty() || text.size() > maxDigits) return std::nullopt;
  for (QChar c : text)
    if (c < u'0' || c > u'9') return std::nullopt;
  return text.toInt();
}

std::optional<int> PNX_RoundRate(const QString& text) {
  // Accepts "12", "12.", ".5" and "012.50"; rejects signs, exponents and blanks inside the number.
  static const QRegularExpression number(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
  const QString t = PNX_HalfWidthNumber(text).trimmed();
  const QRegularExpressionMatch m = number.match(t);
  if (!m.hasMatch()) return std::nullopt;
  QString whole = m.captured(1);
  const QString fraction = m.captured(2);
  // A lone "." matches the pattern with both parts empty and gives none.
  if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
  while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
  // Seven or more significant digits are not converted, which keeps toInt within range.
  if (whole.size() > 6) return 1000000;  // far beyond any rate; the caller refuses it
  int value = whole.isEmpty() ? 0 : whole.toInt();
  if (!fraction.isEmpty()) {
    const int first = fraction.at(0).digitValue();
    // For a one-digit fraction, mid(1) is empty and the count 0 equals size-1, so restZero is
    // true.
    const bool restZero = QStringView(fraction).mid(1).count(u'0') == fraction.size() - 1;
    // Only the first fraction digit and whether the rest are zero matter. Trace: 2.5 stays 2
    // (even), 3.5 becomes 4, 2.51 becomes 3, and 2.4999 stays 2.
    if (first > 5 || (first == 5 && !restZero) || (first == 5 && restZero && value % 2 == 1)) ++value;
  }
  return value;
}

bool PNX_IsPostCode(const QString& text) {
  static const QRegularExpression postCode(QStringLiteral("^[0-9]{3}-[0-9]{4}$"));
  return postCode.match(text).hasMatch();
}

CustomerCheck PNX_CheckCustomerInput(const CustomerInput& in, const CustomerInput* shown) {
  // A box left as it opened keeps its stored value, whatever the rules say of it.
  const auto changed = [&](QString CustomerInput::*box) { return !shown || in.*box != shown->*box; };
  // A blank code passes only when codeMayBeBlank; anything else must parse as at most five digits.
  if (changed(&CustomerInput::code) && !(in.codeMayBeBlank && in.code.trimmed().isEmpty()) &&
      !PNX_ParseWholeNumber(in.code, kCustomerCodeDigits))
    return fail(CustomerField::Code, QStringLiteral("得意先コードを数値で入力してください。"));
  if (changed(&CustomerInput::codeSub) && !(in.codeSubMayBeBlank && in.codeSub.trimmed().isEmpty()) &&
      !PNX_ParseWholeNumber(in.codeSub, kCustomerCodeSubDigits))
    return fail(CustomerField::CodeSub, QStringLiteral("得意先コード(追番)を数値で入力してください。"));
  if (changed(&CustomerInput::name) && PNX_IsBlank(in.name))
    return fail(CustomerField::Name, QStringLiteral("顧客名を入力してください。"));
  // An empty box is skipped, but a box of blanks is not empty and fails the hyphen test.
  if (changed(&CustomerInput::postNo) && !in.postNo.isEmpty()) {
    // A text without a hyphen gets its own message before the full pattern is tried.
    if (!in.postNo.contains(u'-'))
      return fail(CustomerField::PostNo, QStringLiteral("郵便番号はハイフン付きの数値で入力してください。"));
    // A pasted text may hold more than the keys let through.
    if (!PNX_IsPostCode(in.postNo))
      return fail(CustomerField::PostNo, QStringLiteral("郵便番号を正しく入力してください。"));
  }
  if (changed(&CustomerInput::rate) && !in.rate.isEmpty()) {
    const std::optional<int> rate = PNX_RoundRate(in.rate);
    // A rounded value is refused above 999. Trace: "999.5" rounds to 1000 (999 is odd) and is
    // refused, while "999.4" gives 999.
    if (!rate || *rate > kCustomerRateMax) {
      // A number out of the range (1234, -5) is told the range, not that it is no number.
      const NumberRule range = NumberRule::whole(0, kCustomerRateMax);
      // This second read only chooses the message: a text it reads as a number gets the range
      // message, and anything else the "not a number" one.
      const TypedNumber read = PNX_ReadNumber(in.rate, {kNumberMaxPlaces, std::numeric_limits<qint64>::min(), range.highest});
      const bool number = !read.empty && read.fault != NumberFault::NoNumber;
      return fail(CustomerField::Rate, number ? PNX_NumberRefusal(QStringLiteral("掛率"), NumberFault::Range, range)
                                              : QStringLiteral("掛率は数値で入力してください。"));
    }
  }
  // Checked after every other rule and in this order, so the first box over its limit is the one
  // reported. Lengths count code points, so a surrogate pair counts as one character.
  const struct {
    QString CustomerInput::*box;
    int limit;
    CustomerField field;
    const char* label;
  } lengths[] = {
      {&CustomerInput::name, 50, CustomerField::Name, "顧客名"},
      {&CustomerInput::nameR, 50, CustomerField::NameR, "略称"},
      {&CustomerInput::address1, 200, CustomerField::Address1, "住所１"},
      {&CustomerInput::address2, 200, CustomerField::Address2, "住所２"},
      {&CustomerInput::telNo, 20, CustomerField::TelNo, "電話番号"},
      {&CustomerInput::faxNo, 20, CustomerField::FaxNo, "FAX番号"},
      {&CustomerInput::email, 200, CustomerField::Email, "E-MAIL"},
  };
  for (const auto& l : lengths)
    if (changed(l.box) && characters(in.*(l.box)) > l.limit)
      return fail(l.field, QString::fromUtf8(l.label) + QStringLiteral("は%1文字以内で入力してください。").arg(l.limit));
  // A default CustomerCheck is ok with an empty message.
  return {};
}

// Meant for input that passed the check: value_or(0) would otherwise turn an unreadable code into
// 0. The name is copied untrimmed.
CustomerRecord PNX_CustomerFromInput(const CustomerInput& in) {
  CustomerRecord r;
  // A blank box the check let through is no code.
  if (!(in.codeMayBeBlank && in.code.trimmed().isEmpty()))
    r.code = PNX_ParseWholeNumber(in.code, kCustomerCodeDigits).value_or(0);
  if (!(in.codeSubMayBeBlank && in.codeSub.trimmed().isEmpty()))
    r.codeSub = PNX_ParseWholeNumber(in.codeSub, kCustomerCodeSubDigits).value_or(0);
  r.name = in.name;
  r.nameR = textOrNull(in.nameR);
  r.tnno = in.tnno;
  r.postNo = textOrNull(in.postNo);
  r.address1 = textOrNull(in.address1);
  r.address2 = textOrNull(in.address2);
  r.telNo = textOrNull(in.telNo);
  r.faxNo = textOrNull(in.faxNo);
  r.email = textOrNull(in.email);
  r.rank = in.rank;
  // A blank rate box leaves rate none, which is written as Null.
  if (!in.rate.trimmed().isEmpty()) r.rate = PNX_RoundRate(in.rate);
  r.closingDay = in.closingDay;
  r.collectionDay = in.collectionDay;
  return r;
}

std::optional<CustomerRecord> CustomerStore::read(int csno) {
  // One transaction: the fingerprint is of the values read.
  ReadTransaction reads(m_db);
  QSqlQuery q = m_db.exec(QStringLiteral("SELECT CS.CSTKCD, CS.CSTKCDSUB, CS.CSNAME, CS.CSNAMER, CS.TNNO, TN.BMNO, "
                                         "CS.POSTNO, CS.ADDRESS1, CS.ADDRESS2, CS.TELNO, CS.FAXNO, CS.EMAIL, CS.RANK, "
                                         "CS.KAKEPC, CS.CLSDAY, CS.COLDAY, COALESCE(CS.DEL_FLG,0) DEL_FLG "
                                         "FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO = TN.TNNO WHERE CS.CSNO=?"),
                          {csno});
  // No row for csno gives none.
  if (!q.next()) return std::nullopt;
  CustomerRecord r;
  r.csno = csno;
  r.code = readInt(q, "CSTKCD");
  r.codeSub = readInt(q, "CSTKCDSUB");
  r.name = q.value(QStringLiteral("CSNAME")).toString();
  r.nameR = readText(q, "CSNAMER");
  r.tnno = readInt(q, "TNNO");
  // BMNO comes through the LEFT JOIN, so it is none when TNNO matches no staff row.
  r.staffBmno = readInt(q, "BMNO");
  r.postNo = readText(q, "POSTNO");
  r.address1 = readText(q, "ADDRESS1");
  r.address2 = readText(q, "ADDRESS2");
  r.telNo = readText(q, "TELNO");
  r.faxNo = readText(q, "FAXNO");
  r.email = readText(q, "EMAIL");
  r.rank = readInt(q, "RANK");
  r.rate = readInt(q, "KAKEPC");
  r.closingDay = readInt(q, "CLSDAY");
  r.collectionDay = readInt(q, "COLDAY");
  r.deleted = PNX_IsDeleted(q.value(QStringLiteral("DEL_FLG")));
  // The SELECT coalesces DEL_FLG, so a Null flag reads as 0 here.
  r.delFlg = q.value(QStringLiteral("DEL_FLG")).toInt();
  // Taken inside the same read transaction, so the fingerprint describes exactly the values above.
  r.asRead = RecordAsRead::take(m_db, kCustomerRow, {csno}, r.name);
  return r;
}

int CustomerStore::insert(const CustomerRecord& r, const QList<ChoiceAsRead>& choices) {
  // Each attempt opens a fresh transaction and confirms the locks and choices again.
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction t(m_db);
      PNX_ExclusiveConfirm(m_db, m_locks);
      PNX_ConfirmChoices(m_db, choices);
      // The number is taken inside the transaction: an empty table gives 1, and a largest CSNO of
      // 41 gives 42.
      const int csno = m_db.scalar(QStringLiteral("SELECT COALESCE(MAX(CSNO),0) FROM M_CS")).toInt() + 1;
      // CSNO first, then the columns in PNX_CustomerColumns' order; DEL_FLG is the literal 0.
      QVariantList params{csno};
      const ColumnValues columns = PNX_CustomerColumns(r);
      for (const auto& column : columns.columns()) params << column.second;
      m_db.execute(QStringLiteral("INSERT INTO M_CS (CSNO,CSTKCD,CSTKCDSUB,CSNAME,CSNAMER,TNNO,POSTNO,ADDRESS1,"
                                  "ADDRESS2,TELNO,FAXNO,EMAIL,RANK,KAKEPC,CLSDAY,COLDAY,DEL_FLG) "
                                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"),
                   params);
      t.commit();
      return csno;
    } catch (const DbError& e) {
      // Only a key violation or a lock conflict is retried, up to 20 attempts; on the 20th such
      // failure, and at once for any other error, the error reaches the caller.
      if ((!e.isKeyViolation() && !e.isLockConflict()) || attempt >= kInsertRetries) throw;
    }
  }
}

void CustomerStore::update(int csno, const CustomerRecord& r, const RecordEdit& edit,
                           const QList<ChoiceAsRead>& choices) {
  // At most two attempts, and only a lock conflict leads to the second.
  for (int attempt = 1;; ++attempt) {
    try {
      Transaction t(m_db);
      PNX_ExclusiveConfirm(m_db, m_locks);
      PNX_ConfirmChoices(m_db, choices);
      // A customer shown deleted is revived; a flag the editor cannot show stays as stored.
      const int n = edit.update(m_db, "M_CS", PNX_CustomerColumns(r), PNX_ReviveDeleted(m_db, "M_CS", "CSNO = ?", {csno}),
                                "CSNO = ?", {csno});
      // A count of 0 is reported as the customer being deleted by another user.
      if (n == 0) throw StoreRefusal(QStringLiteral("この顧客は他のユーザにより削除されています。"));
      t.commit();
      return;
    } catch (const DbError& e) {
      // Another writer committed a change of the row after this transaction began: the next
      // try sees it, and the confirmation refuses.
      if (!e.isLockConflict() || attempt >= 2) throw;
    }
  }
}

// Unlike insert and update, a conflict here is not retried.
void CustomerStore::markDeleted(int csno, const RecordAsRead& asRead) {
  Transaction t(m_db);
  PNX_ExclusiveConfirm(m_db, m_locks);
  // The row is confirmed as read before the flag is set, inside the same transaction.
  asRead.confirm(m_db);
  const int n = PNX_MarkDeleted(m_db, "M_CS", "CSNO = ?", {csno});
  if (n == 0) throw StoreRefusal(QStringLiteral("この顧客は他のユーザにより削除されています。"));
  t.commit();
}

std::optional<QString> CustomerStore::postAddress(const QString& typed, bool* looked) {
  // Trace: " 123-4567 " becomes "1234567" and is looked up in POSTNO7, while "100" is looked up in
  // POSTNO5. A length of 6, or under 3, leads to no lookup. The characters themselves are not
  // checked to be digits.
  QString code = typed.trimmed();
  code.remove(u'-');
  const char* column = nullptr;
  if (code.size() >= 3 && code.size() <= 5)
    column = "POSTNO5";
  else if (code.size() == 7)
    column = "POSTNO7";
  if (looked) *looked = column != nullptr;
  if (!column) return std::nullopt;
  // KCODE+0: the row order must not make the engine walk the KCODE index instead of the code's.
  QSqlQuery q = m_db.exec(QStringLiteral("SELECT FIRST 1 KENNAME, CITYNAME, TOWNNAME FROM M_KENALL WHERE %1=? "
                                         "ORDER BY KCODE+0")
                              .arg(QLatin1String(column)),
                          {code});
  if (!q.next()) return std::nullopt;
  // The three parts are joined without a separator, and a Null part adds an empty text.
  return q.value(0).toString() + q.value(1).toString() + q.value(2).toString();
}
