/*
 * Tests the master-table CSV exchange. PNX_CSVExport writes one table kind as a code page 932 file
 * with a quoted header and CR LF line ends. PNX_CSVImport checks the whole file first, asks about
 * repeated keys, and then replaces the kind's tables in a way that leaves every table as it was
 * when it fails. The fixtures fill all eleven master tables through Db; expected, soundLine and
 * kindFile build the files; dump, everything and comparedRows turn tables into strings that can be
 * compared. Each test builds a TestProgram, connects, logs in as staff 1, then checks the return
 * value, the messages queued on the presenter, the file bytes, and that a refused run left every
 * table unchanged.
 */
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <functional>

#include "TestProgram.h"
#include "core/Codes.h"
#include "core/Exclusive.h"
#include "core/RunContext.h"
#include "csv_exchange/MasterCsv.h"
#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/Cp932.h"

namespace {

// Records what an export or import reports: every status text in order, the last progress pair,
// and an optional hook run on each progress call, which tests use to act in the middle of an
// import (another connection inserting, memory being sampled).
struct TestProgress : CsvProgress {
  void status(const QString& text) override { statuses << text; }
  void progress(qint64 done, qint64 total) override {
    lastDone = done;
    lastTotal = total;
    if (onProgress) onProgress();
  }
  QStringList statuses;
  qint64 lastDone = 0;
  // Starts at -1 so a test can tell "never called" apart from a reported total of 0.
  qint64 lastTotal = -1;
  std::function<void()> onProgress;
};

// The master tables both fixtures empty and everything() dumps, in this order, so a snapshot's
// text always lists the tables the same way.
const char* const kTables[] = {"M_CS", "M_AK", "T_AKES", "M_CSTN", "M_TN", "M_BS", "M_BM", "M_CT", "M_DV", "M_HL", "M_KENALL"};

// Every master table with the rows the expected files below show.
void addFixture(Db& db) {
  // Emptied first so that only the rows below exist, whatever the fresh database already held.
  for (const char* t : kTables) db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  // Runs one statement, binding the values in v to its '?' marks in order.
  const auto run = [&](const char* sql, const QVariantList& v = {}) { db.execute(QString::fromUtf8(sql), v); };
  const QVariant null;
  run("INSERT INTO M_BS VALUES (1, '本社', 4, 0)");
  // The quotes in this office's name must come out doubled inside a quoted field in the expected
  // BS file.
  run("INSERT INTO M_BS VALUES (2, '大阪\"支店\"', 10, 1)");
  run("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (1, 1, '営業部', 0)");
  // Department 2 refers to office 9, which has no row, so the BM file writes an empty office name
  // for it.
  run("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (2, 9, '技術部', 1)");
  // Only staff 1 has a password, stored as a PasswordHash hash; exportMatchesFile reads the stored
  // hash back instead of computing it again.
  run("INSERT INTO M_TN VALUES (1, '管理者', 1, 'ADMIN', ?, 1, 0)", {PasswordHash::hash(QStringLiteral("pass"))});
  run("INSERT INTO M_TN VALUES (2, '山田 太郎', 2, 'YAMADA', NULL, 0, 1)");
  run("INSERT INTO M_CT VALUES (1, '訪問', 1, 1, 0)");
  run("INSERT INTO M_CT VALUES (2, '休暇', 4, 3, 0)");
  run("INSERT INTO M_CT VALUES (3, 'その他', 3, 2, 1)");
  // The purpose rows are inserted out of DVNO order, and the expected DV file lists them by
  // number, so the export must sort them.
  run("INSERT INTO M_DV VALUES (1, 3, '商談', '×', 3, 0)");
  run("INSERT INTO M_DV VALUES (1, 1, '商談', '商', 1, 0)");
  run("INSERT INTO M_DV VALUES (1, 2, '商談', '商', 2, 0)");
  run("INSERT INTO M_DV VALUES (2, 4, '会議', '会', 2, 1)");
  // Holidays are also inserted in reverse order; the HL file lists number 1 first.
  run("INSERT INTO M_HL VALUES (2, '20260211', '建国記念の日')");
  run("INSERT INTO M_HL VALUES (1, '20260101', '元日')");
  // Only some customer columns are given. The code 12 with sub-number 3 is written as "00012-003",
  // padded to five and three digits; the Null rank is written as "-" and the Null rate as an empty
  // unquoted field.
  run("INSERT INTO M_CS (CSNO, CSTKCD, CSTKCDSUB, CSNAME, CSNAMER, TNNO, DEL_FLG) "
      "VALUES (1, 12, 3, '株式会社\"山田\",東京', '山田', 1, 0)");
  // Customer 2 has no code, staff 99 has no row (so the staff name is empty), rank 2 is written as
  // B, closing day 20 as the quoted "20", and delete flag 1 as ×.
  run("INSERT INTO M_CS VALUES (2, NULL, NULL, '佐藤商事', '佐藤', 99, '100-0001', '東京都千代田区', NULL, "
      "'03-1234-5678', NULL, NULL, 2, 80, 20, 10, 1)");
  // The contacts are inserted out of sequence order; the CSTN file sorts them, repeats the
  // customer's number and name on each line, and writes a Null contact name as "".
  run("INSERT INTO M_CSTN VALUES (1, 2, '田中', 1)");
  run("INSERT INTO M_CSTN VALUES (1, 1, '鈴木', 0)");
  run("INSERT INTO M_CSTN VALUES (2, 1, NULL, 0)");
  // Deal 1 has two estimates, so the AK file writes its deal fields twice (deal1 below), once per
  // estimate. KAKUDO 4 is written as A, the Null old likelihood as "-", and DLYMD keeps the older
  // '0'.
  run("INSERT INTO M_AK (AKNO, AKNAME, TNNO, CSNO, JCYM, URYM, AKESSEQ, KAKUDO, LVYMD, DLYMD, DEL_FLG) "
      "VALUES (1, '新規案件', 1, 1, '202612', '202701', 2, 4, '20261201', '0', 0)");
  // Deal 2 has no estimate and still gets one line, with its estimate fields empty; KAKUDO 255 is
  // written as NG.
  run("INSERT INTO M_AK (AKNO, AKNAME, KAKUDO, DEL_FLG) VALUES (2, '失注', 255, 1)");
  // Sequence 2 is inserted before sequence 1, and the file orders estimates by sequence. The
  // amount 250000.5 is later written as 250000.5, with no padding to four decimals.
  run("INSERT INTO T_AKES VALUES (1, 2, '20261210', 1200000, 300000, 2, 5)");
  run("INSERT INTO T_AKES VALUES (1, 1, '20261201', 1000000, 250000.5, 1, NULL)");
  // Both postal rows share the fixed columns. The five bound values are the five-digit code
  // (padded with blanks), the seven-digit code, the town in kana, the town, and FLG3; the file
  // orders the rows by the seven-digit code.
  const char* ken = "INSERT INTO M_KENALL VALUES (1101, ?, ?, 'ﾎｯｶｲﾄﾞｳ', 'ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ', ?, '北海道', '札幌市中央区', ?, "
                    "'0', '0', ?, '0', '0', '0')";
  run(ken, {QStringLiteral("064  "), QStringLiteral("0640941"), QStringLiteral("ｱｻﾋｶﾞｵｶ"), QStringLiteral("旭ケ丘"),
            QStringLiteral("1")});
  run(ken, {QStringLiteral("060  "), QStringLiteral("0600000"), QStringLiteral("ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ"),
            QStringLiteral("以下に掲載がない場合"), QStringLiteral("0")});
  Q_UNUSED(null);
}

// The exact text PNX_CSVExport must write for each kind from addFixture's rows: every header field
// quoted, texts quoted with inner quotes doubled, numbers bare, each line ended by CR LF.
// adminHash is staff 1's stored hash, which the TN file carries unchanged.
QString expected(CSVTableKind kind, const QString& adminHash) {
  // Customer 1's number and name as the CSTN lines repeat them: the comma stays inside the quotes
  // and each inner quote is doubled.
  const QString yamada = QStringLiteral("1,\"株式会社\"\"山田\"\",東京\"");
  switch (kind) {
    case CSVTableKind::CS:
      return QStringLiteral(
          "\"顧客№\",\"顧客コード\",\"顧客名\",\"略称\",\"担当者番号\",\"担当者名\",\"郵便番号\",\"住所１\",\"住所２\",\"電話番号\","
          "\"FAX番号\",\"E-MAIL\",\"ランク\",\"掛率\",\"締日\",\"回収日\",\"削除フラグ\"\r\n"
          "1,\"00012-003\",\"株式会社\"\"山田\"\",東京\",\"山田\",1,\"管理者\",\"\",\"\",\"\",\"\",\"\",\"\",\"-\",,\"\",\"\",\"\"\r\n"
          "2,\"\",\"佐藤商事\",\"佐藤\",99,\"\",\"100-0001\",\"東京都千代田区\",\"\",\"03-1234-5678\",\"\",\"\",\"B\",80,"
          "\"20\",\"10\",\"×\"\r\n");
    case CSVTableKind::AK: {
      const QString deal1 = QStringLiteral(
          "1,\"新規案件\",1,\"管理者\",1,\"株式会社\"\"山田\"\",東京\",\"202612\",\"202701\",2,\"A\",\"-\",\"\",\"20261201\",\"\","
          "\"0\",\"\",");
      return QStringLiteral(
                 "\"案件№\",\"案件名\",\"担当者No\",\"担当者名\",\"顧客No\",\"顧客名\",\"受注年月\",\"売上年月\",\"適用見積連番\","
                 "\"確度\",\"確度(旧)\",\"確度(旧)年月日\",\"最終訪問日\",\"次回訪問予定日\",\"納品予定日\",\"削除フラグ\","
                 "\"見積番号\",\"見積登録日\",\"売上額\",\"粗利額\",\"登録者No\",\"登録者名\",\"見積書番号\"\r\n") +
             deal1 + QStringLiteral("1,\"20261201\",1000000,250000.5,1,\"管理者\",\r\n") + deal1 +
             QStringLiteral("2,\"20261210\",1200000,300000,2,\"山田 太郎\",5\r\n") +
             QStringLiteral("2,\"失注\",,\"\",,\"\",\"\",\"\",,\"NG\",\"-\",\"\",\"\",\"\",\"\",\"×\",,\"\",,,,\"\",\r\n");
    }
    // Contact 2 of customer 1 is deleted and shows ×; customer 2's contact with a Null name is
    // written as "".
    case CSVTableKind::CSTN:
      return QStringLiteral("\"顧客№\",\"顧客名\",\"顧客担当者連番\",\"顧客担当者名\",\"削除フラグ\"\r\n") + yamada +
             QStringLiteral(",1,\"鈴木\",\"\"\r\n") + yamada + QStringLiteral(",2,\"田中\",\"×\"\r\n") +
             QStringLiteral("2,\"佐藤商事\",1,\"\",\"\"\r\n");
    // Staff 2's Null password becomes an empty field; department names come from M_BM and only the
    // administrator gets ○.
    case CSVTableKind::TN:
      return QStringLiteral(
                 "\"担当者№\",\"担当者名\",\"部門No\",\"部門名\",\"ユーザーID\",\"パスワード\",\"管理者権限\",\"削除フラグ\"\r\n"
                 "1,\"管理者\",1,\"営業部\",\"ADMIN\",\"") +
             adminHash + QStringLiteral("\",\"○\",\"\"\r\n2,\"山田 太郎\",2,\"技術部\",\"YAMADA\",\"\",\"\",\"×\"\r\n");
    case CSVTableKind::BS:
      // The accounting month is stored as a number but written as quoted text.
      return QStringLiteral(
          "\"事業所№\",\"事業所名\",\"決算開始月\",\"削除フラグ\"\r\n1,\"本社\",\"4\",\"\"\r\n2,\"大阪\"\"支店\"\"\",\"10\",\"×\"\r\n");
    case CSVTableKind::BM:
      return QStringLiteral(
          "\"事業所№\",\"事業所名\",\"部門No\",\"部門名\",\"削除フラグ\"\r\n1,\"本社\",1,\"営業部\",\"\"\r\n9,\"\",2,\"技術部\",\"×\"\r\n");
    case CSVTableKind::CT:
      // Each KBN code is followed by a label chosen from the code, so KBN1 1 and KBN2 1 give
      // different labels.
      return QStringLiteral(
          "\"分類カテゴリ№\",\"分類カテゴリ名\",\"区分１No\",\"区分１\",\"区分２No\",\"区分２\",\"削除フラグ\"\r\n"
          "1,\"訪問\",1,\"訪問\",1,\"予定\",\"\"\r\n2,\"休暇\",4,\"休暇\",3,\"取消\",\"\"\r\n3,\"その他\",3,\"移動\",2,\"実績\",\"×\"\r\n");
    // Each purpose takes its category's name from M_CT, and STATUS is written quoted.
    case CSVTableKind::DV:
      return QStringLiteral(
          "\"分類カテゴリ№\",\"分類カテゴリ名\",\"分類No\",\"分類名\",\"分類記号\",\"ステータス\",\"削除フラグ\"\r\n"
          "1,\"訪問\",1,\"商談\",\"商\",\"1\",\"\"\r\n1,\"訪問\",2,\"商談\",\"商\",\"2\",\"\"\r\n"
          "1,\"訪問\",3,\"商談\",\"×\",\"3\",\"\"\r\n2,\"休暇\",4,\"会議\",\"会\",\"2\",\"×\"\r\n");
    case CSVTableKind::HL:
      return QStringLiteral("\"休日№\",\"日付\",\"休日名\"\r\n1,\"20260101\",\"元日\"\r\n2,\"20260211\",\"建国記念の日\"\r\n");
    // The flags are written bare, as numbers, even though they are stored as text.
    case CSVTableKind::KENALL:
      return QStringLiteral(
          "\"コード\",\"郵便番号5桁\",\"郵便番号7桁\",\"県名(かな)\",\"市名(かな)\",\"町名(かな)\",\"県名\",\"市名\",\"町名\","
          "\"フラグ1\",\"フラグ2\",\"フラグ3\",\"フラグ4\",\"フラグ5\",\"フラグ6\"\r\n"
          "1101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｲｶﾆｹｲｻｲｶﾞﾅｲﾊﾞｱｲ\",\"北海道\",\"札幌市中央区\","
          "\"以下に掲載がない場合\",0,0,0,0,0,0\r\n"
          "1101,\"064  \",\"0640941\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼﾁｭｳｵｳｸ\",\"ｱｻﾋｶﾞｵｶ\",\"北海道\",\"札幌市中央区\",\"旭ケ丘\","
          "0,0,1,0,0,0\r\n");
  }
  // Reached only for a kind outside the ten cases above.
  return {};
}

// Gives "<missing>" for a file that cannot be opened, so a comparison fails with a visible value
// instead of quietly matching empty bytes.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Replaces the whole content; a failing QVERIFY returns from this helper only, so the calling test
// keeps going.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The rows of a query, fields joined by "|", rows by ";".
QString dump(Db& db, const QString& sql) {
  // A Null prints as N so it differs from an empty text; for example the rows (1, 'x') and (2,
  // Null) give "1|x;2|N".
  QSqlQuery q = db.exec(sql);
  QStringList rows;
  while (q.next()) {
    QStringList f;
    for (int i = 0; i < q.record().count(); ++i) f << (q.value(i).isNull() ? QStringLiteral("N") : q.value(i).toString());
    rows << f.join(u'|');
  }
  return rows.join(u';');
}

// Every master table's content, to show that a refused or failed import changed nothing.
QString everything(Db& db) {
  QStringList all;
  // Ordered by the first three columns so the text does not depend on the order rows happen to be
  // stored in.
  for (const char* t : kTables)
    all << dump(db, QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(QLatin1String(t)));
  return all.join(QStringLiteral("\n"));
}


// Every master table with the values a round trip must bring back: Nulls in every column that
// takes one (a customer without a code, or with half of one), quotes, commas, blanks, the
// longest texts, the characters code page 932 gives back as others, the largest and smallest
// numbers and amounts (within what the editors give), deleted rows, codes without a name, the
// '0' older data holds for no delivery date. Every text of these tables is one line: line
// breaks and tabs are refused both ways (exportRefusesWhatTheImportRefuses).
void addEdgeFixture(Db& db) {
  // Deleting first makes the edge rows the whole content of each table.
  for (const char* t : kTables) db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
  const auto run = [&](const char* sql, const QVariantList& v = {}) { db.execute(QString::fromUtf8(sql), v); };
  // Forty-nine characters and a quote: fifty in all, the holiday name's limit in the overlong-name
  // refusal, ending in a character the file must double.
  const QString long50 = QString(49, QChar(0x3042)) + u'"';
  run("INSERT INTO M_BS VALUES (1, '本社', 4, 0)");
  // The Null name comes back as '' (compared through COALESCE), while the Null month must come
  // back Null.
  run("INSERT INTO M_BS VALUES (2, NULL, NULL, 1)");
  // 2147483647 is the largest key the import accepts (2147483648 is refused); the blanks at both
  // ends must survive untrimmed.
  run("INSERT INTO M_BS VALUES (2147483647, ?, 12, 0)", {QStringLiteral("  前後に空白, \"引用\"  ")});
  run("INSERT INTO M_BM VALUES (1, 1, ?, 0)", {QStringLiteral("営業\"部\",第一")});
  // A name of blanks only must come back as the same blanks.
  run("INSERT INTO M_BM VALUES (2, 9, '   ', 1)");
  run("INSERT INTO M_TN VALUES (1, '管理者', 1, 'ADMIN', ?, 1, 0)", {PasswordHash::hash(QStringLiteral("pass"))});
  run("INSERT INTO M_TN VALUES (2, ?, 2, 'YAMADA', NULL, 0, 1)", {QStringLiteral("山田, 太郎")});
  // The largest staff number with a fifty-character name, in department 0, which has no row.
  run("INSERT INTO M_TN VALUES (2147483647, ?, 0, 'ｶﾅ', NULL, 0, 0)", {long50});
  run("INSERT INTO M_CT VALUES (1, '訪問', 1, 1, 0)");
  run("INSERT INTO M_CT VALUES (2, 'その他\"', 4, 3, 1)");
  run("INSERT INTO M_DV VALUES (1, 1, '商談', '商', 1, 0)");
  run("INSERT INTO M_DV VALUES (1, 2, '商談', '商', 2, 0)");
  run("INSERT INTO M_DV VALUES (1, 3, '商談', '×', 3, 0)");
  // The marks, one quote and a quote followed by a comma, must each be quoted with the quote
  // doubled.
  run("INSERT INTO M_DV VALUES (2, 4, ?, '\"', 2, 1)", {QStringLiteral("会議,\"定例\"")});
  run("INSERT INTO M_DV VALUES (2, 5, ?, '\",', 1, 0)", {long50});
  // Flags another tool wrote: live records, as the program reads them, written without the
  // deleted mark and read back as 0.
  run("INSERT INTO M_BS VALUES (3, '他ツール支店', 4, 9)");
  run("INSERT INTO M_BM VALUES (3, 1, '他ツール部', 2)");
  run("INSERT INTO M_TN VALUES (3, '他ツール 者', 1, 'OTHER', NULL, 0, 2)");
  run("INSERT INTO M_CT VALUES (3, '他ツール', 1, 1, 9)");
  run("INSERT INTO M_DV VALUES (3, 6, '他ツール', '他', 1, 2)");
  run("INSERT INTO M_DV VALUES (3, 7, '他ツール', '他', 2, 2)");
  run("INSERT INTO M_DV VALUES (3, 8, '他ツール', '×', 3, 2)");
  run("INSERT INTO M_HL VALUES (1, '20260101', '元日')");
  run("INSERT INTO M_HL VALUES (2, '20261231', ?)", {QStringLiteral("大晦日, 年末")});
  // The first and the last day a date box takes.
  run("INSERT INTO M_HL VALUES (3, '19000101', ?)", {long50});
  // A holiday name that is one quote is written as four quote characters: the enclosing pair and
  // the doubled inner one.
  run("INSERT INTO M_HL VALUES (4, '99981231', '\"')");
  // Customer 1 fills every column; ADDRESS2 holds the characters that come back in other forms,
  // which comparedTables predicts, and FAXNO is '' rather than Null.
  run("INSERT INTO M_CS VALUES (1, 12, 3, ?, '山田', 1, '100-0001', ?, ?, '03-1234-5678', '', 'a@b.jp', 1, 80, 20, 10, 0)",
      {QStringLiteral("株式会社\"山田\",東京"), QStringLiteral("一行目 二行目"), QStringLiteral("波〜負−双‖棒—¢£¬")});
  // A customer with only number, name and flag; every other column is Null.
  run("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (2, '佐藤商事', 1)");
  // The longest texts: an address of 200 characters.
  const QString long200 = QStringLiteral("①②㈱髙  ") + QString(193, QChar(0x3044)) + u',';
  // The largest code, 99999-999, a twenty-digit phone, a 200-character e-mail ending in a quote,
  // rate 999 and days 31 and 1. Rank 7 is outside 1–4 and comes back as 0.
  run("INSERT INTO M_CS VALUES (2147483647, 99999, 999, ?, '   ', 99, '', ?, ' ', ?, NULL, ?, 7, "
      "999, 31, 1, 0)",
      {long50, long200, QString(20, u'9'), QString(199, u'a') + u'"'});
  // Code 0 with sub-number 0, staff 0, rank 0 and rate 0 must come back as they are; the other
  // columns are Null.
  run("INSERT INTO M_CS VALUES (3, 0, 0, 'ｱｲｳ', NULL, 0, NULL, NULL, NULL, NULL, NULL, NULL, 0, 0, NULL, NULL, 0)");
  // Half a code: a number without a sub-number, and below a sub-number without a number. Each is
  // written with its hyphen and read back with the missing half Null.
  run("INSERT INTO M_CS (CSNO, CSTKCD, CSNAME, DEL_FLG) VALUES (4, 5, '番号だけ', 0)");
  run("INSERT INTO M_CS (CSNO, CSTKCDSUB, CSNAME, DEL_FLG) VALUES (5, 7, '追番だけ', 0)");
  // Flag 2 from another tool: exported as live and read back as 0.
  run("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (6, '他ツール商事', 2)");
  run("INSERT INTO M_CSTN VALUES (1, 1, '鈴木', 0)");
  run("INSERT INTO M_CSTN VALUES (1, 2, NULL, 1)");
  // Contact flag 9 is written without ×, so the flag expression predicts 0.
  run("INSERT INTO M_CSTN VALUES (1, 3, '佐々木', 9)");
  run("INSERT INTO M_CSTN VALUES (2147483647, 2147483647, '\"引用\"', 0)");
  run("INSERT INTO M_CSTN VALUES (2147483647, 1, ?, 1)", {long50});
  // Every deal column is filled: KAKUDO 4, KAKUDO_OLD 5, the old likelihood's date, and the '0' in
  // DLYMD, which the date expression leaves as '0'.
  run("INSERT INTO M_AK VALUES (1, ?, 1, 1, '202612', '202701', 2, 4, 5, '20261201', '20261201', '20261215', '0', 0)",
      {QStringLiteral("新規,\"案件\"")});
  run("INSERT INTO M_AK (AKNO, AKNAME, KAKUDO, DEL_FLG) VALUES (2, '失注', 255, 1)");
  run("INSERT INTO M_AK (AKNO, AKNAME, KAKUDO, DEL_FLG) VALUES (4, '他ツール案件', 0, 9)");
  // Empty strings in the month and date columns come back Null through NULLIF; the Null name comes
  // back as ''.
  run("INSERT INTO M_AK VALUES (3, NULL, 0, 0, '', NULL, NULL, NULL, 1, NULL, '', NULL, NULL, 0)");
  // A deal at the 32-bit limits, staff 2147483647 and customer -2147483648; the round trip expects
  // both back unchanged.
  run("INSERT INTO M_AK VALUES (2147483647, ?, 2147483647, -2147483648, '209912', '209912', 2147483647, 3, 9, "
      "'20991231', '20991231', '20991231', '20991231', 0)",
      {QString(99, u'x') + u','});
  run("INSERT INTO T_AKES VALUES (1, 1, '20261201', 1000000, 250000.5, 1, NULL)");
  // 99999999999 is the editor's largest amount and -0.0001 a single step of the fourth decimal;
  // the Null registrant must stay Null.
  run("INSERT INTO T_AKES VALUES (1, 2, '20261210', 99999999999, -0.0001, NULL, 5)");
  // An estimate of deal 3 with every value Null.
  run("INSERT INTO T_AKES VALUES (3, 1, NULL, NULL, NULL, NULL, NULL)");
  // An empty estimate date comes back Null; -99999999999 is the smallest amount accepted.
  run("INSERT INTO T_AKES VALUES (3, 2147483647, '', 0, -99999999999, 2147483647, 2147483647)");
  // Fifteen marks, one for each M_KENALL column.
  const char* ken = "INSERT INTO M_KENALL VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  run(ken, {1101, QStringLiteral("064  "), QStringLiteral("0640941"), QStringLiteral("ﾎｯｶｲﾄﾞｳ"), QStringLiteral("ｻｯﾎﾟﾛｼ"),
            QStringLiteral("ｱｻﾋｶﾞｵｶ(1-3ﾁｮｳﾒ)"), QStringLiteral("北海道"), QStringLiteral("札幌市中央区"),
            QStringLiteral("旭ケ丘（１～３丁目）"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1"),
            QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
  const QVariant null;
  // Every column but the code is Null; the texts come back as ''.
  run(ken, {47382, null, null, null, null, null, null, null, null, null, null, null, null, null, null});
  // Runs of 50, 100 and 200 repeated characters fill the kana and town columns, and the flags '10'
  // and ' ' are flags that are not a single digit.
  run(ken, {47383, QStringLiteral("99999"), QStringLiteral("9999999"), QString(50, QChar(0xFF71)), QString(100, QChar(0xFF72)),
            QString(200, QChar(0xFF73)), long50, QString(100, QChar(0x4E00)), long200, QStringLiteral("10"),
            QStringLiteral(" "), null, null, null, null});
}

// A table as the round trip compares it: each column with what it must come back as. Where
// the file's form changes a value on purpose, `before` says how; elsewhere the column must come
// back exactly.
struct ComparedColumn {
  // An empty before means the column is compared exactly on both sides.
  ComparedColumn(QByteArray c, QByteArray b = {}) : column(std::move(c)), before(std::move(b)) {}
  // Lets a bare string literal stand for an exactly compared column in comparedTables' brace
  // lists.
  ComparedColumn(const char* c) : column(c) {}
  QByteArray column;
  QByteArray before;  // the expression over the stored value before the export; empty: the column
};
// One table of a kind: its name, the ORDER BY that fixes the row order on both sides, and every
// one of its columns, because roundTrip checks that count against the schema.
struct ComparedTable {
  const char* table;
  const char* order;
  QList<ComparedColumn> columns;
};

// Amounts are compared as the database's own text on both sides: a double would hide the
// last decimals.
const ComparedColumn kUriage{"CAST(URIAGE AS VARCHAR(32))", "CAST(URIAGE AS VARCHAR(32))"};
const ComparedColumn kArari{"CAST(ARARI AS VARCHAR(32))", "CAST(ARARI AS VARCHAR(32))"};

// Returns the tables an import of the kind replaces (AK alone covers two). Each column's before
// expression predicts the value stored after the export and import; for example ADMIN_FLG 5
// predicts 0, because only 1 is written as ○.
QList<ComparedTable> comparedTables(CSVTableKind kind) {
  // An empty text is written as "" and read back as an empty text, so Null comes back as ''.
  const auto text = [](const QByteArray& c) { return ComparedColumn{c, "COALESCE(" + c + ", '')"}; };
  // Only 1 is written as ×, so any other flag, such as the 9 another tool wrote, comes back as 0.
  const ComparedColumn flag{"DEL_FLG", "CASE WHEN DEL_FLG = 1 THEN 1 ELSE 0 END"};
  // An empty date is written as "" and read back as no date, Null.
  const auto date = [](const QByteArray& c) { return ComparedColumn{c, "NULLIF(" + c + ", '')"}; };
  switch (kind) {
    case CSVTableKind::CS:
      return {{"M_CS", "CSNO",
               {{"CSNO"}, {"CSTKCD"}, {"CSTKCDSUB"}, {"CSNAME"}, text("CSNAMER"), {"TNNO"}, text("POSTNO"),
                text("ADDRESS1"),
                // The JIS forms are written as the Windows ones, which are what come back.
                {"ADDRESS2", "REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(COALESCE(ADDRESS2, ''), "
                             "'〜', '～'), '−', '－'), '‖', '∥'), '—', '―'), '¢', '￠'), '£', '￡'), '¬', '￢')"},
                text("TELNO"), text("FAXNO"), text("EMAIL"),
                {"RANK", "CASE WHEN RANK BETWEEN 1 AND 4 THEN RANK ELSE 0 END"}, {"KAKEPC"}, {"CLSDAY"}, {"COLDAY"}, flag}}};
    case CSVTableKind::AK: {
      // Likelihood codes outside 1–5 and 255 have no letter in the file and come back as 0; as the
      // fixtures show, 4 is written A, 3 is B and 255 is NG.
      const auto code = [](const QByteArray& c) {
        return ComparedColumn{c, "CASE WHEN " + c + " IN (1, 2, 3, 4, 5, 255) THEN " + c + " ELSE 0 END"};
      };
      return {{"M_AK", "AKNO",
               {{"AKNO"}, text("AKNAME"), {"TNNO"}, {"CSNO"}, date("JCYM"), date("URYM"), {"AKESSEQ"}, code("KAKUDO"),
                code("KAKUDO_OLD"), date("KAKUDO_OLDYMD"), date("LVYMD"), date("NVYMD"), date("DLYMD"), flag}},
              {"T_AKES", "AKNO, AKESSEQ",
               {{"AKNO"}, {"AKESSEQ"}, date("AKESYMD"), kUriage, kArari, {"AKESTNNO"}, {"AKESNO"}}}};
    }
    case CSVTableKind::CSTN:
      return {{"M_CSTN", "CSNO, CSTNSEQ", {{"CSNO"}, {"CSTNSEQ"}, text("CSTNNAME"), flag}}};
    case CSVTableKind::TN:
      // PASSWD must come back identical: a stored hash is written as it stands and the import
      // keeps it, while plainPasswordLogsIn shows that a plain password gets hashed.
      return {{"M_TN", "TNNO",
               {{"TNNO"}, {"TNNAME"}, {"BMNO"}, {"USERID"}, {"PASSWD"},
                {"ADMIN_FLG", "CASE WHEN ADMIN_FLG = 1 THEN 1 ELSE 0 END"}, flag}}};
    case CSVTableKind::BS:
      return {{"M_BS", "BSNO", {{"BSNO"}, text("BSNAME"), {"ACCOUNTMONTH"}, flag}}};
    case CSVTableKind::BM:
      return {{"M_BM", "BMNO", {{"BMNO"}, {"BSNO"}, {"BMNAME"}, flag}}};
    case CSVTableKind::CT:
      return {{"M_CT", "CTNO", {{"CTNO"}, {"CTNAME"}, {"KBN1"}, {"KBN2"}, flag}}};
    case CSVTableKind::DV:
      return {{"M_DV", "DVNO", {{"DVCTNO"}, {"DVNO"}, {"DVNAME"}, {"DVMARK"}, {"STATUS"}, flag}}};
    case CSVTableKind::HL:
      return {{"M_HL", "HLNO", {{"HLNO"}, {"HLYMD"}, {"HLNAME"}}}};
    case CSVTableKind::KENALL:
      // Ordered by KCODE, which is unique among the edge rows (1101, 47382, 47383).
      return {{"M_KENALL", "KCODE",
               {{"KCODE"}, text("POSTNO5"), text("POSTNO7"), text("KENNAMEKANA"), text("CITYNAMEKANA"),
                text("TOWNNAMEKANA"), text("KENNAME"), text("CITYNAME"), text("TOWNNAME"), text("FLG1"), text("FLG2"),
                text("FLG3"), text("FLG4"), text("FLG5"), text("FLG6")}}};
  }
  return {};
}

// The table's rows: before the export through each column's expression, after the import
// the columns as stored (amounts as text on both sides).
QString comparedRows(Db& db, const ComparedTable& t, bool before) {
  // Before the export, each column that has a before expression is selected through it, so
  // predicted and stored values print alike in dump; after the import the raw columns are
  // selected.
  QStringList select;
  for (const ComparedColumn& c : t.columns) select << QString::fromUtf8(before && !c.before.isEmpty() ? c.before : c.column);
  return dump(db, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                      .arg(select.join(QStringLiteral(", ")), QLatin1String(t.table), QLatin1String(t.order)));
}

// Reads VmRSS from /proc/self/status, which gives kilobytes, so "VmRSS:  123456 kB" yields
// 126418944 bytes. When the file cannot be opened both readings are 0 and the memory bounds
// compare 0 with 0.
qint64 residentBytes() {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
  return 0;
}

// One sound data line of each kind, its fields as they stand in the file.
QStringList soundLine(CSVTableKind kind) {
  // The fields of one line the import accepts, split on commas; none of them holds a comma, so
  // each index in the data rows names exactly one field.
  switch (kind) {
    case CSVTableKind::CS:
      return QStringLiteral("1,\"00001-001\",\"甲\",\"甲\",,\"\",\"100-0001\",\"\",\"\",\"\",\"\",\"\",\"A\",80,\"20\",\"10\",\"\"")
          .split(u',');
    case CSVTableKind::AK:
      // The trailing comma gives an empty 23rd field, matching the 23 header fields the AK cases
      // build.
      return QStringLiteral("1,\"案件\",,\"\",,\"\",\"202604\",\"202605\",1,\"A\",\"-\",\"\",\"20260401\",\"\",\"\",\"\",1,"
                            "\"20260401\",100,10,,\"\",")
          .split(u',');
    case CSVTableKind::CSTN:
      return QStringLiteral("1,\"\",1,\"鈴木\",\"\"").split(u',');
    case CSVTableKind::TN:
      // The only staff line must be a live administrator, or the file would be refused for having
      // none.
      return QStringLiteral("1,\"管理者\",1,\"\",\"ADMIN\",\"pass\",\"○\",\"\"").split(u',');
    case CSVTableKind::BS:
      return QStringLiteral("1,\"本社\",\"4\",\"\"").split(u',');
    case CSVTableKind::BM:
      return QStringLiteral("1,\"\",1,\"営業部\",\"\"").split(u',');
    case CSVTableKind::CT:
      return QStringLiteral("1,\"訪問\",1,\"\",1,\"\",\"\"").split(u',');
    case CSVTableKind::DV:
      return QStringLiteral("1,\"\",1,\"商談\",\"商\",\"1\",\"\"").split(u',');
    case CSVTableKind::HL:
      return QStringLiteral("1,\"20260101\",\"元日\"").split(u',');
    case CSVTableKind::KENALL:
      return QStringLiteral("1101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼ\",\"ｲｶ\",\"北海道\",\"札幌市\",\"以下\",0,0,0,0,0,0")
          .split(u',');
  }
  return {};
}

// A file of one kind: a header of the kind's field count and its sound data line, where the
// fields given stand as written here (quotes and all).
QByteArray kindFile(CSVTableKind kind, const QList<std::pair<int, QString>>& fields) {
  // Replacements are put in verbatim, so a test controls the quoting and can even add an unquoted
  // comma.
  QStringList line = soundLine(kind);
  for (const auto& [index, raw] : fields) line[index] = raw;
  // The header's field count comes from the unmodified line, so a replacement holding an unquoted
  // comma makes the data line longer than the header.
  const QString header = QStringLiteral("h") + QStringLiteral(",h").repeated(soundLine(kind).size() - 1);
  // Encoded to code page 932 as the import reads it; CR LF ends both lines.
  return Cp932::encode(header + QStringLiteral("\r\n") + line.join(u',') + QStringLiteral("\r\n"));
}
QByteArray kindFile(CSVTableKind kind, int index, const QString& raw) { return kindFile(kind, {{index, raw}}); }

}  // namespace

class tst_MasterCsv : public QObject {
  Q_OBJECT
 private slots:
  void exportMatchesFile_data();
  void exportMatchesFile();
  void emptyTableGivesHeaderOnly();
  void readOnlyTargetStays();
  void roundTrip_data();
  void roundTrip();
  void plainPasswordLogsIn();
  void refused_data();
  void refused();
  void accepted_data();
  void accepted();
  void repeatsAnsweredNo();
  void repeatsAnsweredYesLogsMasked();
  void postalRepeatsKeepFirst();
  void faultDuringInsertsChangesNothing();
  void otherUserSavesDuringImport_data() { TestProgram::addModeRows(); }
  void otherUserSavesDuringImport();
  void needsAdministrator();
  void exportRefusesWhatTheCodePageCannotHold_data();
  void exportRefusesWhatTheCodePageCannotHold();
  void exportRefusesWhatTheImportRefuses_data();
  void exportRefusesWhatTheImportRefuses();
  void textLengthsAreTheColumns();
  void largeFileIsCheckedInLittleMemory();
  void fileChangedAfterTheCheckIsRefused();
  void refusedWhenTheMenuLockIsTakenAway_data();
  void refusedWhenTheMenuLockIsTakenAway();
};

// Kinds 1 to 10 are the ten kinds expected() covers, and each row is named by the kind's title.
void tst_MasterCsv::exportMatchesFile_data() {
  QTest::addColumn<int>("kind");
  for (int k = 1; k <= 10; ++k) QTest::newRow(qPrintable(PNX_CSVTableTitle(CSVTableKind(k)))) << k;
}

void tst_MasterCsv::exportMatchesFile() {
  QFETCH(int, kind);
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  // The stored hash, which the TN file must carry unchanged.
  const QString hash = db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=1")).toString();
  const QString file = p.path(QStringLiteral("out/x.csv"));
  TestProgress progress;
  QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind(kind), file, p.path(QStringLiteral("out")), progress));
  // Compared first as decoded text, so a failure shows readable lines, then as bytes, which also
  // checks the encoding.
  QCOMPARE(QString::fromUtf8(Cp932::decode(bytesOf(file)).toUtf8()), expected(CSVTableKind(kind), hash));
  QCOMPARE(bytesOf(file), Cp932::encode(expected(CSVTableKind(kind), hash)));
  // The first status names the target file, and the last is empty, clearing the status after the
  // export.
  QCOMPARE(progress.statuses.first(), file + QStringLiteral("へエクスポート中..."));
  QCOMPARE(progress.statuses.last(), QString());
}

