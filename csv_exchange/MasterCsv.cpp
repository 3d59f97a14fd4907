#include "csv_exchange/MasterCsv.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <optional>

#include "core/AdminRight.h"
#include "core/CsvFile.h"
#include "core/CsvReader.h"
#include "core/Exclusive.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/StoreRefusal.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "platform/run/Clock.h"

namespace {

using C = CsvConv;
constexpr bool q = true;
constexpr bool b = false;

const QList<CsvKindDef>& kinds() {
  static const QList<CsvKindDef> list = {
      {CSVTableKind::CS, "顧客", {"M_CS", nullptr},
       "SELECT CS.CSNO, CS.CSTKCD, CS.CSTKCDSUB, CS.CSNAME, CS.CSNAMER, CS.TNNO, TN.TNNAME, CS.POSTNO, "
       "CS.ADDRESS1, CS.ADDRESS2, CS.TELNO, CS.FAXNO, CS.EMAIL, CS.RANK, CS.KAKEPC, CS.CLSDAY, CS.COLDAY, "
       "CS.DEL_FLG FROM M_CS CS LEFT JOIN M_TN TN ON CS.TNNO=TN.TNNO ORDER BY CS.CSNO",
       {{"顧客№", b, C::Number, "CSNO", "CSNO", 32},
        {"顧客コード", q, C::CustomerCode, "CSTKCD", "CSTKCD"},
        {"顧客名", q, C::Text, "CSNAME", "CSNAME", 50},
        {"略称", q, C::Text, "CSNAMER", "CSNAMER", 50},
        {"担当者番号", b, C::NumberOrNull, "TNNO", "TNNO", 32},
        {"担当者名", q, C::Name, "TNNAME", nullptr},
        {"郵便番号", q, C::Text, "POSTNO", "POSTNO", 8},
        {"住所１", q, C::Text, "ADDRESS1", "ADDRESS1", 200},
        {"住所２", q, C::Text, "ADDRESS2", "ADDRESS2", 200},
        {"電話番号", q, C::Text, "TELNO", "TELNO", 20},
        {"FAX番号", q, C::Text, "FAXNO", "FAXNO", 20},
        {"E-MAIL", q, C::Text, "EMAIL", "EMAIL", 200},
        {"ランク", q, C::Rank, "RANK", "RANK"},
        {"掛率", b, C::NumberOrNull, "KAKEPC", "KAKEPC", 16},
        {"締日", q, C::NumberOrNull, "CLSDAY", "CLSDAY", 16},
        {"回収日", q, C::NumberOrNull, "COLDAY", "COLDAY", 16},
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
       {{"案件№", b, C::Number, "AKNO", "AKNO", 32},
        {"案件名", q, C::Text, "AKNAME", "AKNAME", 100},
        {"担当者No", b, C::NumberOrNull, "TNNO", "TNNO", 32},
        {"担当者名", q, C::Name, "TNNAME", nullptr},
        {"顧客No", b, C::NumberOrNull, "CSNO", "CSNO", 32},
        {"顧客名", q, C::Name, "CSNAME", nullptr},
        {"受注年月", q, C::Text, "JCYM", "JCYM", 6},
        {"売上年月", q, C::Text, "URYM", "URYM", 6},
        {"適用見積連番", b, C::NumberOrNull, "AKESSEQ", "AKESSEQ", 32},
        {"確度", q, C::Likelihood, "KAKUDO", "KAKUDO"},
        {"確度(旧)", q, C::Likelihood, "KAKUDO_OLD", "KAKUDO_OLD"},
        {"確度(旧)年月日", q, C::Text, "KAKUDO_OLDYMD", "KAKUDO_OLDYMD", 8},
        {"最終訪問日", q, C::Text, "LVYMD", "LVYMD", 8},
        {"次回訪問予定日", q, C::Text, "NVYMD", "NVYMD", 8},
        {"納品予定日", q, C::Text, "DLYMD", "DLYMD", 8},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"},
        {"見積番号", b, C::Number, "AKES_AKESSEQ", "AKESSEQ", 32, 1},
        {"見積登録日", q, C::Text, "AKESYMD", "AKESYMD", 8, 1},
        {"売上額", b, C::Amount, "URIAGE", "URIAGE", 0, 1},
        {"粗利額", b, C::Amount, "ARARI", "ARARI", 0, 1},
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
       {{"担当者№", b, C::Number, "TNNO", "TNNO", 32},
        {"担当者名", q, C::Text, "TNNAME", "TNNAME", 50},
        {"部門No", b, C::Number, "BMNO", "BMNO", 32},
        {"部門名", q, C::Name, "BMNAME", nullptr},
        {"ユーザーID", q, C::UserId, "USERID", "USERID", 8},
        {"パスワード", q, C::Password, "PASSWD", "PASSWD", 128},
        {"管理者権限", q, C::Admin, "ADMIN_FLG", "ADMIN_FLG"},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 1}, 0},
      {CSVTableKind::BS, "事業所", {"M_BS", nullptr},
       "SELECT BS.BSNO, BS.BSNAME, BS.ACCOUNTMONTH, BS.DEL_FLG FROM M_BS BS ORDER BY BS.BSNO",
       {{"事業所№", b, C::Number, "BSNO", "BSNO", 32},
        {"事業所名", q, C::Text, "BSNAME", "BSNAME", 50},
        {"決算開始月", q, C::Number, "ACCOUNTMONTH", "ACCOUNTMONTH", 16},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0}},
      {CSVTableKind::BM, "部門", {"M_BM", nullptr},
       "SELECT BM.BSNO, BS.BSNAME, BM.BMNO, BM.BMNAME, BM.DEL_FLG FROM M_BM BM "
       "LEFT JOIN M_BS BS ON BM.BSNO=BS.BSNO ORDER BY BM.BSNO, BM.BMNO",
       {{"事業所№", b, C::Number, "BSNO", "BSNO", 32},
        {"事業所名", q, C::Name, "BSNAME", nullptr},
        {"部門No", b, C::Number, "BMNO", "BMNO", 32},
        {"部門名", q, C::Text, "BMNAME", "BMNAME", 50},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 2}, 2},
      {CSVTableKind::CT, "分類カテゴリ", {"M_CT", nullptr},
       "SELECT CT.CTNO, CT.CTNAME, CT.KBN1, CT.KBN2, CT.DEL_FLG FROM M_CT CT ORDER BY CT.CTNO",
       {{"分類カテゴリ№", b, C::Number, "CTNO", "CTNO", 32},
        {"分類カテゴリ名", q, C::Text, "CTNAME", "CTNAME", 50},
        {"区分１No", b, C::Number, "KBN1", "KBN1", 16},
        {"区分１", q, C::KindWord, "KBN1", nullptr},
        {"区分２No", b, C::Number, "KBN2", "KBN2", 16},
        {"区分２", q, C::StatusWord, "KBN2", nullptr},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0}},
      {CSVTableKind::DV, "分類", {"M_DV", nullptr},
       "SELECT DV.DVCTNO, CT.CTNAME, DV.DVNO, DV.DVNAME, DV.DVMARK, DV.STATUS, DV.DEL_FLG FROM M_DV DV "
       "LEFT JOIN M_CT CT ON DV.DVCTNO=CT.CTNO ORDER BY DV.DVCTNO, DV.DVNAME, DV.STATUS, DV.DVNO",
       {{"分類カテゴリ№", b, C::Number, "DVCTNO", "DVCTNO", 32},
        {"分類カテゴリ名", q, C::Name, "CTNAME", nullptr},
        {"分類No", b, C::Number, "DVNO", "DVNO", 32},
        {"分類名", q, C::Text, "DVNAME", "DVNAME", 50},
        {"分類記号", q, C::Text, "DVMARK", "DVMARK", 2},
        {"ステータス", q, C::Number, "STATUS", "STATUS", 16},
        {"削除フラグ", q, C::Flag, "DEL_FLG", "DEL_FLG"}},
       {0, 2}, 2},
      {CSVTableKind::HL, "休日", {"M_HL", nullptr},
       "SELECT HL.HLNO, HL.HLYMD, HL.HLNAME FROM M_HL HL ORDER BY HL.HLNO",
       {{"休日№", b, C::Number, "HLNO", "HLNO", 32},
        {"日付", q, C::Text, "HLYMD", "HLYMD", 8},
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

QString lastDigits(const QVariant& v, int digits) {
  const QString s = QString::number(v.isNull() ? 0 : v.toLongLong());
  return s.size() > digits ? s.right(digits) : s.rightJustified(digits, u'0');
}

QString exportValue(const CsvColumn& c, const QSqlQuery& row, int index, int extra) {
  const QVariant v = row.value(index);
  switch (c.conv) {
    case C::Flag:
      return !v.isNull() && v.toInt() != 0 ? QStringLiteral("×") : QString();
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
    case C::CustomerCode:
      return lastDigits(v, 5) + u'-' + lastDigits(row.value(extra), 3);
    case C::Amount:
      return v.isNull() ? QString() : plainDecimal(v.toString());
    default:
      return v.isNull() ? QString() : v.toString();
  }
}

// ---- import ----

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

std::optional<qint64> wholeNumber(const QString& field, int bits) {
  const QString t = field.trimmed();
  if (t.isEmpty()) return std::nullopt;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar ch = t[i];
    if (!(ch >= u'0' && ch <= u'9') && !(i == 0 && t.size() > 1 && (ch == u'-' || ch == u'+'))) return std::nullopt;
  }
  bool ok = false;
  const qint64 n = t.toLongLong(&ok);
  const qint64 limit = bits == 16 ? 32767 : 2147483647;
  if (!ok || n > limit || n < -limit - 1) return std::nullopt;
  return n;
}

QVariant numberOf(const QString& file, int line, const CsvColumn& c, const QString& field, bool nullable) {
  if (nullable && field.trimmed().isEmpty()) return QVariant();
  const std::optional<qint64> n = wholeNumber(field, c.length);
  if (!n) refuseField(file, line, c, QStringLiteral("は数値ではありません。"));
  return QVariant(int(*n));
}

QString decimalText(qint64 v) {
  const bool negative = v < 0;
  const quint64 a = negative ? quint64(0) - quint64(v) : quint64(v);
  return (negative ? QStringLiteral("-") : QString()) + QString::number(a / kCurrencyScale) + u'.' +
         QString::number(a % kCurrencyScale).rightJustified(4, u'0');
}

// The value stored for one field; appends one value (two for the customer code).
void importValue(const QString& file, int line, const CsvColumn& c, const QString& field, QVariantList& out) {
  switch (c.conv) {
    case C::Number:
      out.append(numberOf(file, line, c, field, false));
      return;
    case C::NumberOrNull:
      out.append(numberOf(file, line, c, field, true));
      return;
    case C::Amount: {
      if (field.trimmed().isEmpty()) {
        out.append(QVariant());
        return;
      }
      qint64 v = 0;
      if (!PNX_ParseCurrency(field, v)) refuseField(file, line, c, QStringLiteral("は数値ではありません。"));
      out.append(decimalText(v));
      return;
    }
    case C::Flag:
      out.append(field == QStringLiteral("×") ? QStringLiteral("1") : QStringLiteral("0"));
      return;
    case C::Admin:
      out.append(field == QStringLiteral("○") ? 1 : 0);
      return;
    case C::Rank:
      out.append(QString::number(PNX_CSRankCode(field.trimmed())));
      return;
    case C::Likelihood:
      out.append(QString::number(PNX_AKRankCode(field.trimmed())));
      return;
    case C::CustomerCode: {
      const CsvColumn head{c.title, c.quoted, c.conv, nullptr, nullptr, 32};
      const CsvColumn tail{c.title, c.quoted, c.conv, nullptr, nullptr, 16};
      out.append(numberOf(file, line, head, field.left(5), false));
      out.append(numberOf(file, line, tail, field.right(3), false));
      return;
    }
    case C::UserId:
    case C::Text: {
      const QString v = c.conv == C::UserId ? field.toUpper() : field;
      if (v.size() > c.length)
        refuseField(file, line, c, QStringLiteral("が%1文字を超えています。").arg(c.length));
      out.append(v.isNull() ? QStringLiteral("") : v);
      return;
    }
    case C::Password:
      if (field.isEmpty()) {
        out.append(QVariant());
      } else if (field.startsWith(QStringLiteral("$pbkdf2-sha256$"))) {
        if (!PasswordHash::isWellFormed(field) || field.size() > c.length)
          refuseField(file, line, c, QStringLiteral("の暗号化された値が正しくありません。"));
        out.append(field);
      } else {
        out.append(PasswordHash::hash(field));
      }
      return;
    default:
      return;
  }
}

struct ImportLine {
  int line = 0;
  QVariantList values[2];  // the kind's table, its second table
  bool secondRow = false;  // a deal line that adds an estimate row
  QString groupKey;        // deals: the deal number
};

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

bool PNX_CSVExport(RunContext& ctx, CSVTableKind kind, const QString& file, const QString& folder,
                   CsvProgress& progress) {
  if (!PNX_AdminCheck(ctx)) return false;
  const CsvKindDef& def = PNX_CsvKind(kind);
  bool result = false;
  progress.status(file + QStringLiteral("へエクスポート中..."));
  try {
    if (!folder.isEmpty() && !PNX_FolderExists(folder) && !PNX_CreateFolder(ctx, folder)) {
      progress.status(QString());
      return false;
    }
    if (!PNX_CsvTargetReplaceable(ctx, file)) {
      progress.status(QString());
      return false;
    }
    CsvFile csv(file);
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
        csv.writeLine(fields);
        if (++n % 1000 == 0) progress.progress(n, 0);
      }
      csv.commit();
      result = true;
    } catch (const CsvWriteError&) {
      PNX_CsvWriteFailed(ctx, file);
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
  const CsvKindDef& def = PNX_CsvKind(kind);
  const int fieldCount = int(def.columns.size());
  const QString warn = QStringLiteral("警告");
  progress.status(file + QStringLiteral("からインポート中..."));
  struct StatusClear {
    CsvProgress& p;
    ~StatusClear() { p.status(QString()); }
  } clear{progress};

  // The whole file is read and checked before anything is asked or written.
  QList<ImportLine> lines;
  QStringList logLines;
  qsizetype repeated = 0;
  try {
    QList<CsvRecord> records;
    try {
      records = PNX_ReadCsvFile(file);
    } catch (const CsvReadError& e) {
      if (e.reason == CsvReadError::Reason::CannotOpen)
        throw FileRefusal{QStringLiteral("【%1】を読み込めません。\r\n%2").arg(file, QString::fromUtf8(e.what()))};
      if (e.reason == CsvReadError::Reason::NotCp932)
        refuse(file, e.line, QStringLiteral("にShift_JISで読めない文字があります。"));
      refuse(file, e.line, QStringLiteral("の引用符が閉じられていません。"));
    }
    const QString notThisKind = QStringLiteral("【%1】は%2データではありません。\r\n確認してください。")
                                    .arg(file, QString::fromUtf8(def.name));
    if (records.isEmpty()) throw FileRefusal{notThisKind};
    // A postal-code file straight from the post has no header: its first field is a number.
    qsizetype first = 1;
    if (kind == CSVTableKind::KENALL && wholeNumber(records[0].fields[0], 32)) first = 0;
    if (first == 1) {
      if (records[0].fields.size() != fieldCount) throw FileRefusal{notThisKind};
      logLines << records[0].text;
    }

    QHash<QString, qsizetype> keyAt;         // key -> index in lines
    QHash<QString, qsizetype> repeatAt;      // key -> index in logLines
    QHash<QString, int> uniqueAt;            // the table's key -> line
    QHash<QString, int> userIdAt;            // staff: upper-cased user ID -> line
    QSet<QString> groups;
    lines.reserve(records.size());
    for (qsizetype r = first; r < records.size(); ++r) {
      const CsvRecord& rec = records[r];
      if (rec.fields.size() < fieldCount) refuse(file, rec.line, QStringLiteral("の項目数が足りません。"));
      ImportLine il;
      il.line = rec.line;
      for (const CsvColumn& c : def.columns) {
        if (!c.target) continue;
        const qsizetype i = &c - def.columns.data();
        if (c.table == 1 && rec.fields[16].trimmed().isEmpty()) continue;
        importValue(file, rec.line, c, rec.fields[i], il.values[c.table]);
      }
      il.secondRow = kind == CSVTableKind::AK && !rec.fields[16].trimmed().isEmpty();
      const QString key = keyOf(def, rec.fields);
      if (keyAt.contains(key)) {
        const QString text = logText(def, rec);
        if (repeatAt.contains(key)) {
          logLines[repeatAt[key]] = text;
        } else {
          repeatAt.insert(key, logLines.size());
          logLines << text;
          ++repeated;
        }
        continue;
      }
      keyAt.insert(key, lines.size());
      if (def.uniqueField >= 0) {
        // The unique field is the first or the second value the line stores (see the table).
        const QString u = il.values[0][def.uniqueField == 0 ? 0 : 1].toString();
        const CsvColumn& c = def.columns[def.uniqueField];
        if (uniqueAt.contains(u))
          refuseField(file, rec.line, c, QStringLiteral("（%1）が%2行目と重複しています。").arg(u).arg(uniqueAt[u]));
        uniqueAt.insert(u, rec.line);
      }
      if (kind == CSVTableKind::TN) {
        const QString id = il.values[0][3].toString();
        if (userIdAt.contains(id))
          refuseField(file, rec.line, def.columns[4],
                      QStringLiteral("（%1）が%2行目と重複しています。").arg(id).arg(userIdAt[id]));
        userIdAt.insert(id, rec.line);
      }
      if (kind == CSVTableKind::AK) {
        il.groupKey = il.values[0][0].toString();
      }
      lines.append(std::move(il));
    }
    if (kind == CSVTableKind::TN) {
      bool admin = false;
      for (const ImportLine& il : lines) admin = admin || (il.values[0][5].toInt() == 1 && il.values[0][6].toString() == QStringLiteral("0"));
      if (!admin)
        throw FileRefusal{QStringLiteral("【%1】には削除されていない管理者がいません。\r\n"
                                         "管理者権限のある担当者を1人以上含めてください。").arg(file)};
    }
    // Lines of one deal are put together wherever they stand; the deal comes from its first.
    if (kind == CSVTableKind::AK) {
      QHash<QString, qsizetype> firstOf;
      QList<QList<qsizetype>> order;
      for (qsizetype i = 0; i < lines.size(); ++i) {
        auto it = firstOf.find(lines[i].groupKey);
        if (it == firstOf.end()) {
          firstOf.insert(lines[i].groupKey, order.size());
          order.append(QList<qsizetype>{i});
        } else {
          order[*it].append(i);
        }
      }
      QList<ImportLine> grouped;
      grouped.reserve(lines.size());
      for (const QList<qsizetype>& g : order)
        for (qsizetype i : g) grouped.append(lines[i]);
      lines = std::move(grouped);
    }
  } catch (const FileRefusal& r) {
    PNX_MsgBox(ctx, r.text, 48, warn);
    return false;
  }

  if (repeated > 0) {
    const QString question = QStringLiteral("インポート件数：%1件\r\nエラー件数：%2件\r\nインポートを続行します。\r\nよろしいですか？")
                                 .arg(lines.size())
                                 .arg(repeated);
    if (PNX_MsgBox(ctx, question, 292, QStringLiteral("質問")) == 7) return false;
    const QString name = QStringLiteral("Import") + ctx.clock.now().toString(QStringLiteral("yyyyMMddHHmmss"));
    for (const QString& l : logLines) PNX_WriteLogFile(ctx, l, name);
  }

  try {
    Db& db = ctx.db();
    Transaction tx(db);
    // The import replaces whole tables under the management menu's lock: once another
    // administrator has forced it free, it would wipe out what that one has saved since.
    PNX_ExclusiveConfirm(db, ctx.heldLocks);
    db.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(def.tables[0])));
    if (def.tables[1]) db.execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(def.tables[1])));
    QSqlQuery insert(db.handle());
    if (!insert.prepare(insertSql(def, 0))) throw DbError(insert.lastError().databaseText(), insert.lastQuery());
    std::optional<QSqlQuery> insert2;
    if (def.tables[1]) {
      insert2.emplace(db.handle());
      if (!insert2->prepare(insertSql(def, 1))) throw DbError(insert2->lastError().databaseText(), insert2->lastQuery());
    }
    const qint64 total = lines.size();
    QString lastGroup;
    qint64 n = 0;
    for (const ImportLine& il : lines) {
      if (kind != CSVTableKind::AK || il.groupKey != lastGroup) execPrepared(insert, il.values[0]);
      lastGroup = il.groupKey;
      if (il.secondRow) execPrepared(*insert2, QVariantList{il.values[0][0]} + il.values[1]);
      if (++n % 500 == 0 || n == total) {
        progress.status(QStringLiteral("%1件インポートしました。").arg(n));
        progress.progress(n, total);
      }
    }
    insert.finish();
    if (insert2) insert2->finish();
    tx.commit();
    return true;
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
