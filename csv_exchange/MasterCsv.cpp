#include "csv_exchange/MasterCsv.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "core/AdminRight.h"
#include "core/DeletedFlag.h"
#include "core/CsvFile.h"
#include "core/CsvReader.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/StoreRefusal.h"
#include "core/TextUtil.h"
#include "core/WorkProgress.h"
#include "customers_deals/CustomerStore.h"
#include "estimates/EstimateFigures.h"
#include "estimates/EstimateRowData.h"
#include "estimates/EstimateStore.h"
#include "masters/OfficeStore.h"
#include "masters/PurposeStore.h"
#include "masters/StaffStore.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "platform/run/Clock.h"
#include "platform/text/Cp932.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedDate.h"
#include "platform/text/TypedNumber.h"

namespace {

using C = CsvConv;
constexpr bool q = true;
constexpr bool b = false;

// The rules of the records' own editors (their stores in customers_deals/ and masters/).
// A record's own number: every editor gives the highest plus one, and 0 and below stand for
// "none" in places.
const CsvRule kNumbered{1, std::numeric_limits<qint32>::max()};
const CsvRule kRate{0, kCustomerRateMax};
const CsvRule kMonthDay{1, kCustomerLastDay};
const CsvRule kAccountMonth{kFirstAccountMonth, kLastAccountMonth};
const CsvRule kKind{1, kDRKindCount};
const CsvRule kStatus{1, kDRStatusCount};
const CsvRule kPostCode{0, 0, PNX_IsPostCode, "（%1）は「123-4567」の形ではありません。"};
const CsvRule kUserId{0, 0, PNX_IsSingleByte, "（%1）には全角文字を使用できません。"};
const CsvRule kPurposeMark{0, 0, [](const QString& m) { return PurposeStore::reservedMarkText(m).isEmpty(); },
                           "（%1）はシステムで使用しています。"};
// The progress figures read '0' as "no delivery date" beside Null.
const CsvRule kDeliveryDate{0, 0, nullptr, nullptr, "0"};
const CsvRule kRowAmount{0, 0, nullptr, nullptr, nullptr, &kEstimateRowAmountRule};

const QList<CsvKindDef>& kinds() {
  static const QList<CsvKindDef> list = {
      {CSVTableKind::CS, "顧客", {"M_CS", nullptr},
       "SELECT CS.CSNO, CS.CSTKCD, CS.CSTKCDSUB, CS.CSNAME, CS.CSNAMER, CS.TNNO, TN.TNNAME, CS.POSTNO, "
       "CS.ADDRESS1, CS.ADDRESS2, CS.TELNO, CS.FAXNO, CS.EMAIL, CS.RANK, CS.KAKEPC, CS.CLSDAY, CS.COLDAY, "
       "CS.DEL_FLG FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO=TN.TNNO ORDER BY CS.CSNO",
       {{"顧客№", b, C::Number, "CSNO", "CSNO", 32, 0, kNumbered},
        {"顧客コード", q, C::CustomerCode, "CSTKCD", "CSTKCD"},
        {"顧客名", q, C::Text, "CSNAME", "CSNAME", 50},
        {"略称", q, C::Text, "CSNAMER", "CSNAMER", 50},
        {"担当者番号", b, C::NumberOrNull, "TNNO", "TNNO", 32},
        {"担当者名", q, C::Name, "TNNAME", nullptr},
        {"郵便番号", q, C::Text, "POSTNO", "POSTNO", 8, 0, kPostCode},
        {"住所１", q, C::Text, "ADDRESS1", "ADDRESS1", 200},
        {"住所２", q, C::Text, "ADDRESS2", "ADDRESS2", 200},
        {"電話番号", q, C::Text, "TELNO", "TELNO", 20},
        {"FAX番号", q, C::Text, "FAXNO", "FAXNO", 20},
        {"E-MAIL", q, C::Text, "EMAIL", "EMAIL", 200},
        {"ランク", q, C::Rank, "RANK", "RANK"},
        {"掛率", b, C::NumberOrNull, "KAKEPC", "KAKEPC", 16, 0, kRate},
        {"締日", q, C::NumberOrNull, "CLSDAY", "CLSDAY", 16, 0, kMonthDay},
        {"回収日", q, C::NumberOrNull, "COLDAY", "COLDAY", 16, 0, kMonthDay},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {}, 0},
      {CSVTableKind::AK, "案件", {"M_AK", "T_AKES"},
       "SELECT AK.AKNO, AK.AKNAME, AK.TNNO, TN.TNNAME, AK.CSNO, CS.CSNAME, AK.JCYM, AK.URYM, AK.AKESSEQ, "
       "AK.KAKUDO, AK.KAKUDO_OLD, AK.KAKUDO_OLDYMD, AK.LVYMD, AK.NVYMD, AK.DLYMD, AK.DEL_FLG, "
       "AKES.AKESSEQ AS AKES_AKESSEQ, AKES.AKESYMD, CAST(AKES.URIAGE AS VARCHAR(32)) AS URIAGE, "
       "CAST(AKES.ARARI AS VARCHAR(32)) AS ARARI, AKES.AKESTNNO, AKESTN.TNNAME AS AKES_TNNAME, AKES.AKESNO "
       "FROM M_AK AK LEFT JOIN M_TN TN ON AK.TNNO=TN.TNNO LEFT JOIN M_CS CS ON AK.CSNO=CS.CSNO "
       "LEFT JOIN T_AKES AKES ON AK.AKNO=AKES.AKNO LEFT JOIN M_TN AKESTN ON AKES.AKESTNNO=AKESTN.TNNO "
       "ORDER BY AK.AKNO, AKES.AKESSEQ",
       {{"案件№", b, C::Number, "AKNO", "AKNO", 32, 0, kNumbered},
        {"案件名", q, C::Text, "AKNAME", "AKNAME", 100},
        {"担当者No", b, C::NumberOrNull, "TNNO", "TNNO", 32},
        {"担当者名", q, C::Name, "TNNAME", nullptr},
        {"顧客No", b, C::NumberOrNull, "CSNO", "CSNO", 32},
        {"顧客名", q, C::Name, "CSNAME", nullptr},
        {"受注年月", q, C::MonthOrNull, "JCYM", "JCYM", 6},
        {"売上年月", q, C::MonthOrNull, "URYM", "URYM", 6},
        {"適用見積連番", b, C::NumberOrNull, "AKESSEQ", "AKESSEQ", 32},
        {"確度", q, C::Likelihood, "KAKUDO", "KAKUDO"},
        {"確度(旧)", q, C::Likelihood, "KAKUDO_OLD", "KAKUDO_OLD"},
        {"確度(旧)年月日", q, C::DateOrNull, "KAKUDO_OLDYMD", "KAKUDO_OLDYMD", 8},
        {"最終訪問日", q, C::DateOrNull, "LVYMD", "LVYMD", 8},
        {"次回訪問予定日", q, C::DateOrNull, "NVYMD", "NVYMD", 8},
        {"納品予定日", q, C::DateOrNull, "DLYMD", "DLYMD", 8, 0, kDeliveryDate},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"},
        {"見積番号", b, C::Number, "AKES_AKESSEQ", "AKESSEQ", 32, 1, kNumbered},
        {"見積登録日", q, C::DateOrNull, "AKESYMD", "AKESYMD", 8, 1},
        {"売上額", b, C::Amount, "URIAGE", "URIAGE", 0, 1, kRowAmount},
        {"粗利額", b, C::Amount, "ARARI", "ARARI", 0, 1, kRowAmount},
        {"登録者No", b, C::NumberOrNull, "AKESTNNO", "AKESTNNO", 32, 1},
        {"登録者名", q, C::Name, "AKES_TNNAME", nullptr, 0, 1},
        {"見積書番号", b, C::NumberOrNull, "AKESNO", "AKESNO", 32, 1}},
       {0, 16}},
      {CSVTableKind::CSTN, "顧客担当", {"M_CSTN", nullptr},
       "SELECT CSTN.CSNO, CS.CSNAME, CSTN.CSTNSEQ, CSTN.CSTNNAME, CSTN.DEL_FLG FROM M_CSTN CSTN "
       "LEFT JOIN M_CS CS ON CSTN.CSNO=CS.CSNO ORDER BY CS.CSNO, CSTN.CSNO, CSTN.CSTNSEQ",
       {{"顧客№", b, C::Number, "CSNO", "CSNO", 32},
        {"顧客名", q, C::Name, "CSNAME", nullptr},
        {"顧客担当者連番", b, C::Number, "CSTNSEQ", "CSTNSEQ", 32},
        {"顧客担当者名", q, C::Text, "CSTNNAME", "CSTNNAME", 50},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 2}},
      {CSVTableKind::TN, "担当者", {"M_TN", nullptr},
       "SELECT TN.TNNO, TN.TNNAME, TN.BMNO, BM.BMNAME, TN.USERID, TN.PASSWD, TN.ADMIN_FLG, TN.DEL_FLG "
       "FROM M_TN TN LEFT JOIN M_BM BM ON TN.BMNO=BM.BMNO ORDER BY TN.TNNO",
       {{"担当者№", b, C::Number, "TNNO", "TNNO", 32, 0, kNumbered},
        {"担当者名", q, C::Text, "TNNAME", "TNNAME", 50},
        {"部門No", b, C::Number, "BMNO", "BMNO", 32},
        {"部門名", q, C::Name, "BMNAME", nullptr},
        {"ユーザーID", q, C::UserId, "USERID", "USERID", 8, 0, kUserId},
        {"パスワード", q, C::Password, "PASSWD", "PASSWD", 128},
        {"管理者権限", q, C::Admin, "ADMIN_FLG", "ADMIN_FLG"},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 1}, 0},
      {CSVTableKind::BS, "事業所", {"M_BS", nullptr},
       "SELECT BS.BSNO, BS.BSNAME, BS.ACCOUNTMONTH, BS.DEL_FLG FROM M_BS BS ORDER BY BS.BSNO",
       {{"事業所№", b, C::Number, "BSNO", "BSNO", 32, 0, kNumbered},
        {"事業所名", q, C::Text, "BSNAME", "BSNAME", 50},
        {"決算開始月", q, C::NumberOrNull, "ACCOUNTMONTH", "ACCOUNTMONTH", 16, 0, kAccountMonth},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0}},
      {CSVTableKind::BM, "部門", {"M_BM", nullptr},
       "SELECT BM.BSNO, BS.BSNAME, BM.BMNO, BM.BMNAME, BM.DEL_FLG FROM M_BM BM "
       "LEFT JOIN M_BS BS ON BM.BSNO=BS.BSNO ORDER BY BM.BSNO, BM.BMNO",
       {{"事業所№", b, C::Number, "BSNO", "BSNO", 32},
        {"事業所名", q, C::Name, "BSNAME", nullptr},
        {"部門No", b, C::Number, "BMNO", "BMNO", 32, 0, kNumbered},
        {"部門名", q, C::Text, "BMNAME", "BMNAME", 50},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 2}, 2},
      {CSVTableKind::CT, "分類カテゴリ", {"M_CT", nullptr},
       "SELECT CT.CTNO, CT.CTNAME, CT.KBN1, CT.KBN2, CT.DEL_FLG FROM M_CT CT ORDER BY CT.CTNO",
       {{"分類カテゴリ№", b, C::Number, "CTNO", "CTNO", 32, 0, kNumbered},
        {"分類カテゴリ名", q, C::Text, "CTNAME", "CTNAME", 50},
        {"区分１No", b, C::Number, "KBN1", "KBN1", 16, 0, kKind},
        {"区分１", q, C::KindWord, "KBN1", nullptr},
        {"区分２No", b, C::Number, "KBN2", "KBN2", 16, 0, kStatus},
        {"区分２", q, C::StatusWord, "KBN2", nullptr},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0}},
      {CSVTableKind::DV, "分類", {"M_DV", nullptr},
       "SELECT DV.DVCTNO, CT.CTNAME, DV.DVNO, DV.DVNAME, DV.DVMARK, DV.STATUS, DV.DEL_FLG FROM M_DV DV "
       "LEFT JOIN M_CT CT ON DV.DVCTNO=CT.CTNO ORDER BY DV.DVCTNO, DV.DVNAME, DV.STATUS, DV.DVNO",
       {{"分類カテゴリ№", b, C::Number, "DVCTNO", "DVCTNO", 32},
        {"分類カテゴリ名", q, C::Name, "CTNAME", nullptr},
        {"分類No", b, C::Number, "DVNO", "DVNO", 32, 0, kNumbered},
        {"分類名", q, C::Text, "DVNAME", "DVNAME", 50},
        {"分類記号", q, C::Text, "DVMARK", "DVMARK", 2, 0, kPurposeMark},
        {"ステータス", q, C::Number, "STATUS", "STATUS", 16, 0, kStatus},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 2}, 2},
      {CSVTableKind::HL, "休日", {"M_HL", nullptr},
       "SELECT HL.HLNO, HL.HLYMD, HL.HLNAME FROM M_HL HL ORDER BY HL.HLNO",
       {{"休日№", b, C::Number, "HLNO", "HLNO", 32, 0, kNumbered},
        {"日付", q, C::Date, "HLYMD", "HLYMD", 8},
        {"休日名", q, C::Text, "HLNAME", "HLNAME", 50}},
       {0, 1}, 0},
      {CSVTableKind::KENALL, "郵便", {"M_KENALL", nullptr},
       "SELECT KL.KCODE, KL.POSTNO5, KL.POSTNO7, KL.KENNAMEKANA, KL.CITYNAMEKANA, KL.TOWNNAMEKANA, KL.KENNAME, "
       "KL.CITYNAME, KL.TOWNNAME, KL.FLG1, KL.FLG2, KL.FLG3, KL.FLG4, KL.FLG5, KL.FLG6 FROM M_KENALL KL "
       "ORDER BY KL.KCODE, KL.POSTNO7, KL.POSTNO5, KL.TOWNNAMEKANA, KL.CITYNAMEKANA, KL.KENNAMEKANA",
       {{"コード", b, C::Number, "KCODE", "KCODE", 32},
        {"郵便番号5桁", q, C::Text, "POSTNO5", "POSTNO5", 5},
        {"郵便番号7桁", q, C::Text, "POSTNO7", "POSTNO7", 7},
        {"県名(かな)", q, C::Text, "KENNAMEKANA", "KENNAMEKANA", 50},
        {"市名(かな)", q, C::Text, "CITYNAMEKANA", "CITYNAMEKANA", 100},
        {"町名(かな)", q, C::Text, "TOWNNAMEKANA", "TOWNNAMEKANA", 200},
        {"県名", q, C::Text, "KENNAME", "KENNAME", 50},
        {"市名", q, C::Text, "CITYNAME", "CITYNAME", 100},
        {"町名", q, C::Text, "TOWNNAME", "TOWNNAME", 200},
        {"フラグ1", b, C::Text, "FLG1", "FLG1", 2},
        {"フラグ2", b, C::Text, "FLG2", "FLG2", 2},
        {"フラグ3", b, C::Text, "FLG3", "FLG3", 2},
        {"フラグ4", b, C::Text, "FLG4", "FLG4", 2},
        {"フラグ5", b, C::Text, "FLG5", "FLG5", 2},
        {"フラグ6", b, C::Text, "FLG6", "FLG6", 2}},
       {0, 1, 2, 3, 4, 5}},
  };
  return list;
}

QString title(const CsvColumn& c) { return QString::fromUtf8(c.title); }

// ---- export ----

// "1234.5000" as the plain decimal "1234.5".
QString plainDecimal(QString text) {
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  if (text == QStringLiteral("-0")) text = QStringLiteral("0");
  return text;
}

// A part of the customer code with its leading zeros, empty for none (Null); a number the
// editor's box cannot hold stands whole, so that the export's check refuses it rather than
// cut it into another code.
QString codeDigits(const QVariant& v, int digits) {
  if (v.isNull()) return {};
  const QString s = QString::number(v.toLongLong());
  return s.size() > digits || s.startsWith(u'-') ? s : s.rightJustified(digits, u'0');
}

QString exportValue(const CsvColumn& c, const QSqlQuery& row, int index, int extra) {
  const QVariant v = row.value(index);
  switch (c.conv) {
    case C::Flag:
      return PNX_IsDeleted(v) ? QStringLiteral("×") : QString();
    case C::Rank:
      return PNX_CSRankText(v.isNull() ? QString() : v.toString());
    case C::Likelihood:
      return PNX_AKRankText(v.isNull() ? QString() : v.toString());
    case C::Admin:
      return !v.isNull() && v.toInt() == 1 ? QStringLiteral("○") : QString();
    case C::KindWord:
      return v.isNull() ? QString() : PNX_DRKindText(v.toInt());
    case C::StatusWord:
      return v.isNull() ? QString() : PNX_DRStatusText(v.toInt());
    case C::CustomerCode: {
      // A customer without a code (both parts Null) has an empty field, as the list shows none.
      const QVariant sub = row.value(extra);
      if (v.isNull() && sub.isNull()) return {};
      return codeDigits(v, kCustomerCodeDigits) + u'-' + codeDigits(sub, kCustomerCodeSubDigits);
    }
    case C::Amount:
      return v.isNull() ? QString() : plainDecimal(v.toString());
    default:
      return v.isNull() ? QString() : v.toString();
  }
}

// ---- the checks the import and the export share ----

// A refusal of the file: the message names the file and, for a value, its line and field.
struct FileRefusal {
  QString text;
};

[[noreturn]] void refuse(const QString& file, int line, const QString& what) {
  throw FileRefusal{QStringLiteral("【%1】%2行目%3\r\n確認してください。").arg(file).arg(line).arg(what)};
}

[[noreturn]] void refuseField(const QString& file, int line, const CsvColumn& c, const QString& what) {
  refuse(file, line, QStringLiteral("の「%1」%2").arg(title(c), what));
}

// A value of a line that the import does not take: what the message says of it after the
// field's title. The import adds the file and line, the export the table and record.
struct FieldFault {
  int column;
  QString what;
};

[[noreturn]] void fault(const QString& what) { throw FieldFault{-1, what}; }

enum class DecimalFault { None, NotNumber, Decimals, TooLarge };

// A decimal text as a whole count of 10^-decimals within [lowest, highest]. A value the
// column cannot hold exactly is a fault, never rounded: zeros at the end of the decimals are
// no loss, any other digit beyond `decimals` is.
DecimalFault readDecimal(const QString& field, int decimals, qint64 lowest, qint64 highest, qint64& value) {
  const QString t = field.trimmed();
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) negative = t[i++] == u'-';
  QString whole;
  QString fraction;
  bool point = false;
  for (; i < t.size(); ++i) {
    const QChar ch = t[i];
    if (ch >= u'0' && ch <= u'9')
      (point ? fraction : whole) += ch;
    else if (ch == u'.' && !point)
      point = true;
    else
      return DecimalFault::NotNumber;
  }
  if (whole.isEmpty() && fraction.isEmpty()) return DecimalFault::NotNumber;
  while (fraction.endsWith(u'0')) fraction.chop(1);
  if (fraction.size() > decimals) return DecimalFault::Decimals;
  qsizetype first = 0;
  while (first + 1 < whole.size() && whole[first] == u'0') ++first;
  if (whole.size() - first > 19) return DecimalFault::TooLarge;
  __int128 v = 0;
  for (qsizetype d = first; d < whole.size(); ++d) v = v * 10 + whole[d].digitValue();
  for (int d = 0; d < decimals; ++d) v = v * 10 + (d < fraction.size() ? fraction[d].digitValue() : 0);
  if (negative) v = -v;
  if (v < lowest || v > highest) return DecimalFault::TooLarge;
  value = qint64(v);
  return DecimalFault::None;
}

qint64 lowestOf(int bits) { return bits == 16 ? std::numeric_limits<qint16>::min() : std::numeric_limits<qint32>::min(); }
qint64 highestOf(int bits) { return bits == 16 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max(); }

// A number the import stores in a whole-number column.
std::optional<qint64> wholeNumber(const QString& field, int bits) {
  qint64 n = 0;
  if (readDecimal(field, 0, lowestOf(bits), highestOf(bits), n) != DecimalFault::None) return std::nullopt;
  return n;
}

// The whole number in a field, or the fault that says what is wrong with it.
qint64 numberIn(const QString& field, qint64 lowest, qint64 highest) {
  qint64 n = 0;
  switch (readDecimal(field, 0, lowest, highest, n)) {
    case DecimalFault::None:
      break;
    case DecimalFault::NotNumber:
      fault(QStringLiteral("は数値ではありません。"));
    case DecimalFault::Decimals:
      fault(QStringLiteral("は整数ではありません。"));
    case DecimalFault::TooLarge:
      fault(QStringLiteral("の値が大きすぎます（%1～%2）。").arg(lowest).arg(highest));
  }
  return n;
}

QVariant numberOf(const CsvColumn& c, const QString& field, bool nullable) {
  if (nullable && PNX_IsBlank(field)) return QVariant();
  return QVariant(int(numberIn(field, lowestOf(c.length), highestOf(c.length))));
}

QString decimalText(qint64 v) {
  const bool negative = v < 0;
  const quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
  return (negative ? QStringLiteral("-") : QString()) + QString::number(a / kCurrencyScale) + u'.' +
         QString::number(a % kCurrencyScale).rightJustified(4, u'0');
}

// An amount read by the rule of the editor's cell (full-width forms and thousands commas
// taken), with its places and range.
QString amountOf(const CsvColumn& c, const QString& field) {
  static_assert(kNumberScale == kCurrencyScale);
  const NumberRule rule = c.rule.number ? *c.rule.number
                                        : NumberRule{kNumberMaxPlaces, std::numeric_limits<qint64>::min(),
                                                     std::numeric_limits<qint64>::max()};
  const TypedNumber n = PNX_ReadNumber(field, rule);
  switch (n.fault) {
    case NumberFault::None:
      break;
    case NumberFault::NoNumber:
      fault(QStringLiteral("は数値ではありません。"));
    case NumberFault::Places:
      fault(QStringLiteral("の小数点以下が%1桁を超えています。").arg(rule.places));
    case NumberFault::Range:
      fault(QStringLiteral("（%1）は%2の範囲にありません。").arg(field.trimmed(), PNX_NumberRangeText(rule)));
  }
  return decimalText(n.value);
}

// A number outside what the record's own editor gives.
void checkRange(const CsvColumn& c, const QString& field, qint64 n) {
  if ((c.rule.low != 0 || c.rule.high != 0) && (n < c.rule.low || n > c.rule.high))
    fault(QStringLiteral("（%1）は%2～%3の範囲にありません。").arg(field.trimmed()).arg(c.rule.low).arg(c.rule.high));
}

// A date or a month as the date boxes read it, stored in the form of its column. An empty field
// is Null (the editors store no date so), or is refused where the editor always has a date.
QVariant dateOf(const CsvColumn& c, const QString& field) {
  const QString t = field.trimmed();
  if (t.isEmpty()) {
    if (c.conv == C::Date) fault(QStringLiteral("が空です。"));
    return QVariant();
  }
  if (c.rule.none && t == QLatin1String(c.rule.none)) return t;
  const bool month = c.conv == C::MonthOrNull;
  const QDate d = month ? PNX_TypedMonth(t) : PNX_TypedDate(t);
  if (!d.isValid())
    fault(QStringLiteral("（%1）は%2ではありません。").arg(t, month ? QStringLiteral("年月") : QStringLiteral("日付")));
  return d.toString(month ? QStringLiteral("yyyyMM") : QStringLiteral("yyyyMMdd"));
}

// A flag's mark: true for the mark, false for an empty field; anything else is refused, so
// that a line never turns a row the file means as deleted (or as administrator) into another.
bool markOf(const QString& field, const QString& mark) {
  if (field == mark) return true;
  if (field.isEmpty()) return false;
  fault(QStringLiteral("（%1）は「%2」でも空でもありません。").arg(field, mark));
}

// A rank or a likelihood by its letters; "-" and an empty field are none (0).
int codeOf(const CsvColumn& c, const QString& field) {
  const QString t = field.trimmed();
  if (t.isEmpty() || t == QStringLiteral("-")) return 0;
  const bool rank = c.conv == C::Rank;
  const int code = rank ? PNX_CSRankCode(t) : PNX_AKRankCode(t);
  if (code != 0) return code;
  const QString texts = rank ? PNX_CSRankList() : PNX_AKRankList();
  fault(QStringLiteral("（%1）は「%2」のどれでもありません。").arg(t, QString(texts).replace(u'\t', QStringLiteral("」「"))));
}

// The customer code as the editor's two boxes give it: five digits, a hyphen, three digits. A
// code of more digits is refused rather than cut, so that no other customer's code comes in.
// An empty field, or an empty part, is no code (Null), as the export writes it.
std::pair<QVariant, QVariant> customerCodeOf(const QString& field) {
  if (field.isEmpty()) return {};
  const qsizetype dash = field.indexOf(u'-');
  const QString head = field.left(dash);
  const QString tail = field.mid(dash + 1);
  const auto part = [](const QString& text, int digits) -> std::optional<QVariant> {
    if (text.isEmpty()) return QVariant();
    if (text.size() != digits) return std::nullopt;
    const std::optional<int> n = PNX_ParseWholeNumber(text, digits);
    return n ? std::optional<QVariant>(*n) : std::nullopt;
  };
  const std::optional<QVariant> code = part(head, kCustomerCodeDigits);
  const std::optional<QVariant> sub = part(tail, kCustomerCodeSubDigits);
  if (dash < 0 || !code || !sub || (code->isNull() && sub->isNull()))
    fault(QStringLiteral("（%1）は「12345-678」の形ではありません。").arg(field));
  return {*code, *sub};
}

// Every field of the master files is one line, as every box of their editors is
// (LengthValidator, which no line break, tab or other control character passes).
void checkOneLine(const QString& field) {
  for (const QChar ch : field) {
    if (!LengthValidator::isControl(ch.unicode())) continue;
    if (ch == u'\r' || ch == u'\n') fault(QStringLiteral("に改行があります。"));
    if (ch == u'\t') fault(QStringLiteral("にタブがあります。"));
    fault(QStringLiteral("に制御文字があります。"));
  }
}

// The value stored for one field; appends one value (two for the customer code). A check
// alone (checkOnly) spares the hashing of a plain password.
void importValue(const CsvColumn& c, const QString& field, QVariantList& out, bool checkOnly) {
  switch (c.conv) {
    case C::Number:
    case C::NumberOrNull: {
      const QVariant n = numberOf(c, field, c.conv == C::NumberOrNull);
      if (!n.isNull()) checkRange(c, field, n.toLongLong());
      out.append(n);
      return;
    }
    case C::Amount:
      out.append(PNX_IsBlank(field) ? QVariant() : QVariant(amountOf(c, field)));
      return;
    case C::Date:
    case C::DateOrNull:
    case C::MonthOrNull:
      out.append(dateOf(c, field));
      return;
    case C::Flag:
      out.append(markOf(field, QStringLiteral("×")) ? QStringLiteral("1") : QStringLiteral("0"));
      return;
    case C::Admin:
      out.append(markOf(field, QStringLiteral("○")) ? 1 : 0);
      return;
    case C::Rank:
    case C::Likelihood:
      out.append(QString::number(codeOf(c, field)));
      return;
    case C::CustomerCode: {
      const auto [code, sub] = customerCodeOf(field);
      out.append(code);
      out.append(sub);
      return;
    }
    case C::UserId:
    case C::Text: {
      // As a box takes it: a character code page 932 gives back as another is that other.
      const QString v = Cp932::fold(c.conv == C::UserId ? PNX_StaffUserIdValue(field) : field);
      if (v.size() > c.length) fault(QStringLiteral("が%1文字を超えています。").arg(c.length));
      if (c.rule.accepts && !v.isEmpty() && !c.rule.accepts(v)) fault(QString::fromUtf8(c.rule.refusal).arg(v));
      out.append(v.isNull() ? QStringLiteral("") : v);
      return;
    }
    case C::Password:
      if (field.isEmpty()) {
        out.append(QVariant());
      } else if (field.startsWith(QStringLiteral("$pbkdf2-sha256$"))) {
        if (!PasswordHash::isWellFormed(field) || field.size() > c.length)
          fault(QStringLiteral("の暗号化された値が正しくありません。"));
        out.append(field);
      } else {
        // A plain password as the staff editor's box takes it and stores it; the refusal
        // never shows it.
        if (!PNX_IsSingleByte(PNX_RTrim(field))) fault(QStringLiteral("には全角文字を使用できません。"));
        if (PNX_RTrim(field).size() > kStaffPasswordLength)
          fault(QStringLiteral("が%1文字を超えています。").arg(kStaffPasswordLength));
        out.append(checkOnly ? QVariant(field) : PNX_StaffPasswordValue(field));
      }
      return;
    default:
      return;
  }
}

// The values one data line stores in the kind's table and, for a deal line with an
// estimate, in the estimate list.
struct LineValues {
  QVariantList values[2];
  bool secondRow = false;
};

// The values of a line of the kind's field count, each field checked by the rule of its
// record's editor: the import's check of a line read, the export's of a line to be written.
// Throws FieldFault naming the first field refused.
LineValues valuesOf(const CsvKindDef& def, const QStringList& fields, bool checkOnly = false) {
  LineValues v;
  v.secondRow = def.kind == CSVTableKind::AK && !PNX_IsBlank(fields[16]);
  for (qsizetype i = 0; i < def.columns.size(); ++i) {
    const CsvColumn& c = def.columns[i];
    if (!c.target || (c.table == 1 && !v.secondRow)) continue;
    try {
      checkOneLine(fields[i]);
      importValue(c, fields[i], v.values[c.table], checkOnly);
    } catch (FieldFault& f) {
      f.column = int(i);
      throw;
    }
  }
  return v;
}

// ---- import ----

// A data line checked field by field, a bad one refusing the file.
LineValues lineValues(const CsvKindDef& def, const QString& file, const CsvRecord& rec) {
  const qsizetype fieldCount = def.columns.size();
  // A quote left open swallows the next lines, or pairs with a later quote, and the line
  // then comes out short, or long with text after a closing quote.
  const bool quoteAmiss = (rec.lineCount > 1 && rec.textAfterQuote) ||
                          ((rec.lineCount > 1 || rec.textAfterQuote) && rec.fields.size() != fieldCount);
  if (quoteAmiss) refuse(file, rec.line, QStringLiteral("の引用符が閉じられていません。"));
  // Every line has the header's fields: a comma too many (an unquoted one inside a value)
  // would move every later value into the wrong column.
  if (rec.fields.size() != fieldCount)
    refuse(file, rec.line,
           rec.fields.size() < fieldCount ? QStringLiteral("の項目数が足りません。") : QStringLiteral("の項目数が多すぎます。"));
  try {
    return valuesOf(def, rec.fields);
  } catch (const FieldFault& f) {
    refuseField(file, rec.line, def.columns[f.column], f.what);
  }
}

// ---- the export's check ----

// The fields that name a record in the export's refusal: its key in the table.
QList<int> recordFields(CSVTableKind kind) {
  switch (kind) {
    case CSVTableKind::AK:
      return {0, 16};
    case CSVTableKind::CSTN:
      return {0, 2};
    case CSVTableKind::BM:
    case CSVTableKind::DV:
      return {2};
    case CSVTableKind::KENALL:
      return {0, 2};
    default:
      return {0};
  }
}

// A value as a message shows it: a control character, which a message cannot show or would
// break the line at, as its code.
QString shown(const QString& value) {
  QString out;
  for (const QChar ch : value)
    out += ch.category() == QChar::Other_Control
               ? QStringLiteral("[U+%1]").arg(QString::number(ch.unicode(), 16).toUpper().rightJustified(4, u'0'))
               : QString(ch);
  return out;
}

// The refusal of a line the export is to write, or an empty text when every value will come
// back: each field must be one code page 932 holds, and the line must pass the import's check.
QString exportRefusal(const CsvKindDef& def, const QStringList& fields, qint64 number) {
  int column = -1;
  QString what;
  for (qsizetype i = 0; i < fields.size() && column < 0; ++i) {
    const QString bad = Cp932::firstUnencodable(fields[i]);
    if (!bad.isEmpty()) {
      column = int(i);
      what = QStringLiteral("に、Shift_JISで書けない文字「%1」があります。").arg(LengthValidator::shownCharacter(bad));
    }
  }
  if (column < 0) {
    try {
      valuesOf(def, fields, true);
      return {};
    } catch (const FieldFault& f) {
      column = f.column;
      what = f.what;
    }
  }
  QStringList key;
  for (int i : recordFields(def.kind))
    if (!fields[i].isEmpty()) key << title(def.columns[i]) + u'：' + shown(fields[i]);
  // A value the refusal does not quote already stands after the field's title; a password
  // never stands in a message.
  const bool secret = def.columns[column].conv == C::Password;
  const QString value =
      what.startsWith(u'（') || fields[column].isEmpty() || secret ? QString() : u'（' + fields[column] + u'）';
  return QStringLiteral("【%1】の%2件目（%3）の「%4」%5%6\r\nエクスポートを中止しました。確認してください。")
      .arg(PNX_CSVTableTitle(def.kind))
      .arg(number)
      .arg(key.join(u'、'), title(def.columns[column]), shown(value), shown(what));
}

// A line key as 128 bits: the keys of a large file are held for the whole check, and a
// digest takes a fixed, small room whatever the key's length.
struct KeyDigest {
  quint64 a = 0;
  quint64 b = 0;
  bool operator==(const KeyDigest&) const = default;
};
size_t qHash(const KeyDigest& k, size_t seed = 0) { return qHashMulti(seed, k.a, k.b); }

KeyDigest digestOf(const QString& key) {
  const QByteArray d = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5);
  KeyDigest k;
  memcpy(&k.a, d.constData(), 8);
  memcpy(&k.b, d.constData() + 8, 8);
  return k;
}