void tst_MasterCsv::emptyTableGivesHeaderOnly() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  db.execute(QStringLiteral("DELETE FROM M_HL"));
  const QString file = p.path(QStringLiteral("h.csv"));
  // The old content is 30 bytes and the header alone is 26 once encoded, so a write that did not
  // truncate the file would leave a tail.
  writeFile(file, "old content that is replaced\r\n");
  TestProgress progress;
  QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind::HL, file, p.dir(), progress));
  QCOMPARE(bytesOf(file), Cp932::encode(QStringLiteral("\"休日№\",\"日付\",\"休日名\"\r\n")));
}

void tst_MasterCsv::readOnlyTargetStays() {
  TestProgram p;
  p.connect();
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("h.csv"));
  writeFile(file, "keep\r\n");
  // Only the owner may read the file, so the export must refuse, show this message, and leave the
  // bytes untouched.
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadUser);
  p.presenter.expect(QStringLiteral("次のファイルには保存できません。\r\n【") + file +
                     QStringLiteral("】\r\n読み取り専用か、書き込む権限のないファイルです。"));
  TestProgress progress;
  QVERIFY(!PNX_CSVExport(*p.ctx, CSVTableKind::HL, file, p.dir(), progress));
  QCOMPARE(bytesOf(file), QByteArray("keep\r\n"));
  // Zero pending means the expected message was shown.
  QCOMPARE(p.presenter.pending(), 0);
}

// Same ten kinds as exportMatchesFile.
void tst_MasterCsv::roundTrip_data() { exportMatchesFile_data(); }

// Export, import, export: the files are alike, and every column of the kind's tables comes
// back as it was, but where the file's form changes a value on purpose (comparedTables).
void tst_MasterCsv::roundTrip() {
  // The first export writes the edge rows, the kind's tables are emptied, the import brings them
  // back, and a second export must equal the first file.
  QFETCH(int, kind);
  TestProgram p;
  Db& db = p.connect();
  addEdgeFixture(db);
  p.loginAs(1);
  const QList<ComparedTable> tables = comparedTables(CSVTableKind(kind));
  QStringList rows;
  // Each table's column count in the Firebird system table of relation fields must equal
  // comparedTables' list, so a column added to the schema but not compared fails the test.
  for (const ComparedTable& t : tables) {
    // Every column of the table is compared.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ?"),
                       {QString::fromLatin1(t.table)})
                 .toInt(),
             int(t.columns.size()));
    // The predicted rows are taken before the export, while the tables still hold the fixture.
    rows << comparedRows(db, t, true);
  }
  const QString first = p.path(QStringLiteral("1.csv"));
  const QString second = p.path(QStringLiteral("2.csv"));
  TestProgress progress;
  QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind(kind), first, p.dir(), progress));
  // A snapshot of every table after the first export, before anything is deleted.
  const QString before = everything(db);
  db.execute(QStringLiteral("DELETE FROM M_HL"));  // something for the import to restore or leave
  // With the kind's own tables empty, only the import can bring their rows back.
  for (const ComparedTable& t : tables) db.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t.table)));
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind(kind), first, p.dir(), progress));
  for (qsizetype i = 0; i < tables.size(); ++i) QCOMPARE(comparedRows(db, tables[i], false), rows[i]);
  QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind(kind), second, p.dir(), progress));
  // Decoded first for a readable failure, then byte for byte.
  QCOMPARE(Cp932::decode(bytesOf(second)), Cp932::decode(bytesOf(first)));
  QCOMPARE(bytesOf(second), bytesOf(first));
  // For HL the import restores M_HL, which was emptied above, so the whole database equals the
  // snapshot; for the other kinds M_HL stays empty.
  if (CSVTableKind(kind) == CSVTableKind::HL) QCOMPARE(everything(db), before);
}