QString keyOf(const CsvKindDef& def, const QStringList& f) {
  if (def.kind == CSVTableKind::CS) return f[0] + u'^' + f[1].left(5) + u'^' + f[1].right(3);
  QStringList parts;
  for (int i : def.keyFields) parts.append(f[i]);
  return parts.join(u'^');
}

// The line of a staff file as the error log shows it: the password masked.
QString logText(const CsvKindDef& def, const CsvRecord& r) {
  if (def.kind != CSVTableKind::TN || r.fields.size() < 6) return r.text;
  QStringList f = r.fields;
  if (!f[5].isEmpty()) f[5] = QStringLiteral("********");
  QList<CsvField> out;
  for (qsizetype i = 0; i < f.size(); ++i) out.append({f[i], i < def.columns.size() && def.columns[i].quoted});
  QString line = PNX_CsvLine(out);
  line.chop(2);
  return line;
}

QString insertSql(const CsvKindDef& def, int table) {
  QStringList cols;
  QStringList marks;
  if (table == 1) {
    cols << QStringLiteral("AKNO");
    marks << QStringLiteral("?");
  }
  for (const CsvColumn& c : def.columns) {
    if (!c.target || c.table != table) continue;
    const QString mark = c.conv == C::Amount ? QStringLiteral("CAST(CAST(? AS VARCHAR(40)) AS NUMERIC(18,4))")
                                             : QStringLiteral("?");
    cols << QString::fromLatin1(c.target);
    marks << mark;
    if (c.conv == C::CustomerCode) {
      cols << QStringLiteral("CSTKCDSUB");
      marks << mark;
    }
  }
  return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
      .arg(QString::fromLatin1(def.tables[table]), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void execPrepared(QSqlQuery& q, const QVariantList& values) {
  for (int i = 0; i < values.size(); ++i) q.bindValue(i, values[i]);
  if (!q.exec()) throw DbError(q.lastError().databaseText(), q.lastQuery());
}

}  // namespace

const CsvKindDef& PNX_CsvKind(CSVTableKind kind) {
  return kinds()[int(kind) - 1];
}

bool PNX_CSVExport(RunContext& ctx, CSVTableKind kind, const OutputTarget& file, const QString& /*folder*/,
                   CsvProgress& progress) {
  if (!PNX_AdminCheck(ctx)) return false;
  if (!PNX_OutputFileAllowed(ctx, file, MissingFolder::Made)) return false;
  const CsvKindDef& def = PNX_CsvKind(kind);
  bool result = false;
  progress.status(file.chosen() + QStringLiteral("へエクスポート中..."));
  try {
    if (!PNX_CsvFolderMade(ctx, file)) {
      progress.status(QString());
      return false;
    }
    if (!PNX_CsvTargetReplaceable(ctx, file)) {
      progress.status(QString());
      return false;
    }
    // Each line is checked before it is written (exportRefusal); the code page's refusal in
    // the file stays as the last guard. A refused file is dropped whole, the one aside too.
    CsvFile csv(file, CsvFile::Unencodable::Refuse);
    try {
      csv.open();
      QStringList titles;
      for (const CsvColumn& c : def.columns) titles << title(c);
      csv.writeLine(titles, true);
      QSqlQuery row = ctx.db().exec(QString::fromUtf8(def.select));
      const QSqlRecord rec = row.record();
      QList<int> index;
      for (const CsvColumn& c : def.columns) index << rec.indexOf(QString::fromLatin1(c.source));
      const int sub = rec.indexOf(QStringLiteral("CSTKCDSUB"));
      QList<CsvField> fields(def.columns.size());
      qint64 n = 0;
      while (row.next()) {
        for (qsizetype i = 0; i < def.columns.size(); ++i) {
          fields[i].value = exportValue(def.columns[i], row, index[i], sub);
          fields[i].alwaysQuote = def.columns[i].quoted;
        }
        QStringList values;
        for (const CsvField& f : fields) values << f.value;
        const QString refused = exportRefusal(def, values, n + 1);
        if (!refused.isEmpty()) {
          PNX_MsgBox(ctx, refused, 48, QStringLiteral("警告"));
          progress.status(QString());
          return false;
        }
        csv.writeLine(fields);
        if (++n % 1000 == 0) progress.progress(n, 0);
      }
      csv.commit();
      result = true;
    } catch (const CsvWriteError&) {
      PNX_CsvWriteFailed(ctx, file);
    } catch (const OutputMoved&) {
      PNX_OutputFileMoved(ctx, file);
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_CSVExport"), e);
  }
  progress.status(QString());
  return result;
}

bool PNX_CSVImport(RunContext& ctx, CSVTableKind kind, const QString& file, const QString& /*folder*/,
                   CsvProgress& progress) {
  if (!PNX_AdminCheck(ctx)) return false;
  // Before anything reads it: a device, a pipe or a file under /proc would wait for ever.
  if (!PNX_InputFileAllowed(ctx, file)) return false;
  const CsvKindDef& def = PNX_CsvKind(kind);
  const int fieldCount = int(def.columns.size());
  const QString warn = QStringLiteral("警告");
  progress.status(file + QStringLiteral("からインポート中..."));
  struct Finish {
    CsvProgress& p;
    ~Finish() {
      p.status(QString());
      PNX_ReturnFreeMemory();
    }
  } finish{progress};

  // The file is read twice, a line at a time: first every line is checked before anything is
  // asked or written, then the kept lines are inserted. Only the keys stay in memory between.
  std::vector<bool> keep;  // by data line: the first line of its key
  qint64 kept = 0;
  bool headerless = false;
  QStringList logLines;
  qsizetype repeated = 0;
  // The file as checked: a file changed since (while the question waited, say) is refused
  // rather than inserted unchecked.
  const qint64 checkedSize = QFileInfo(file).size();
  const QDateTime checkedTime = QFileInfo(file).lastModified();
  const QString changed = QStringLiteral("【%1】は確認の後に変更されました。\r\nもう一度実行してください。").arg(file);
  try {
    const QString notThisKind = QStringLiteral("【%1】は%2データではありません。\r\n確認してください。")
                                    .arg(file, QString::fromUtf8(def.name));
    QSet<KeyDigest> seen;
    QHash<KeyDigest, qsizetype> repeatAt;  // key -> index in logLines
    QHash<qint64, int> uniqueAt;           // the table's key -> line
    QHash<QString, int> userIdAt;          // staff: upper-cased user ID -> line
    bool admin = false;
    const auto check = [&](const CsvRecord& rec) {
      const LineValues v = lineValues(def, file, rec);
      const KeyDigest key = digestOf(keyOf(def, rec.fields));
      if (seen.contains(key)) {
        keep.push_back(false);
        const QString text = logText(def, rec);
        if (repeatAt.contains(key)) {
          logLines[repeatAt[key]] = text;
        } else {
          repeatAt.insert(key, logLines.size());
          logLines << text;
          ++repeated;
        }
        return;
      }
      seen.insert(key);
      keep.push_back(true);
      ++kept;
      if (def.uniqueField >= 0) {
        // The unique field is the first or the second value the line stores (see the table).
        const qint64 u = v.values[0][def.uniqueField == 0 ? 0 : 1].toLongLong();
        if (uniqueAt.contains(u))
          refuseField(file, rec.line, def.columns[def.uniqueField],
                      QStringLiteral("（%1）が%2行目と重複しています。").arg(u).arg(uniqueAt[u]));
        uniqueAt.insert(u, rec.line);
      }
      if (kind == CSVTableKind::TN) {
        const QString id = v.values[0][3].toString();
        if (userIdAt.contains(id))
          refuseField(file, rec.line, def.columns[4],
                      QStringLiteral("（%1）が%2行目と重複しています。").arg(id).arg(userIdAt[id]));
        userIdAt.insert(id, rec.line);
        admin = admin || (v.values[0][5].toInt() == 1 && v.values[0][6].toString() == QStringLiteral("0"));
      }
    };
    try {
      CsvReader reader(file);
      CsvRecord rec;
      if (!reader.next(rec)) throw FileRefusal{notThisKind};
      // A postal-code file straight from the post has no header: its first field is a number.
      headerless = kind == CSVTableKind::KENALL && wholeNumber(rec.fields[0], 32);
      if (headerless) {
        check(rec);
      } else {
        if (rec.fields.size() != fieldCount) throw FileRefusal{notThisKind};
        logLines << rec.text;
      }
      qint64 n = 0;
      while (reader.next(rec)) {
        check(rec);
        if (++n % 1000 == 0) {
          progress.status(QStringLiteral("%1件確認しました。").arg(n));
          progress.progress(reader.bytesRead(), reader.size());
        }
      }
    } catch (const CsvReadError& e) {
      if (e.reason == CsvReadError::Reason::CannotOpen)
        throw FileRefusal{QStringLiteral("【%1】を読み込めません。\r\n%2").arg(file, QString::fromUtf8(e.what()))};
      if (e.reason == CsvReadError::Reason::NotCp932)
        refuse(file, e.line, QStringLiteral("にShift_JISで読めない文字があります。"));
      refuse(file, e.line, QStringLiteral("の引用符が閉じられていません。"));
    }
    if (kind == CSVTableKind::TN && !admin)
      throw FileRefusal{QStringLiteral("【%1】には削除されていない管理者がいません。\r\n"
                                       "管理者権限のある担当者を1人以上含めてください。").arg(file)};
  } catch (const FileRefusal& r) {
    PNX_MsgBox(ctx, r.text, 48, warn);
    return false;
  }

  if (repeated > 0) {
    const QString question = QStringLiteral("インポート件数：%1件\r\nエラー件数：%2件\r\nインポートを続行します。\r\nよろしいですか？")
                                 .arg(kept)
                                 .arg(repeated);
    if (PNX_MsgBox(ctx, question, 292, QStringLiteral("質問")) == 7) return false;
  }

  try {
    Db& db = ctx.db();
    Transaction tx(db);
    // The import replaces whole tables under the management menu's lock: once another
    // administrator has forced it free, it would wipe out what that one has saved since.
    PNX_ExclusiveConfirm(db, ctx.heldLocks);
    // What is stored under an estimate row's number follows the row the import stores.
    std::optional<HeldEstimateRows> estimateRows;
    if (kind == CSVTableKind::AK) estimateRows = PNX_HeldEstimateRows(db);
    db.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(def.tables[0])));
    if (def.tables[1]) db.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(def.tables[1])));
    QSqlQuery insert(db.handle());
    if (!insert.prepare(insertSql(def, 0))) throw DbError(insert.lastError().databaseText(), insert.lastQuery());
    std::optional<QSqlQuery> insert2;
    if (def.tables[1]) {
      insert2.emplace(db.handle());
      if (!insert2->prepare(insertSql(def, 1))) throw DbError(insert2->lastError().databaseText(), insert2->lastQuery());
    }
    const QFileInfo now(file);
    if (now.size() != checkedSize || now.lastModified() != checkedTime) throw FileRefusal{changed};
    CsvReader reader(file);
    CsvRecord rec;
    if (!headerless) reader.next(rec);
    QSet<int> deals;  // deals whose row is in: a deal's row comes from its first line
    qsizetype line = 0;
    qint64 n = 0;
    while (reader.next(rec)) {
      if (line >= qsizetype(keep.size())) throw FileRefusal{changed};
      if (!keep[line++]) continue;
      const LineValues v = lineValues(def, file, rec);
      if (kind != CSVTableKind::AK) {
        execPrepared(insert, v.values[0]);
      } else if (!deals.contains(v.values[0][0].toInt())) {
        execPrepared(insert, v.values[0]);
        deals.insert(v.values[0][0].toInt());
      }
      if (v.secondRow) execPrepared(*insert2, QVariantList{v.values[0][0]} + v.values[1]);
      if (++n % 500 == 0 || n == kept) {
        progress.status(QStringLiteral("%1件インポートしました。").arg(n));
        progress.progress(n, kept);
      }
    }
    if (line != qsizetype(keep.size())) throw FileRefusal{changed};
    insert.finish();
    if (insert2) insert2->finish();
    if (estimateRows) {
      PNX_FollowReplacedEstimateRows(db, *estimateRows);
      // A row the import removes takes its estimate document along, as in the deal editor.
      PNX_DeleteEstimatesNoRowNames(db);
    }
    tx.commit();
    // The lines an import passed over are logged once it has written the rest: a refused or
    // failed import wrote nothing and leaves no log of lines.
    if (repeated > 0) {
      const QString name = QStringLiteral("Import") + ctx.clock.now().toString(QStringLiteral("yyyyMMddHHmmss"));
      for (const QString& l : logLines) PNX_WriteLogFile(ctx, l, name);
    }
    return true;
  } catch (const FileRefusal& r) {
    PNX_MsgBox(ctx, r.text, 48, warn);
    return false;
  } catch (const CsvReadError&) {
    PNX_MsgBox(ctx, changed, 48, warn);
    return false;
  } catch (const StoreRefusal& r) {
    PNX_MsgBox(ctx, r.message(), 48, warn);
    return false;
  } catch (const std::exception& e) {
    // Everything is rolled back, so the program goes on after the message (logged without the
    // end an error message otherwise brings).
    const QString text = PNX_UnexpectedText(QStringLiteral("PNX_CSVImport"), QString::fromUtf8(e.what()));
    PNX_MsgBox(ctx, text, 16, QStringLiteral("エラー"), true);
    PNX_WriteLog(ctx, PNX_MsgPrefix(16) + text);
    return false;
  }
}