void tst_MasterCsv::plainPasswordLogsIn() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("tn.csv"));
  // Five staff show password forms (a word, mixed case, empty, trailing blanks, blanks only) and
  // user IDs in lower case, one of them with blanks around it.
  writeFile(file, Cp932::encode(QStringLiteral(
                      "a,b,c,d,e,f,g,h\r\n1,\"管理者\",1,\"\",\"admin\",\"pass\",\"○\",\"\"\r\n"
                      "2,\"山田\",1,\"\",\"yamada\",\"Secret\",\"\",\"\"\r\n3,\"佐藤\",1,\"\",\"sato\",\"\",\"\",\"\"\r\n"
                      "4,\"鈴木\",1,\"\",\" suzuki \",\"pw  \",\"\",\"\"\r\n5,\"田中\",1,\"\",\"tanaka\",\"   \",\"\",\"\"\r\n")));
  TestProgress progress;
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind::TN, file, p.dir(), progress));
  // Stored as the staff editor stores them: the user ID trimmed, the password right-trimmed,
  // a password of blanks none.
  QCOMPARE(dump(db, QStringLiteral("SELECT USERID FROM M_TN ORDER BY TNNO")), QStringLiteral("ADMIN;YAMADA;SATO;SUZUKI;TANAKA"));
  QVERIFY(PasswordHash::verify(QStringLiteral("pw"), db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=4")).toString()));
  QVERIFY(db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=5")).isNull());
  const QString stored = db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE USERID='YAMADA'")).toString();
  // The plain password was hashed on the way in: the stored value has the hash's form.
  QVERIFY(PasswordHash::isWellFormed(stored));
  // Given as Secret, the password verifies as secret, and below it does not verify as another
  // word.
  QVERIFY(PasswordHash::verify(QStringLiteral("secret"), stored));
  QVERIFY(!PasswordHash::verify(QStringLiteral("other"), stored));
  QVERIFY(db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE USERID='SATO'")).isNull());
}

void tst_MasterCsv::refused_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("message");  // "%1" stands for the file's path
  const QString hl = QStringLiteral("\"休日№\",\"日付\",\"休日名\"\r\n");
  const QString tn = QStringLiteral("a,b,c,d,e,f,g,h\r\n1,\"管理者\",1,\"\",\"ADMIN\",\"pass\",\"○\",\"\"\r\n");
  const auto enc = [](const QString& s) { return Cp932::encode(s); };
  // Kind 1 given a three-field holiday file: a field count that fits no line of the kind refuses
  // the whole file as not being customer data.
  QTest::newRow("wrong field count") << 1 << enc(hl + QStringLiteral("1,\"20260101\",\"元日\"\r\n"))
                                     << QStringLiteral("【%1】は顧客データではありません。\r\n確認してください。");
  QTest::newRow("letter in a number") << 9 << enc(hl + QStringLiteral("1,\"20260101\",\"元日\"\r\n2a,\"20260102\",\"x\"\r\n"))
                                      << QStringLiteral("【%1】3行目の「休日№」は数値ではありません。\r\n確認してください。");
  // Fifty-one characters, one more than the holiday name's fifty.
  QTest::newRow("overlong name") << 9 << enc(hl + QStringLiteral("1,\"20260101\",\"") + QString(51, QChar(0x3042)) + QStringLiteral("\"\r\n"))
                                 << QStringLiteral("【%1】2行目の「休日名」が50文字を超えています。\r\n確認してください。");
  QTest::newRow("short line") << 9 << enc(hl + QStringLiteral("1,\"20260101\"\r\n"))
                              << QStringLiteral("【%1】2行目の項目数が足りません。\r\n確認してください。");
  // A byte that code page 932 cannot decode; the message names the line that holds it.
  QTest::newRow("not CP932") << 9 << (enc(hl) + QByteArray("1,\"20260101\",\"\xFF\"\r\n"))
                             << QStringLiteral("【%1】2行目にShift_JISで読めない文字があります。\r\n確認してください。");
  // An empty file, without even a header, is refused as not being the kind's data.
  QTest::newRow("empty") << 7 << QByteArray() << QStringLiteral("【%1】は分類カテゴリデータではありません。\r\n確認してください。");
  // The message names the repeating line and the line where the number first stood.
  QTest::newRow("one number on two lines") << 9 << enc(hl + QStringLiteral("1,\"20260101\",\"元日\"\r\n1,\"20260102\",\"x\"\r\n"))
                                           << QStringLiteral("【%1】3行目の「休日№」（1）が2行目と重複しています。\r\n確認してください。");
  // User IDs are compared after upper-casing, so admin repeats ADMIN, and the message shows the
  // upper-cased form.
  QTest::newRow("two staff with one user ID")
      << 4 << enc(tn + QStringLiteral("2,\"山田\",1,\"\",\"admin\",\"\",\"\",\"×\"\r\n"))
      << QStringLiteral("【%1】3行目の「ユーザーID」（ADMIN）が2行目と重複しています。\r\n確認してください。");
  // A value in the hash's outward form that does not check out as a hash is refused; refused()
  // also checks that the message never contains it.
  QTest::newRow("broken hash") << 4 << enc(tn + QStringLiteral("2,\"山田\",1,\"\",\"Y\",\"$pbkdf2-sha256$1$abc$def\",\"\",\"\"\r\n"))
                               << QStringLiteral("【%1】3行目の「パスワード」の暗号化された値が正しくありません。\r\n確認してください。");
  // The only administrator is marked deleted, so no live administrator would remain.
  QTest::newRow("no live administrator")
      << 4 << enc(QStringLiteral("a,b,c,d,e,f,g,h\r\n1,\"管理者\",1,\"\",\"ADMIN\",\"pass\",\"○\",\"×\"\r\n2,\"山田\",1,\"\",\"Y\",\"\",\"\",\"\"\r\n"))
      << QStringLiteral("【%1】には削除されていない管理者がいません。\r\n管理者権限のある担当者を1人以上含めてください。");
  // A unit character after the digits is not taken as a number.
  QTest::newRow("deal amount not a number")
      << 2 << enc(QStringLiteral("h") + QStringLiteral(",h").repeated(22) + QStringLiteral("\r\n1,\"x\",,\"\",,\"\",\"\",\"\",,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",1,\"\",1万,,,\"\",\r\n"))
      << QStringLiteral("【%1】2行目の「売上額」は数値ではありません。\r\n確認してください。");
  // A value the column cannot hold exactly is refused, never rounded or cut.
  const QString akHead = QStringLiteral("h") + QStringLiteral(",h").repeated(22) + QStringLiteral("\r\n");
  // Puts the amount in field 18, the sales amount, of an otherwise valid deal line.
  const auto dealWithAmount = [&](const char* amount) {
    return enc(akHead + QStringLiteral("1,\"x\",,\"\",,\"\",\"\",\"\",,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",1,\"\",%1,,,\"\",\r\n")
                           .arg(QLatin1String(amount)));
  };
  // Four decimals is the column's scale; 1234.56789 has five.
  QTest::newRow("amount with five decimals") << 2 << dealWithAmount("1234.56789")
                                             << QStringLiteral("【%1】2行目の「売上額」の小数点以下が4桁を超えています。\r\n確認してください。");
  // 0.00001 is refused rather than rounded to zero.
  QTest::newRow("amount below the last decimal") << 2 << dealWithAmount("0.00001")
                                                 << QStringLiteral("【%1】2行目の「売上額」の小数点以下が4桁を超えています。\r\n確認してください。");
  // Twenty digits get the range message, not a failure to read the number.
  QTest::newRow("amount too large") << 2 << dealWithAmount("12345678901234567890")
                                    << QStringLiteral("【%1】2行目の「売上額」（12345678901234567890）は-99,999,999,999～99,999,999,999"
                                                      "の範囲にありません。\r\n確認してください。");
  // The deal editor's cell takes at most ±99,999,999,999 yen.
  QTest::newRow("amount beyond the editor's") << 2 << dealWithAmount("100000000000")
                                               << QStringLiteral("【%1】2行目の「売上額」（100000000000）は-99,999,999,999～"
                                                                 "99,999,999,999の範囲にありません。\r\n確認してください。");
  // Fourteen digits, well past the eleven-digit bound.
  QTest::newRow("amount of fourteen digits") << 2 << dealWithAmount("99999999999999")
                                             << QStringLiteral("【%1】2行目の「売上額」（99999999999999）は-99,999,999,999～"
                                                               "99,999,999,999の範囲にありません。\r\n確認してください。");
  // Refused although its integer part is exactly at the bound: the whole value is checked, not the
  // value rounded down.
  QTest::newRow("a fraction past the largest amount") << 2 << dealWithAmount("99999999999.5")
                                                      << QStringLiteral("【%1】2行目の「売上額」（99999999999.5）は-99,999,999,999～"
                                                                        "99,999,999,999の範囲にありません。\r\n確認してください。");
  // 2147483648 is one past the largest 32-bit integer; the message gives the column type's range.
  QTest::newRow("number too large for its column")
      << 9 << enc(hl + QStringLiteral("2147483648,\"20260101\",\"元日\"\r\n"))
      << QStringLiteral("【%1】2行目の「休日№」の値が大きすぎます（-2147483648～2147483647）。\r\n確認してください。");
  // KAKEPC is a small-integer column: 40000 fails the type's -32768 to 32767 range before the
  // 0–999 rule is reached.
  QTest::newRow("small number too large for its column")
      << 1 << enc(QStringLiteral("h") + QStringLiteral(",h").repeated(16) + QStringLiteral("\r\n") +
                  QStringLiteral("1,\"00001-001\",\"甲\",\"\",,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"-\",40000,\"\",\"\",\"\"\r\n"))
      << QStringLiteral("【%1】2行目の「掛率」の値が大きすぎます（-32768～32767）。\r\n確認してください。");
  // A key must be a whole number, so 1.5 is refused.
  QTest::newRow("decimals in a whole number") << 9 << enc(hl + QStringLiteral("1.5,\"20260101\",\"元日\"\r\n"))
                                              << QStringLiteral("【%1】2行目の「休日№」は整数ではありません。\r\n確認してください。");
  QTest::newRow("quote left open, paired with the next line's")
      << 9 << enc(hl + QStringLiteral("1,\"20260101,\"元日\"\r\n2,\"20260102\",\"x\"\r\n"))
      << QStringLiteral("【%1】2行目の引用符が閉じられていません。\r\n確認してください。");
  QTest::newRow("quote left open, the line short")
      << 9 << enc(hl + QStringLiteral("1,\"元日\r\n2,20260102,x\r\n3,\"20260103\"\r\n"))
      << QStringLiteral("【%1】2行目の引用符が閉じられていません。\r\n確認してください。");
  // The quote opened on the last line never closes before the file ends.
  QTest::newRow("quote left open at the end")
      << 9 << enc(hl + QStringLiteral("1,\"20260101\",\"元日\r\n"))
      << QStringLiteral("【%1】2行目の引用符が閉じられていません。\r\n確認してください。");

  // A value the record's own editor would not take: each rule, on the second line of a file
  // whose other values are sound.
  const auto row = [](const char* name, CSVTableKind kind, int index, const QString& raw, const QString& what) {
    QTest::newRow(name) << int(kind) << kindFile(kind, index, raw)
                        << QStringLiteral("【%1】2行目") + what + QStringLiteral("\r\n確認してください。");
  };
  using K = CSVTableKind;
  // A NUL character for the control-character cases.
  const QChar nul(0);
  // An unquoted comma in a value moves every later value one column on.
  row("one field more", K::CS, 2, QStringLiteral("株式会社,甲"), QStringLiteral("の項目数が多すぎます。"));
  // The comma case above gives 18 fields against the header's 17; here a trailing empty field
  // makes 4 against 3.
  row("one field more, empty", K::HL, 2, QStringLiteral("\"元日\","), QStringLiteral("の項目数が多すぎます。"));
  // Key numbers must be at least 1, and the range message quotes the value as given.
  row("customer number below 1", K::CS, 0, QStringLiteral("-2"),
      QStringLiteral("の「顧客№」（-2）は1～2147483647の範囲にありません。"));
  row("customer number 0", K::CS, 0, QStringLiteral("0"), QStringLiteral("の「顧客№」（0）は1～2147483647の範囲にありません。"));
  row("deal number 0", K::AK, 0, QStringLiteral("0"), QStringLiteral("の「案件№」（0）は1～2147483647の範囲にありません。"));
  // Field 16, the estimate number, has the same lower bound as the keys.
  row("estimate number 0", K::AK, 16, QStringLiteral("0"), QStringLiteral("の「見積番号」（0）は1～2147483647の範囲にありません。"));
  row("staff number 0", K::TN, 0, QStringLiteral("0"), QStringLiteral("の「担当者№」（0）は1～2147483647の範囲にありません。"));
  row("office number 0", K::BS, 0, QStringLiteral("0"), QStringLiteral("の「事業所№」（0）は1～2147483647の範囲にありません。"));
  row("department number 0", K::BM, 2, QStringLiteral("0"), QStringLiteral("の「部門No」（0）は1～2147483647の範囲にありません。"));
  row("category number -1", K::CT, 0, QStringLiteral("-1"),
      QStringLiteral("の「分類カテゴリ№」（-1）は1～2147483647の範囲にありません。"));
  row("purpose number 0", K::DV, 2, QStringLiteral("0"), QStringLiteral("の「分類No」（0）は1～2147483647の範囲にありません。"));
  row("holiday number 0", K::HL, 0, QStringLiteral("0"), QStringLiteral("の「休日№」（0）は1～2147483647の範囲にありません。"));
  // The rate takes 0–999, so both -5 and 1000 are refused.
  row("negative rate", K::CS, 13, QStringLiteral("-5"), QStringLiteral("の「掛率」（-5）は0～999の範囲にありません。"));
  row("rate of four digits", K::CS, 13, QStringLiteral("1000"), QStringLiteral("の「掛率」（1000）は0～999の範囲にありません。"));
  // Days are quoted text in the file but are checked as numbers from 1 to 31.
  row("closing day 45", K::CS, 14, QStringLiteral("\"45\""), QStringLiteral("の「締日」（45）は1～31の範囲にありません。"));
  row("closing day 0", K::CS, 14, QStringLiteral("\"0\""), QStringLiteral("の「締日」（0）は1～31の範囲にありません。"));
  row("collection day -1", K::CS, 15, QStringLiteral("\"-1\""), QStringLiteral("の「回収日」（-1）は1～31の範囲にありません。"));
  // The accounting start month takes 1–12.
  row("start month 13", K::BS, 2, QStringLiteral("\"13\""), QStringLiteral("の「決算開始月」（13）は1～12の範囲にありません。"));
  row("start month 0", K::BS, 2, QStringLiteral("\"0\""), QStringLiteral("の「決算開始月」（0）は1～12の範囲にありません。"));
  // KBN1 takes 1–4 and KBN2 1–3, the codes the CT file labels.
  row("activity kind 9", K::CT, 2, QStringLiteral("9"), QStringLiteral("の「区分１No」（9）は1～4の範囲にありません。"));
  row("second kind 0", K::CT, 4, QStringLiteral("0"), QStringLiteral("の「区分２No」（0）は1～3の範囲にありません。"));
  row("purpose status 4", K::DV, 5, QStringLiteral("\"4\""), QStringLiteral("の「ステータス」（4）は1～3の範囲にありません。"));
  // A day past the month's end is refused, in half-width and in full-width digits alike.
  row("impossible holiday", K::HL, 1, QStringLiteral("\"20250230\""), QStringLiteral("の「日付」（20250230）は日付ではありません。"));
  row("impossible full-width holiday", K::HL, 1, QStringLiteral("\"２０２５０２３０\""),
      QStringLiteral("の「日付」（２０２５０２３０）は日付ではありません。"));
  row("letters for a holiday", K::HL, 1, QStringLiteral("\"abcdefgh\""), QStringLiteral("の「日付」（abcdefgh）は日付ではありません。"));
  // Seven digits cannot be split into year, month and day.
  row("seven digits for a holiday", K::HL, 1, QStringLiteral("2025013"), QStringLiteral("の「日付」（2025013）は日付ではありません。"));
  // A holiday needs a date, although other date fields may be empty.
  row("holiday without a date", K::HL, 1, QStringLiteral("\"\""), QStringLiteral("の「日付」が空です。"));
  // Month 13 and month 00 are refused, and an eight-digit date is not a month.
  row("order month 13", K::AK, 6, QStringLiteral("\"202513\""), QStringLiteral("の「受注年月」（202513）は年月ではありません。"));
  row("sales month 0", K::AK, 7, QStringLiteral("\"2026/00\""), QStringLiteral("の「売上年月」（2026/00）は年月ではありません。"));
  row("a date for a month", K::AK, 7, QStringLiteral("\"20260401\""), QStringLiteral("の「売上年月」（20260401）は年月ではありません。"));
  row("impossible last visit", K::AK, 12, QStringLiteral("\"20250230\""),
      QStringLiteral("の「最終訪問日」（20250230）は日付ではありません。"));
  row("impossible change day", K::AK, 11, QStringLiteral("\"2025/13/01\""),
      QStringLiteral("の「確度(旧)年月日」（2025/13/01）は日付ではありません。"));
  // Only the delivery date has the '0' of older data for "none".
  row("0 for a next visit", K::AK, 13, QStringLiteral("\"0\""), QStringLiteral("の「次回訪問予定日」（0）は日付ではありません。"));
  // Eight zeros are not the older no-date form; only a single '0' is.
  row("zeros for a delivery", K::AK, 14, QStringLiteral("\"00000000\""),
      QStringLiteral("の「納品予定日」（00000000）は日付ではありません。"));
  row("impossible estimate day", K::AK, 17, QStringLiteral("\"20250230\""),
      QStringLiteral("の「見積登録日」（20250230）は日付ではありません。"));
  // Only × or an empty field is accepted as the flag: '1', × with a leading blank, and a Latin x
  // are each refused.
  row("deleted flag 1", K::CS, 16, QStringLiteral("\"1\""), QStringLiteral("の「削除フラグ」（1）は「×」でも空でもありません。"));
  row("deleted flag with a blank", K::AK, 15, QStringLiteral("\" ×\""),
      QStringLiteral("の「削除フラグ」（ ×）は「×」でも空でもありません。"));
  row("deleted flag x", K::DV, 6, QStringLiteral("\"x\""), QStringLiteral("の「削除フラグ」（x）は「×」でも空でもありません。"));
  // Only ○ or empty is accepted; the stored code 1 is refused.
  row("administrator flag 1", K::TN, 6, QStringLiteral("\"1\""), QStringLiteral("の「管理者権限」（1）は「○」でも空でもありません。"));
  // Ranks are the forms the export writes: "-" and A to D.
  row("rank Z", K::CS, 12, QStringLiteral("\"Z\""), QStringLiteral("の「ランク」（Z）は「-」「A」「B」「C」「D」のどれでもありません。"));
  // The stored likelihood code 4 is refused; the file must use the letter.
  row("likelihood as its code", K::AK, 9, QStringLiteral("\"4\""),
      QStringLiteral("の「確度」（4）は「-」「G」「A」「B」「C」「D」「NG」のどれでもありません。"));
  // A post code must be three half-width digits, a hyphen, and four digits; letters, a missing
  // hyphen and full-width digits are each refused.
  row("letters for a post code", K::CS, 6, QStringLiteral("\"abcdefgh\""),
      QStringLiteral("の「郵便番号」（abcdefgh）は「123-4567」の形ではありません。"));
  row("post code without hyphen", K::CS, 6, QStringLiteral("\"1000001\""),
      QStringLiteral("の「郵便番号」（1000001）は「123-4567」の形ではありません。"));
  row("full-width post code", K::CS, 6, QStringLiteral("\"１００-０００１\""),
      QStringLiteral("の「郵便番号」（１００-０００１）は「123-4567」の形ではありません。"));
  // A minus sign in front makes the first half of the code not digits.
  row("negative customer code", K::CS, 1, QStringLiteral("\"-0001-001\""),
      QStringLiteral("の「顧客コード」（-0001-001）は「12345-678」の形ではありません。"));
  // A longer code was cut to its last digits, another customer's code.
  row("customer code of six digits", K::CS, 1, QStringLiteral("\"123456-003\""),
      QStringLiteral("の「顧客コード」（123456-003）は「12345-678」の形ではありません。"));
  // Without the hyphen the two halves cannot be told apart.
  row("customer code without hyphen", K::CS, 1, QStringLiteral("\"00012003\""),
      QStringLiteral("の「顧客コード」（00012003）は「12345-678」の形ではありません。"));
  // User IDs must be half-width.
  row("full-width user ID", K::TN, 4, QStringLiteral("\"ＡＤＭＩＮ\""),
      QStringLiteral("の「ユーザーID」（ＡＤＭＩＮ）には全角文字を使用できません。"));
  // A mark the system uses itself is refused as a purpose's mark.
  row("the system's own mark", K::DV, 4, QStringLiteral("\"重\""), QStringLiteral("の「分類記号」（重）はシステムで使用しています。"));
  // Control characters are refused in every kind's texts (NUL, ESC, vertical tab, DEL, the unit
  // separator); the import's message names the field but not the value.
  row("NUL in a name", K::CS, 2, QStringLiteral("\"甲") + nul + QStringLiteral("乙\""), QStringLiteral("の「顧客名」に制御文字があります。"));
  row("escape in a holiday's name", K::HL, 2, QStringLiteral("\"元\x1b日\""), QStringLiteral("の「休日名」に制御文字があります。"));
  row("vertical tab in a deal's name", K::AK, 1, QStringLiteral("\"案\x0b件\""), QStringLiteral("の「案件名」に制御文字があります。"));
  row("DEL in a town", K::KENALL, 8, QStringLiteral("\"以\x7f下\""), QStringLiteral("の「町名」に制御文字があります。"));
  // The password's message, like the others, leaves the value out.
  row("control character in a password", K::TN, 5, QStringLiteral("\"pa\x01ss\""), QStringLiteral("の「パスワード」に制御文字があります。"));
  row("control character in a contact", K::CSTN, 3, QStringLiteral("\"鈴\x1f木\""), QStringLiteral("の「顧客担当者名」に制御文字があります。"));
  // A hyphen alone is refused, although either half of the code may be left empty.
  row("hyphen alone for a customer code", K::CS, 1, QStringLiteral("\"-\""),
      QStringLiteral("の「顧客コード」（-）は「12345-678」の形ではありません。"));
  // Every text of the master files is one line, as the editors' boxes hold it: a line break or
  // a tab in a quoted value is refused, naming line and field.
  row("CR LF in a customer's name", K::CS, 2, QStringLiteral("\"株式会社\r\n山田\""), QStringLiteral("の「顧客名」に改行があります。"));
  row("LF in an address", K::CS, 7, QStringLiteral("\"東京都\n港区\""), QStringLiteral("の「住所１」に改行があります。"));
  row("tab in an address", K::CS, 8, QStringLiteral("\"ビル\t3階\""), QStringLiteral("の「住所２」にタブがあります。"));
  row("CR in a deal's name", K::AK, 1, QStringLiteral("\"案\r件\""), QStringLiteral("の「案件名」に改行があります。"));
  row("tab in a contact", K::CSTN, 3, QStringLiteral("\"鈴\t木\""), QStringLiteral("の「顧客担当者名」にタブがあります。"));
  row("line break in a staff name", K::TN, 1, QStringLiteral("\"管理\r\n者\""), QStringLiteral("の「担当者名」に改行があります。"));
  row("tab in an office", K::BS, 1, QStringLiteral("\"本\t社\""), QStringLiteral("の「事業所名」にタブがあります。"));
  row("line break in a department", K::BM, 3, QStringLiteral("\"営業\n部\""), QStringLiteral("の「部門名」に改行があります。"));
  row("tab in a category", K::CT, 1, QStringLiteral("\"訪\t問\""), QStringLiteral("の「分類カテゴリ名」にタブがあります。"));
  row("line break in a purpose", K::DV, 3, QStringLiteral("\"商\r\n談\""), QStringLiteral("の「分類名」に改行があります。"));
  row("line break in a holiday's name", K::HL, 2, QStringLiteral("\"大晦日\r\n年末\""), QStringLiteral("の「休日名」に改行があります。"));
  row("tab in a holiday's name", K::HL, 2, QStringLiteral("\"元\t日\""), QStringLiteral("の「休日名」にタブがあります。"));
  row("line break in a town", K::KENALL, 8, QStringLiteral("\"以\r\n下\""), QStringLiteral("の「町名」に改行があります。"));
}

void tst_MasterCsv::refused() {
  QFETCH(int, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("in.csv"));
  writeFile(file, bytes);
  const QString before = everything(db);
  // %1 becomes the file's path, as each message names it.
  p.presenter.expect(message.arg(file));
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind(kind), file, p.dir(), progress));
  QCOMPARE(p.presenter.shown.last().text, message.arg(file));
  // No message may show a hash; the broken-hash case would fail here if the message quoted the
  // value.
  QVERIFY(!p.presenter.shown.last().text.contains(QStringLiteral("pbkdf2")));
  QCOMPARE(everything(db), before);
  // A refused import writes no Import log.
  QVERIFY(!QDir(p.path(QStringLiteral("log"))).entryList({QStringLiteral("Import*")}).size());
  // The status is cleared on refusal too.
  QCOMPARE(progress.statuses.last(), QString());
}

void tst_MasterCsv::accepted_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("rows");
  const QString hlSql = QStringLiteral("SELECT * FROM M_HL ORDER BY HLNO");
  const auto enc = [](const QString& s) { return Cp932::encode(s); };
  // A header with no lines still replaces the table, leaving M_HL empty.
  QTest::newRow("header only empties the table") << 9 << enc(QStringLiteral("\"休日№\",\"日付\",\"休日名\"\r\n")) << hlSql << QString();
  // Blank lines anywhere are skipped and not counted, and unquoted values are taken as they stand.
  QTest::newRow("blank and trailing empty lines")
      << 9 << enc(QStringLiteral("a,b,c\r\n\r\n1,\"20260101\",\"元日\"\r\n\r\n2,20260102,x\r\n\r\n\r\n")) << hlSql
      << QStringLiteral("1|20260101|元日;2|20260102|x");
  // LF alone also ends a line.
  QTest::newRow("LF only") << 9 << enc(QStringLiteral("a,b,c\n1,\"20260101\",\"元日\"\n")) << hlSql
                           << QStringLiteral("1|20260101|元日");
  // A doubled quote inside a quoted field reads as one quote, and the comma stays part of the
  // name.
  QTest::newRow("quoted commas and quotes")
      << 9 << enc(QStringLiteral("a,b,c\r\n1,\"20260101\",\"元日,\"\"祝\"\"\"\r\n")) << hlSql
      << QStringLiteral("1|20260101|元日,\"祝\"");
  // A single quote is plain text, not a field quote.
  QTest::newRow("a single quote in a name") << 9 << enc(QStringLiteral("a,b,c\r\n1,20260101,O'Brien\r\n")) << hlSql
                                            << QStringLiteral("1|20260101|O'Brien");
  // KENALL lines are read from the first line, as data, with no header.
  QTest::newRow("postal codes without header")
      << 10 << enc(QStringLiteral("1101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼ\",\"ｲｶ\",\"北海道\",\"札幌市\",\"以下\",0,0,0,0,0,0\r\n"
                                  "1102,\"001  \",\"0010000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼｷﾀｸ\",\"ｲｶ\",\"北海道\",\"札幌市北区\",\"以下\",0,0,0,0,0,0\r\n"))
      << QStringLiteral("SELECT KCODE, POSTNO7, TOWNNAME FROM M_KENALL ORDER BY KCODE") << QStringLiteral("1101|0600000|以下;1102|0010000|以下");
  // Twenty-three fields, the AK line's count.
  const QString akHead = QStringLiteral("h") + QStringLiteral(",h").repeated(22) + QStringLiteral("\r\n");
  // A deal's lines need not be adjacent: deal 5's later line adds estimate 2 while the deal keeps
  // its first line's name and likelihood (A stored as 4). Deal 6, without an estimate number, gets
  // no estimate (N from the left join); B is stored as 3, and 200.25 as 200.2500.
  QTest::newRow("deal lines apart")
      << 2
      << enc(akHead + QStringLiteral("5,\"甲\",,\"\",,\"\",\"\",\"\",,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",1,\"20260101\",100,10,,\"\",\r\n"
                                     "6,\"乙\",,\"\",,\"\",\"\",\"\",,\"B\",\"-\",\"\",\"\",\"\",\"\",\"\",,\"\",,,,\"\",\r\n"
                                     "5,\"別名\",,\"\",,\"\",\"\",\"\",,\"C\",\"-\",\"\",\"\",\"\",\"\",\"\",2,\"20260102\",200.25,,,\"\",\r\n"))
      << QStringLiteral("SELECT AK.AKNO, AK.AKNAME, AK.KAKUDO, CAST(ES.URIAGE AS VARCHAR(30)) FROM M_AK AK "
                        "LEFT JOIN T_AKES ES ON ES.AKNO=AK.AKNO ORDER BY AK.AKNO, ES.AKESSEQ")
      << QStringLiteral("5|甲|4|100.0000;5|甲|4|200.2500;6|乙|3|N");
  // Zeros after the last decimal a column keeps lose nothing.
  QTest::newRow("trailing zeros")
      << 2
      << enc(akHead + QStringLiteral("7,\"丙\",,\"\",,\"\",\"\",\"\",2.0,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",1,\"\",1.50000,-0.00010,,\"\",\r\n"))
      << QStringLiteral("SELECT AK.AKNO, AK.AKESSEQ, CAST(ES.URIAGE AS VARCHAR(30)), CAST(ES.ARARI AS VARCHAR(30)) FROM M_AK AK "
                        "JOIN T_AKES ES ON ES.AKNO=AK.AKNO")
      << QStringLiteral("7|2|1.5000|-0.0001");
  // The deal editor's cell: at most ±99,999,999,999, full-width forms and thousands commas.
  QTest::newRow("the largest amounts as the editor's cell reads them")
      << 2
      << enc(akHead + QStringLiteral("8,\"丁\",,\"\",,\"\",\"\",\"\",,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",1,\"\","
                                     "\"99,999,999,999\",-99999999999.0000,,\"\",\r\n"
                                     "8,\"丁\",,\"\",,\"\",\"\",\"\",,\"A\",\"-\",\"\",\"\",\"\",\"\",\"\",2,\"\","
                                     "\"１，２３４．５\",\"－１\",,\"\",\r\n"))
      << QStringLiteral("SELECT CAST(URIAGE AS VARCHAR(30)), CAST(ARARI AS VARCHAR(30)) FROM T_AKES ORDER BY AKESSEQ")
      << QStringLiteral("99999999999.0000|-99999999999.0000;1234.5000|-1.0000");

  // Values as the records' editors take them, and the forms the export writes.
  using K = CSVTableKind;
  const QString hlRow = QStringLiteral("SELECT HLYMD FROM M_HL");
  // Full-width digits, and slashes without leading zeros, both store as eight half-width digits.
  QTest::newRow("full-width holiday") << 9 << kindFile(K::HL, 1, QStringLiteral("\"２０２５０１０９\"")) << hlRow
                                      << QStringLiteral("20250109");
  QTest::newRow("holiday with slashes") << 9 << kindFile(K::HL, 1, QStringLiteral("2025/1/9")) << hlRow
                                        << QStringLiteral("20250109");
  // No date is Null, as the deal editor stores it: the progress figures count a deal without
  // delivery date (Null or the older '0') by its sales month.
  QTest::newRow("deal dates as the boxes read them")
      << 2
      << kindFile(K::AK, {{6, QStringLiteral("\"2026/4\"")}, {7, QStringLiteral("\"\"")}, {11, QStringLiteral("\" \"")},
                          {12, QStringLiteral("\"2026-04-01\"")}, {13, QStringLiteral("\"\"")}, {14, QStringLiteral("\"0\"")},
                          {17, QStringLiteral("\"\"")}})
      << QStringLiteral("SELECT AK.JCYM, AK.URYM, AK.KAKUDO_OLDYMD, AK.LVYMD, AK.NVYMD, AK.DLYMD, ES.AKESYMD FROM M_AK AK "
                        "JOIN T_AKES ES ON ES.AKNO=AK.AKNO")
      << QStringLiteral("202604|N|N|20260401|N|0|N");
  // The customer query the following cases share.
  const QString csRow = QStringLiteral("SELECT DEL_FLG, RANK, POSTNO, ADDRESS1 FROM M_CS");
  // kindFile with no change: the valid line stores as live, rank A as 1, the post code as given,
  // and the empty first address as '' (not Null).
  QTest::newRow("customer as the export writes it") << 1 << kindFile(K::CS, {}) << csRow
                                                    << QStringLiteral("0|1|100-0001|");
  // × stores 1, "-" stores rank 0, and an empty post code stores ''.
  QTest::newRow("deleted customer, no rank, no post code")
      << 1 << kindFile(K::CS, {{16, QStringLiteral("\"×\"")}, {12, QStringLiteral("\"-\"")}, {6, QStringLiteral("\"\"")}}) << csRow
      << QStringLiteral("1|0||");
  const QString codeRow = QStringLiteral("SELECT CSTKCD, CSTKCDSUB FROM M_CS");
  // An empty code stores Null in both halves, and each half-code form stores Null only in its
  // missing half.
  QTest::newRow("customer without a code") << 1 << kindFile(K::CS, 1, QStringLiteral("\"\"")) << codeRow << QStringLiteral("N|N");
  QTest::newRow("customer code without sub-number") << 1 << kindFile(K::CS, 1, QStringLiteral("\"00012-\"")) << codeRow
                                                    << QStringLiteral("12|N");
  QTest::newRow("customer sub-number without code") << 1 << kindFile(K::CS, 1, QStringLiteral("\"-003\"")) << codeRow
                                                    << QStringLiteral("N|3");
  // A line without ○ is allowed because staff 1 is a live administrator; the half-width kana user
  // ID is stored unchanged.
  QTest::newRow("staff without administrator flag beside an administrator")
      << 4
      << Cp932::encode(QStringLiteral("h,h,h,h,h,h,h,h\r\n1,\"管理者\",1,\"\",\"ADMIN\",\"pass\",\"○\",\"\"\r\n"
                                      "2,\"山田\",1,\"\",\"ｶﾅ\",\"\",\"\",\"×\"\r\n"))
      << QStringLiteral("SELECT TNNO, USERID, ADMIN_FLG, DEL_FLG FROM M_TN ORDER BY TNNO") << QStringLiteral("1|ADMIN|1|0;2|ｶﾅ|0|1");
  // 4 and 3 are the largest KBN codes the import takes.
  QTest::newRow("the highest codes") << 7 << kindFile(K::CT, {{2, QStringLiteral("4")}, {4, QStringLiteral("3")}})
                                     << QStringLiteral("SELECT KBN1, KBN2 FROM M_CT") << QStringLiteral("4|3");
  // The largest key, code, rate and closing day, with collection day 1, all store unchanged.
  QTest::newRow("the highest customer values")
      << 1
      << kindFile(K::CS, {{0, QStringLiteral("2147483647")}, {1, QStringLiteral("\"99999-999\"")}, {13, QStringLiteral("999")},
                          {14, QStringLiteral("\"31\"")}, {15, QStringLiteral("\"1\"")}})
      << QStringLiteral("SELECT CSNO, CSTKCD, CSTKCDSUB, KAKEPC, CLSDAY, COLDAY FROM M_CS")
      << QStringLiteral("2147483647|99999|999|999|31|1");
}

void tst_MasterCsv::accepted() {
  QFETCH(int, kind);
  QFETCH(QByteArray, bytes);
  QFETCH(QString, sql);
  QFETCH(QString, rows);
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("in.csv"));
  writeFile(file, bytes);
  TestProgress progress;
  // The import replaces the kind's tables from the file; sql then reads the result in dump's form.
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind(kind), file, p.dir(), progress));
  QCOMPARE(dump(db, sql), rows);
}

namespace {
// Staff number 2 stands on three lines and number 1 on two. The import keeps Y1 and the first
// ADMIN line; the question counts 2 imported lines and 2 errors, and the log lists the Y3 line and
// the second ADMIN line.
const QString kStaffWithRepeat = QStringLiteral(
    "\"担当者№\",\"担当者名\",\"部門No\",\"部門名\",\"ユーザーID\",\"パスワード\",\"管理者権限\",\"削除フラグ\"\r\n"
    "1,\"管理者\",1,\"\",\"ADMIN\",\"pass\",\"○\",\"\"\r\n"
    "2,\"山田\",1,\"\",\"Y1\",\"first\",\"\",\"\"\r\n"
    "2,\"山田\",1,\"\",\"Y2\",\"second\",\"\",\"\"\r\n"
    "2,\"山田\",1,\"\",\"Y3\",\"third\",\"\",\"\"\r\n"
    "1,\"管理者\",1,\"\",\"ADMIN\",\"\",\"○\",\"\"\r\n");
const QString kStaffQuestion =
    QStringLiteral("インポート件数：2件\r\nエラー件数：2件\r\nインポートを続行します。\r\nよろしいですか？");
}  // namespace

void tst_MasterCsv::repeatsAnsweredNo() {
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("tn.csv"));
  writeFile(file, Cp932::encode(kStaffWithRepeat));
  const QString before = everything(db);
  // Answered with 7, the import stops: it returns false, every table is as before, and no log is
  // written.
  p.presenter.expect(kStaffQuestion, 7);
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::TN, file, p.dir(), progress));
  QCOMPARE(p.presenter.shown.last().text, kStaffQuestion);
  QCOMPARE(everything(db), before);
  QVERIFY(QDir(p.path(QStringLiteral("log"))).entryList({QStringLiteral("Import*")}).isEmpty());
}

void tst_MasterCsv::repeatsAnsweredYesLogsMasked() {
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("tn.csv"));
  writeFile(file, Cp932::encode(kStaffWithRepeat));
  // Answered with 6, the import goes on with the first line of each number.
  p.presenter.expect(kStaffQuestion, 6);
  TestProgress progress;
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind::TN, file, p.dir(), progress));
  QCOMPARE(dump(db, QStringLiteral("SELECT TNNO, USERID FROM M_TN ORDER BY TNNO")), QStringLiteral("1|ADMIN;2|Y1"));
  QVERIFY(PasswordHash::verify(QStringLiteral("first"),
                               db.scalar(QStringLiteral("SELECT PASSWD FROM M_TN WHERE TNNO=2")).toString()));
  const QByteArray log = bytesOf(p.path(QStringLiteral("log/Import20261214100000.log")));
  // The log repeats the header and each line passed over; a plain password shows as eight
  // asterisks and an empty one stays empty.
  QCOMPARE(log, Cp932::encode(QStringLiteral(
                    "\"担当者№\",\"担当者名\",\"部門No\",\"部門名\",\"ユーザーID\",\"パスワード\",\"管理者権限\",\"削除フラグ\"\r\n"
                    "2,\"山田\",1,\"\",\"Y3\",\"********\",\"\",\"\"\r\n"
                    "1,\"管理者\",1,\"\",\"ADMIN\",\"\",\"○\",\"\"\r\n")));
}

void tst_MasterCsv::postalRepeatsKeepFirst() {
  TestProgram p;
  Db& db = p.connect();
  p.loginAs(1);
  // %1 is the town; all three lines share code 1101, and the first two also share the seven-digit
  // code.
  const QString line1 = QStringLiteral("1101,\"060  \",\"0600000\",\"ﾎｯｶｲﾄﾞｳ\",\"ｻｯﾎﾟﾛｼ\",\"ｲｶ\",\"北海道\",\"札幌市\",\"%1\",0,0,0,0,0,0\r\n");
  const QString file = p.path(QStringLiteral("ken.csv"));
  // The third line gets a different seven-digit code, so only the second line repeats a key.
  writeFile(file, Cp932::encode(line1.arg(QStringLiteral("一")) + line1.arg(QStringLiteral("二")) +
                                line1.arg(QStringLiteral("三")).replace(QStringLiteral("0600000"), QStringLiteral("0600001"))));
  p.presenter.expect(QStringLiteral("インポート件数：2件\r\nエラー件数：1件"), 6);
  TestProgress progress;
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind::KENALL, file, p.dir(), progress));
  // The first line of the repeated code is kept, not the later one.
  QCOMPARE(dump(db, QStringLiteral("SELECT POSTNO7, TOWNNAME FROM M_KENALL ORDER BY POSTNO7")),
           QStringLiteral("0600000|一;0600001|三"));
  // The last report comes from the insert phase and counts rows, 2 of 2; during the check, done
  // and total count bytes of the file (see largeFileIsCheckedInLittleMemory).
  QCOMPARE(progress.lastDone, 2);
  QCOMPARE(progress.lastTotal, 2);
}

void tst_MasterCsv::faultDuringInsertsChangesNothing() {
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  // A Firebird exception and a before-insert trigger make the third row's insert fail after rows 1
  // and 2 have gone in.
  db.execute(QStringLiteral("CREATE EXCEPTION E_TEST 'injected'"));
  db.execute(QStringLiteral("CREATE TRIGGER T_TEST FOR M_HL BEFORE INSERT AS BEGIN "
                            "IF (NEW.HLNO = 3) THEN EXCEPTION E_TEST; END"));
  const QString file = p.path(QStringLiteral("hl.csv"));
  writeFile(file, Cp932::encode(QStringLiteral("a,b,c\r\n1,20260101,x\r\n2,20260102,y\r\n3,20260103,z\r\n4,20260104,w\r\n")));
  const QString before = everything(db);
  // The failure is reported with the function's name.
  p.presenter.expect(QStringLiteral("予期しないエラーが発生しました。(PNX_CSVImport)"));
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::HL, file, p.dir(), progress));
  // The two rows already inserted are gone, and the old holidays are back.
  QCOMPARE(everything(db), before);
  // The failure does not end the run.
  QVERIFY(!p.run.ended());
  QVERIFY(p.logLines().join(u'\n').contains(QStringLiteral("エラー：予期しないエラーが発生しました。(PNX_CSVImport)")));
}

void tst_MasterCsv::otherUserSavesDuringImport() {
  // Runs once for each TestProgram mode.
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("cs.csv"));
  TestProgress progress;
  QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind::CS, file, p.dir(), progress));
  // Changing customer 2 after the export lets the test see the import put the exported name back.
  db.execute(QStringLiteral("UPDATE M_CS SET CSNAME='変更' WHERE CSNO=2"));
  std::unique_ptr<Db> other = p.otherConnection();
  progress.onProgress = [&] {
    // Another user adds a customer while the import has deleted and inserted but not committed.
    other->execute(QStringLiteral("INSERT INTO M_CS (CSNO, CSNAME, DEL_FLG) VALUES (50, '別の人', 0)"));
    // Cleared so that only the first progress report inserts.
    progress.onProgress = nullptr;
  };
  QVERIFY(PNX_CSVImport(*p.ctx, CSVTableKind::CS, file, p.dir(), progress));
  // The import's rows and the other user's customer 50 both remain.
  QCOMPARE(dump(db, QStringLiteral("SELECT CSNO, CSNAME FROM M_CS ORDER BY CSNO")),
           QStringLiteral("1|株式会社\"山田\",東京;2|佐藤商事;50|別の人"));
  // The other connection sees three customers too, so the import's rows were committed.
  QCOMPARE(dump(*other, QStringLiteral("SELECT COUNT(*) FROM M_CS")), QStringLiteral("3"));
}

void tst_MasterCsv::needsAdministrator() {
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  // Still logged in as staff 1, but without the administrator right; the import and the export
  // each refuse with the same message, once each.
  p.ctx->login.admin = false;
  const QString file = p.path(QStringLiteral("hl.csv"));
  writeFile(file, Cp932::encode(QStringLiteral("a,b,c\r\n")));
  const QString before = everything(db);
  p.presenter.expect(QStringLiteral("管理者権限がないため実行できません。")).expect(QStringLiteral("管理者権限がないため実行できません。"));
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::HL, file, p.dir(), progress));
  QVERIFY(!PNX_CSVExport(*p.ctx, CSVTableKind::HL, p.path(QStringLiteral("o.csv")), p.dir(), progress));
  QCOMPARE(everything(db), before);
  // The refused export does not create the file.
  QVERIFY(!QFile::exists(p.path(QStringLiteral("o.csv"))));
}

void tst_MasterCsv::exportRefusesWhatTheCodePageCannotHold_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QString>("message");
  // The message names the table, the record by its place and key, the field, the value, and the
  // first character code page 932 cannot hold.
  QTest::newRow("emoji in a customer's name")
      << 1 << QStringLiteral("UPDATE M_CS SET CSNAME='山田😀商店' WHERE CSNO=2")
      << QStringLiteral("【顧客】の2件目（顧客№：2）の「顧客名」（山田😀商店）に、Shift_JISで書けない文字「😀」があります。\r\n"
                        "エクスポートを中止しました。確認してください。");
  // The character is in a staff name that reaches the AK file only as an estimate's registrant
  // name, so joined values are checked too.
  QTest::newRow("a character outside the basic plane in a staff name shown beside a deal")
      << 2 << QStringLiteral("UPDATE M_TN SET TNNAME='𠮷田' WHERE TNNO=2")
      << QStringLiteral("【案件】の2件目（案件№：1、見積番号：2）の「登録者名」（𠮷田）に、Shift_JISで書けない文字「𠮷」があります。\r\n"
                        "エクスポートを中止しました。確認してください。");
  // An accented Latin letter is also outside code page 932.
  QTest::newRow("a holiday's name") << 9 << QStringLiteral("UPDATE M_HL SET HLNAME='Fête' WHERE HLNO=1")
                                    << QStringLiteral("【休日】の1件目（休日№：1）の「休日名」（Fête）に、Shift_JISで書けない文字「ê」があります。\r\n"
                                                      "エクスポートを中止しました。確認してください。");
}

void tst_MasterCsv::exportRefusesWhatTheCodePageCannotHold() {
  QFETCH(int, kind);
  QFETCH(QString, sql);
  QFETCH(QString, message);
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  db.execute(sql);
  const QString fresh = p.path(QStringLiteral("out/new.csv"));
  const QString existing = p.path(QStringLiteral("old.csv"));
  writeFile(existing, "old\r\n");
  // Tried once for a new path in a folder that may not exist yet and once for an existing file.
  for (const QString& file : {fresh, existing}) {
    p.presenter.expect(message);
    TestProgress progress;
    QVERIFY(!PNX_CSVExport(*p.ctx, CSVTableKind(kind), file, QFileInfo(file).absolutePath(), progress));
    QCOMPARE(p.presenter.shown.last().text, message);
    QCOMPARE(progress.statuses.last(), QString());
  }
  // The new file never appears, the old one keeps its bytes, and the out folder holds no file,
  // hidden ones included.
  QVERIFY(!QFile::exists(fresh));
  QCOMPARE(bytesOf(existing), QByteArray("old\r\n"));
  QCOMPARE(QDir(p.path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A stored value that the import would refuse (older data, a value some other road stored):
// the export refuses it with the import's own words, naming the table, the record, the field
// and the value, and writes nothing; the same value in a file is refused by the import.
void tst_MasterCsv::exportRefusesWhatTheImportRefuses_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("sql");
  QTest::addColumn<QVariant>("value");      // bound to the statement's one "?", when valid
  QTest::addColumn<QString>("exported");    // the export's refusal, its first line
  QTest::addColumn<int>("index");           // the field in a file of the kind
  QTest::addColumn<QString>("raw");         // the value as it stands there
  QTest::addColumn<QString>("imported");    // the import's refusal after "2行目"
  using K = CSVTableKind;
  // One case: a statement that stores the bad value, the export's first line of refusal, and the
  // field, raw text and refusal for the same value in a file.
  const auto row = [](const char* name, K kind, const char* sql, const QVariant& value, const QString& exported, int index,
                      const QString& raw, const QString& imported) {
    QTest::newRow(name) << int(kind) << QString::fromUtf8(sql) << value << exported << index << raw << imported;
  };
  const QVariant none;
  const QChar nul(0);
  const QString dateWords = QStringLiteral("（20250230）は日付ではありません。");
  const QString amountRange = QStringLiteral("は-99,999,999,999～99,999,999,999の範囲にありません。");
  // Deal 2 has no estimate; after deal 1's two estimate lines it is the third AK record, and its
  // key is the deal number alone.
  row("impossible next visit of a deal without estimates", K::AK, "UPDATE M_AK SET NVYMD='20250230' WHERE AKNO=2", none,
      QStringLiteral("【案件】の3件目（案件№：2）の「次回訪問予定日」") + dateWords, 13, QStringLiteral("\"20250230\""),
      QStringLiteral("の「次回訪問予定日」") + dateWords);
  // '0' is the no-date form only for the delivery date; in the last visit it is refused.
  row("0 for a last visit", K::AK, "UPDATE M_AK SET LVYMD='0' WHERE AKNO=1", none,
      QStringLiteral("【案件】の1件目（案件№：1、見積番号：1）の「最終訪問日」（0）は日付ではありません。"), 12,
      QStringLiteral("\"0\""), QStringLiteral("の「最終訪問日」（0）は日付ではありません。"));
  row("order month 13", K::AK, "UPDATE M_AK SET JCYM='202513' WHERE AKNO=1", none,
      QStringLiteral("【案件】の1件目（案件№：1、見積番号：1）の「受注年月」（202513）は年月ではありません。"), 6,
      QStringLiteral("\"202513\""), QStringLiteral("の「受注年月」（202513）は年月ではありません。"));
  row("impossible estimate day", K::AK, "UPDATE T_AKES SET AKESYMD='20250230' WHERE AKNO=1 AND AKESSEQ=2", none,
      QStringLiteral("【案件】の2件目（案件№：1、見積番号：2）の「見積登録日」") + dateWords, 17, QStringLiteral("\"20250230\""),
      QStringLiteral("の「見積登録日」") + dateWords);
  // 100000000000 is one past the editor's bound.
  row("sales amount past the editor's", K::AK, "UPDATE T_AKES SET URIAGE=100000000000 WHERE AKNO=1 AND AKESSEQ=1", none,
      QStringLiteral("【案件】の1件目（案件№：1、見積番号：1）の「売上額」（100000000000）") + amountRange, 18,
      QStringLiteral("100000000000"), QStringLiteral("の「売上額」（100000000000）") + amountRange);
  row("gross profit of fourteen digits", K::AK, "UPDATE T_AKES SET ARARI=-99999999999999 WHERE AKNO=1 AND AKESSEQ=2", none,
      QStringLiteral("【案件】の2件目（案件№：1、見積番号：2）の「粗利額」（-99999999999999）") + amountRange, 19,
      QStringLiteral("-99999999999999"), QStringLiteral("の「粗利額」（-99999999999999）") + amountRange);
  row("a fraction past the largest amount", K::AK, "UPDATE T_AKES SET URIAGE=99999999999.5 WHERE AKNO=1 AND AKESSEQ=1",
      none, QStringLiteral("【案件】の1件目（案件№：1、見積番号：1）の「売上額」（99999999999.5）") + amountRange, 18,
      QStringLiteral("99999999999.5"), QStringLiteral("の「売上額」（99999999999.5）") + amountRange);
  // The export's message shows a control character as [U+001B] inside the value; the import's
  // message leaves the value out.
  row("escape in a deal's name", K::AK, "UPDATE M_AK SET AKNAME=? WHERE AKNO=2", QStringLiteral("失\x1b注"),
      QStringLiteral("【案件】の3件目（案件№：2）の「案件名」（失[U+001B]注）に制御文字があります。"), 1,
      QStringLiteral("\"失\x1b注\""), QStringLiteral("の「案件名」に制御文字があります。"));
  row("NUL in an address", K::CS, "UPDATE M_CS SET ADDRESS2=? WHERE CSNO=2", QString(QStringLiteral("東京") + nul + QStringLiteral("ビル")),
      QStringLiteral("【顧客】の2件目（顧客№：2）の「住所２」（東京[U+0000]ビル）に制御文字があります。"), 8,
      QStringLiteral("\"東京") + nul + QStringLiteral("ビル\""), QStringLiteral("の「住所２」に制御文字があります。"));
  // Renumbered 0, customer 2 sorts first, so it is the first record.
  row("customer number 0", K::CS, "UPDATE M_CS SET CSNO=0 WHERE CSNO=2", none,
      QStringLiteral("【顧客】の1件目（顧客№：0）の「顧客№」（0）は1～2147483647の範囲にありません。"), 0, QStringLiteral("0"),
      QStringLiteral("の「顧客№」（0）は1～2147483647の範囲にありません。"));
  // Code 123456 with sub-number 3 would be written as 123456-003, six digits, which the import
  // refuses, so the export refuses it.
  row("customer code of six digits", K::CS, "UPDATE M_CS SET CSTKCD=123456 WHERE CSNO=1", none,
      QStringLiteral("【顧客】の1件目（顧客№：1）の「顧客コード」（123456-003）は「12345-678」の形ではありません。"), 1,
      QStringLiteral("\"123456-003\""), QStringLiteral("の「顧客コード」（123456-003）は「12345-678」の形ではありません。"));
  row("rate of four digits", K::CS, "UPDATE M_CS SET KAKEPC=1000 WHERE CSNO=2", none,
      QStringLiteral("【顧客】の2件目（顧客№：2）の「掛率」（1000）は0～999の範囲にありません。"), 13, QStringLiteral("1000"),
      QStringLiteral("の「掛率」（1000）は0～999の範囲にありません。"));
  row("closing day 0", K::CS, "UPDATE M_CS SET CLSDAY=0 WHERE CSNO=2", none,
      QStringLiteral("【顧客】の2件目（顧客№：2）の「締日」（0）は1～31の範囲にありません。"), 14, QStringLiteral("\"0\""),
      QStringLiteral("の「締日」（0）は1～31の範囲にありません。"));
  row("post code of letters", K::CS, "UPDATE M_CS SET POSTNO='abcdefgh' WHERE CSNO=2", none,
      QStringLiteral("【顧客】の2件目（顧客№：2）の「郵便番号」（abcdefgh）は「123-4567」の形ではありません。"), 6,
      QStringLiteral("\"abcdefgh\""), QStringLiteral("の「郵便番号」（abcdefgh）は「123-4567」の形ではありません。"));
  // The export names each line-break character as [U+000D][U+000A].
  row("line break in a post code", K::CS, "UPDATE M_CS SET POSTNO=? WHERE CSNO=2", QStringLiteral("100-\r\n01"),
      QStringLiteral("【顧客】の2件目（顧客№：2）の「郵便番号」（100-[U+000D][U+000A]01）に改行があります。"), 6,
      QStringLiteral("\"100-\r\n01\""), QStringLiteral("の「郵便番号」に改行があります。"));
  // Line breaks and tabs stored before the one-line rule reached every road: no file holds them.
  row("line break in a customer's name", K::CS, "UPDATE M_CS SET CSNAME=? WHERE CSNO=1", QStringLiteral("山田\r\n商店"),
      QStringLiteral("【顧客】の1件目（顧客№：1）の「顧客名」（山田[U+000D][U+000A]商店）に改行があります。"), 2,
      QStringLiteral("\"山田\r\n商店\""), QStringLiteral("の「顧客名」に改行があります。"));
  row("tab in an address", K::CS, "UPDATE M_CS SET ADDRESS1=? WHERE CSNO=2", QStringLiteral("東京都\t千代田区"),
      QStringLiteral("【顧客】の2件目（顧客№：2）の「住所１」（東京都[U+0009]千代田区）にタブがあります。"), 7,
      QStringLiteral("\"東京都\t千代田区\""), QStringLiteral("の「住所１」にタブがあります。"));
  row("LF in a deal's name", K::AK, "UPDATE M_AK SET AKNAME=? WHERE AKNO=2", QStringLiteral("失\n注"),
      QStringLiteral("【案件】の3件目（案件№：2）の「案件名」（失[U+000A]注）に改行があります。"), 1,
      QStringLiteral("\"失\n注\""), QStringLiteral("の「案件名」に改行があります。"));
  row("tab in a holiday's name", K::HL, "UPDATE M_HL SET HLNAME=? WHERE HLNO=1", QStringLiteral("元\t日"),
      QStringLiteral("【休日】の1件目（休日№：1）の「休日名」（元[U+0009]日）にタブがあります。"), 2,
      QStringLiteral("\"元\t日\""), QStringLiteral("の「休日名」にタブがあります。"));
  row("unit separator in a contact", K::CSTN, "UPDATE M_CSTN SET CSTNNAME=? WHERE CSNO=1 AND CSTNSEQ=2",
      QStringLiteral("田\x1f中"),
      QStringLiteral("【顧客担当】の2件目（顧客№：1、顧客担当者連番：2）の「顧客担当者名」（田[U+001F]中）に制御文字があります。"), 3,
      QStringLiteral("\"田\x1f中\""), QStringLiteral("の「顧客担当者名」に制御文字があります。"));
  row("full-width user ID", K::TN, "UPDATE M_TN SET USERID='ＹＡＭＡＤＡ' WHERE TNNO=2", none,
      QStringLiteral("【担当者】の2件目（担当者№：2）の「ユーザーID」（ＹＡＭＡＤＡ）には全角文字を使用できません。"), 4,
      QStringLiteral("\"ＹＡＭＡＤＡ\""), QStringLiteral("の「ユーザーID」（ＹＡＭＡＤＡ）には全角文字を使用できません。"));
  // A password never stands in a message.
  row("full-width plain password", K::TN, "UPDATE M_TN SET PASSWD='ｓｅｃｒｅｔ' WHERE TNNO=2", none,
      QStringLiteral("【担当者】の2件目（担当者№：2）の「パスワード」には全角文字を使用できません。"), 5,
      QStringLiteral("\"ｓｅｃｒｅｔ\""), QStringLiteral("の「パスワード」には全角文字を使用できません。"));
  // Nine characters; a plain password may have eight at most.
  row("plain password of nine", K::TN, "UPDATE M_TN SET PASSWD='secret789' WHERE TNNO=2", none,
      QStringLiteral("【担当者】の2件目（担当者№：2）の「パスワード」が8文字を超えています。"), 5,
      QStringLiteral("\"secret789\""), QStringLiteral("の「パスワード」が8文字を超えています。"));
  row("broken hash", K::TN, "UPDATE M_TN SET PASSWD='$pbkdf2-sha256$1$abc$def' WHERE TNNO=2", none,
      QStringLiteral("【担当者】の2件目（担当者№：2）の「パスワード」の暗号化された値が正しくありません。"), 5,
      QStringLiteral("\"$pbkdf2-sha256$1$abc$def\""), QStringLiteral("の「パスワード」の暗号化された値が正しくありません。"));
  row("start month 13", K::BS, "UPDATE M_BS SET ACCOUNTMONTH=13 WHERE BSNO=1", none,
      QStringLiteral("【事業所】の1件目（事業所№：1）の「決算開始月」（13）は1～12の範囲にありません。"), 2, QStringLiteral("\"13\""),
      QStringLiteral("の「決算開始月」（13）は1～12の範囲にありません。"));
  row("escape in a department", K::BM, "UPDATE M_BM SET BMNAME=? WHERE BMNO=2", QStringLiteral("技術\x1b部"),
      QStringLiteral("【部門】の2件目（部門No：2）の「部門名」（技術[U+001B]部）に制御文字があります。"), 3,
      QStringLiteral("\"技術\x1b部\""), QStringLiteral("の「部門名」に制御文字があります。"));
  row("activity kind 9", K::CT, "UPDATE M_CT SET KBN1=9 WHERE CTNO=3", none,
      QStringLiteral("【分類カテゴリ】の3件目（分類カテゴリ№：3）の「区分１No」（9）は1～4の範囲にありません。"), 2,
      QStringLiteral("9"), QStringLiteral("の「区分１No」（9）は1～4の範囲にありません。"));
  row("the system's own mark", K::DV, "UPDATE M_DV SET DVMARK='重' WHERE DVNO=1", none,
      QStringLiteral("【分類】の1件目（分類No：1）の「分類記号」（重）はシステムで使用しています。"), 4, QStringLiteral("\"重\""),
      QStringLiteral("の「分類記号」（重）はシステムで使用しています。"));
  row("purpose status 4", K::DV, "UPDATE M_DV SET STATUS=4 WHERE DVNO=3", none,
      QStringLiteral("【分類】の3件目（分類No：3）の「ステータス」（4）は1～3の範囲にありません。"), 5, QStringLiteral("\"4\""),
      QStringLiteral("の「ステータス」（4）は1～3の範囲にありません。"));
  row("impossible holiday", K::HL, "UPDATE M_HL SET HLYMD='20250230' WHERE HLNO=1", none,
      QStringLiteral("【休日】の1件目（休日№：1）の「日付」") + dateWords, 1, QStringLiteral("\"20250230\""),
      QStringLiteral("の「日付」") + dateWords);
  // An empty stored holiday date is refused just as an empty field is.
  row("holiday without a date", K::HL, "UPDATE M_HL SET HLYMD='' WHERE HLNO=2", none,
      QStringLiteral("【休日】の2件目（休日№：2）の「日付」が空です。"), 1, QStringLiteral("\"\""),
      QStringLiteral("の「日付」が空です。"));
  // Postal records are named by code and seven-digit code; this row is second in the export's
  // order.
  row("DEL in a town", K::KENALL, "UPDATE M_KENALL SET TOWNNAME=? WHERE POSTNO7='0640941'", QStringLiteral("旭\x7fケ丘"),
      QStringLiteral("【郵便番号簿】の2件目（コード：1101、郵便番号7桁：0640941）の「町名」（旭[U+007F]ケ丘）に制御文字があります。"), 8,
      QStringLiteral("\"旭\x7fケ丘\""), QStringLiteral("の「町名」に制御文字があります。"));
}

void tst_MasterCsv::exportRefusesWhatTheImportRefuses() {
  QFETCH(int, kind);
  QFETCH(QString, sql);
  QFETCH(QVariant, value);
  QFETCH(QString, exported);
  QFETCH(int, index);
  QFETCH(QString, raw);
  QFETCH(QString, imported);
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  // Binds the one value only when the row gives one.
  db.execute(sql, value.isValid() ? QVariantList{value} : QVariantList{});
  const QString before = everything(db);
  const QString tail = QStringLiteral("\r\nエクスポートを中止しました。確認してください。");
  const QString fresh = p.path(QStringLiteral("out/new.csv"));
  const QString existing = p.path(QStringLiteral("out/old.csv"));
  // The folder must exist so that the existing file can sit beside the new path.
  QVERIFY(QDir().mkpath(p.path(QStringLiteral("out"))));
  writeFile(existing, "old\r\n");
  for (const QString& file : {fresh, existing}) {
    p.presenter.expect(exported + tail);
    TestProgress progress;
    QVERIFY(!PNX_CSVExport(*p.ctx, CSVTableKind(kind), file, p.path(QStringLiteral("out")), progress));
    QCOMPARE(p.presenter.shown.last().text, exported + tail);
    // The message's style is checked as well as its text.
    QCOMPARE(p.presenter.shown.last().style, 48);
  }
  // No file written, none half written, the old one as it was.
  QCOMPARE(QDir(p.path(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.csv")});
  QCOMPARE(bytesOf(existing), QByteArray("old\r\n"));

  // The same value in a file: the import refuses it by the same rule.
  const QString file = p.path(QStringLiteral("in.csv"));
  // The same bad value placed in the kind's valid line.
  writeFile(file, kindFile(CSVTableKind(kind), index, raw));
  const QString message = QStringLiteral("【%1】2行目").arg(file) + imported + QStringLiteral("\r\n確認してください。");
  p.presenter.expect(message);
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind(kind), file, p.dir(), progress));
  QCOMPARE(p.presenter.shown.last().text, message);
  // Neither refusal changed the tables, not even the row the statement set up.
  QCOMPARE(everything(db), before);
  QVERIFY(!p.run.ended());
}

// Each text the import stores is held to its column's length as the schema declares it, the
// length the editors' boxes hold it to.
void tst_MasterCsv::textLengthsAreTheColumns() {
  // Compares each text column's length in the CSV kind definitions with the schema's declared
  // length.
  TestProgram p;
  Db& db = p.connect();
  for (int k = 1; k <= 10; ++k) {
    const CsvKindDef& def = PNX_CsvKind(CSVTableKind(k));
    for (const CsvColumn& c : def.columns) {
      // Only columns that land in a table column and are texts, user IDs or passwords have a
      // length to check.
      if (!c.target || (c.conv != CsvConv::Text && c.conv != CsvConv::UserId && c.conv != CsvConv::Password)) continue;
      // The declared character length comes from the field's source domain in RDB$FIELDS, joined
      // from RDB$RELATION_FIELDS.
      const QVariant length = db.scalar(
          QStringLiteral("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                         "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = ? AND R.RDB$FIELD_NAME = ?"),
          {QString::fromLatin1(def.tables[c.table]), QString::fromLatin1(c.target)});
      // Invalid means the table has no such column; the column name is the failure text.
      QVERIFY2(length.isValid(), c.target);
      QCOMPARE(c.length, length.toInt());
    }
  }
}

// A large file is read a line at a time: the check holds the lines' keys, not the lines, says
// how far it has come, and the memory goes back once the import is over.
void tst_MasterCsv::largeFileIsCheckedInLittleMemory() {
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("cs.csv"));
  // One hundred thousand customer lines, large enough that holding them all would show in the
  // memory bounds below.
  const int lines = 100000;
  {
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(Cp932::encode(QStringLiteral("h") + QStringLiteral(",h").repeated(16) + QStringLiteral("\r\n")));
    for (int i = 1; i <= lines; ++i)
      f.write(Cp932::encode(QStringLiteral("%1,\"%2-001\",\"株式会社 見本商事 第%1営業所\",\"見本\",1,\"管理者\",\"100-0001\","
                                           "\"東京都千代田区千代田1-1-1\",\"見本ビル%1階\",\"03-1234-5678\",\"03-1234-5679\","
                                           "\"info@example.jp\",\"A\",80,\"20\",\"10\",\"\"\r\n")
                                .arg(i)
                                .arg(i % 100000, 5, 10, QLatin1Char('0'))));
    f.write("x,\"00001-001\",\"a\",\"\",,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",,\"\",\"\",\"\"\r\n");
  }
  const qint64 fileSize = QFileInfo(file).size();
  const QString before = everything(db);
  // Sampled before the import and at each progress report. For a file of 20 MB, the peak may grow
  // by under 10 MB, and the memory still held after the import by under 5 MB.
  const qint64 baseline = residentBytes();
  qint64 peak = baseline;
  TestProgress progress;
  progress.onProgress = [&] { peak = std::max(peak, residentBytes()); };
  p.presenter.expect(QStringLiteral("【%1】%2行目の「顧客№」は数値ではありません。").arg(file).arg(lines + 2));
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::CS, file, p.dir(), progress));
  QCOMPARE(p.presenter.pending(), 0);
  // The check reports how many lines it passed.
  QVERIFY(progress.statuses.contains(QStringLiteral("%1件確認しました。").arg(lines)));
  // Progress during the check counts bytes: the last report is past nine tenths of the file, and
  // its total is the file's size.
  QVERIFY(progress.lastDone > fileSize * 9 / 10);
  QCOMPARE(progress.lastTotal, fileSize);
  // AddressSanitizer holds freed memory back and keeps shadow memory of its own: the sanitized
  // suite cannot measure this bound, the normal suite checks it.
#ifndef __SANITIZE_ADDRESS__
  QVERIFY2(peak - baseline < fileSize / 2,
           qPrintable(QStringLiteral("%1 MB more for a file of %2 MB").arg((peak - baseline) >> 20).arg(fileSize >> 20)));
  QVERIFY2(residentBytes() - baseline < fileSize / 4, qPrintable(QStringLiteral("%1 MB kept").arg((residentBytes() - baseline) >> 20)));
#else
  Q_UNUSED(peak);
#endif
  // The refused file changed no table.
  QCOMPARE(everything(db), before);
}

// The lines inserted are the lines checked: a file changed while the question about repeated
// lines waits is refused, nothing is written, and no log lists the lines it passed over.
void tst_MasterCsv::fileChangedAfterTheCheckIsRefused() {
  // The file is rewritten while the repeat question is shown, so the lines the import would write
  // are not the lines it checked.
  TestProgram p;
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const QString file = p.path(QStringLiteral("hl.csv"));
  writeFile(file, Cp932::encode(QStringLiteral("a,b,c\r\n1,20260101,x\r\n1,20260101,y\r\n")));
  const QString before = everything(db);
  // Answered with 6, with a callback that rewrites the file before the answer is returned: the
  // repeat is gone and a bad line is added.
  p.presenter.expect(QStringLiteral("エラー件数：1件"), 6, [&] {
    writeFile(file, Cp932::encode(QStringLiteral("a,b,c\r\n1,20260101,x\r\n2,20260102,y\r\nx,y,z\r\n")));
  });
  // The import detects the change and refuses instead of writing unchecked lines.
  p.presenter.expect(QStringLiteral("【%1】は確認の後に変更されました。\r\nもう一度実行してください。").arg(file));
  TestProgress progress;
  QVERIFY(!PNX_CSVImport(*p.ctx, CSVTableKind::HL, file, p.dir(), progress));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(everything(db), before);
  QVERIFY(QDir(p.path(QStringLiteral("log"))).entryList({QStringLiteral("Import*")}).isEmpty());
}

void tst_MasterCsv::refusedWhenTheMenuLockIsTakenAway_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("by");
  // Every mode crossed with the two ways the lock is lost.
  for (const auto& [name, mode] : TestProgram::modes())
    for (const char* by : {"the lock list", "the same user elsewhere"})
      QTest::newRow((name + ": " + by).constData()) << mode << QString(by);
}

// The import runs under the management menu's lock; another administrator frees it in the
// lock list of another workstation, or the same user logged in elsewhere takes the menu over,
// before the import's write: the lock's warning, no table changed, and no log of the repeated
// line it would have passed over.
void tst_MasterCsv::refusedWhenTheMenuLockIsTakenAway() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, by);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addFixture(db);
  p.loginAs(1);
  const bool elsewhere = by == "the same user elsewhere";
  // In the takeover case a customer file is exported and the table then changed, so an import
  // would change a row. In the lock-list case a holiday file with a repeated line makes the
  // question come before the write.
  const CSVTableKind kind = elsewhere ? CSVTableKind::CS : CSVTableKind::HL;
  const QString file = p.path(elsewhere ? QStringLiteral("cs.csv") : QStringLiteral("hl.csv"));
  TestProgress progress;
  if (elsewhere) {
    QVERIFY(PNX_CSVExport(*p.ctx, CSVTableKind::CS, file, p.dir(), progress));
    db.execute(QStringLiteral("UPDATE M_CS SET CSNAME='変更' WHERE CSNO=2"));
  } else {
    writeFile(file, Cp932::encode(QStringLiteral("a,b,c\r\n1,20260101,x\r\n1,20260101,y\r\n")));
  }
  const QString before = everything(db);
  // This login takes the management menu's lock before the import.
  QVERIFY(PNX_Exclusive(*p.ctx, kWholeScreen, DispNo::ManageMenu));
  std::unique_ptr<Db> other = p.otherConnection();
  OtherRun second(p, 1);
  if (elsewhere) {
    // The second login is told that the user holds another screen; answering Yes takes the lock
    // over, and the first login is then told its lock moved.
    second.presenter.expect(QStringLiteral("ログインユーザ【ADMIN】は他画面を排他しています。"))
        .expect(QStringLiteral("強制的に排他解除しますか？"), MsgAnswer::Yes);
    QVERIFY(PNX_Exclusive(second.ctx, kWholeScreen, DispNo::ManageMenu));
    p.presenter.expect(QStringLiteral("管理メニューの排他は強制解除され、別の場所でログインしているログインユーザ【ADMIN】に移りました。"));
  } else {
    // Another connection deletes the lock row, one row in all.
    QCOMPARE(PNX_DeleteLock(*other, 1, kWholeScreen, DispNo::ManageMenu), 1);
    // The first run answers 6 to the repeat question and then finds its lock gone.
    p.presenter.expect(QStringLiteral("エラー件数：1件"), 6);
    p.presenter.expect(QStringLiteral("管理メニューの排他が強制解除されたため、保存できません。"));
  }
  QVERIFY(!PNX_CSVImport(*p.ctx, kind, file, p.dir(), progress));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.last().style, 48);
  // Read through the other connection, so only committed data counts.
  QCOMPARE(everything(*other), before);
  QVERIFY(QDir(p.path(QStringLiteral("log"))).entryList({QStringLiteral("Import*")}).isEmpty());
  QVERIFY(!p.run.ended());
  if (!elsewhere) return;

  // The first login leaves the menu; the second keeps its lock and imports.
  PNX_ExclusiveCancel(*p.ctx, DispNo::ManageMenu);
  // The second login, which holds the lock, imports the same file, restoring customer 2's name.
  QVERIFY(PNX_CSVImport(second.ctx, kind, file, second.ctx.programDir, progress));
  QCOMPARE(dump(*other, QStringLiteral("SELECT CSNAME FROM M_CS WHERE CSNO=2")), QStringLiteral("佐藤商事"));
  // The second login saw no message it was not told to expect.
  QVERIFY(second.presenter.unexpected.isEmpty());
}

QTEST_MAIN(tst_MasterCsv)
#include "tst_MasterCsv.moc"
