/*
 * Fills a new database with its first rows in one transaction, committed only at the end: server
 * settings, colour options shared by all staff (TNNO 0), a head office, a sales department and the
 * first administrator, four activity categories with their purposes, and the common totalling
 * pattern. Later rows use the numbers given by earlier ones: department 1 lies in office 1, the
 * administrator in department 1, and the totalling rows name categories and purpose rows by
 * number.
 */
#include "db/DefaultRows.h"

#include "platform/db/Db.h"
#include "platform/ini/PasswordHash.h"

namespace DefaultRows {

// Each colour is stored under the key COLOR^ plus its item, with value "r^g^b", e.g. GRID02 gives
// "234^243^255".
const ColorItem kColors[32] = {
    {"GRID01", 255, 255, 255, "一覧 奇数行"},
    {"GRID02", 234, 243, 255, "一覧 偶数行"},
    {"LOCK", 240, 240, 240, "一覧 入力不可セル"},
    {"LVNEW", 0, 0, 255, "カレンダー 新規追加"},
    {"LVHL", 255, 0, 0, "カレンダー 休日・休暇"},
    {"LVHLDATE", 0, 128, 0, "カレンダー 土日の日付"},
    {"LVNORMAL", 0, 0, 0, "カレンダー 実績"},
    {"LVNOVISIT", 128, 128, 128, "カレンダー 訪問取消"},
    {"LVLOCAL", 0, 128, 128, "カレンダー 社内"},
    {"LVPLAN", 0, 0, 160, "カレンダー 予定"},
    {"LVCANCEL", 160, 160, 160, "カレンダー 取消"},
    {"LINEGRAPHBACK", 255, 255, 255, "進捗グラフ 背景"},
    {"LINEGRAPH01", 0, 0, 255, "進捗グラフ 線1"},
    {"LINEGRAPH02", 255, 0, 0, "進捗グラフ 線2"},
    {"LINEGRAPH03", 0, 160, 0, "進捗グラフ 線3"},
    {"LINEGRAPH04", 255, 128, 0, "進捗グラフ 線4"},
    {"CIRGRAPHBACK", 255, 255, 255, "統計グラフ 背景"},
    {"CIRCLEGRAPH01", 65, 105, 225, "統計グラフ 1"},
    {"CIRCLEGRAPH02", 220, 20, 60, "統計グラフ 2"},
    {"CIRCLEGRAPH03", 50, 205, 50, "統計グラフ 3"},
    {"CIRCLEGRAPH04", 255, 165, 0, "統計グラフ 4"},
    {"CIRCLEGRAPH05", 147, 112, 219, "統計グラフ 5"},
    {"CIRCLEGRAPH06", 0, 191, 255, "統計グラフ 6"},
    {"CIRCLEGRAPH07", 255, 105, 180, "統計グラフ 7"},
    {"CIRCLEGRAPH08", 154, 205, 50, "統計グラフ 8"},
    {"CIRCLEGRAPH09", 210, 180, 140, "統計グラフ 9"},
    {"CIRCLEGRAPH10", 169, 169, 169, "統計グラフ 10"},
    {"DRMOVE", 255, 255, 128, "日別表示 移動"},
    {"DROUT", 128, 192, 255, "日別表示 外出"},
    {"DRIN", 128, 255, 128, "日別表示 社内"},
    {"DRPLAN", 255, 192, 128, "日別表示 予定"},
    {"DRHOLIDAY", 255, 160, 160, "日別表示 休暇"},
};

namespace {

// One row of M_SERVER: section, key, value and notes.
struct Setting {
  const char* section;
  const char* key;
  const char* value;
  const char* notes;
};

const Setting kSettings[] = {
    {"REFER", "MODE", "1", "参照モード (0: 自部門・自分のみ)"},
    {"OPTION", "LOG", "3", "ログ保存月数"},
    {"OPTION", "CSNAME", "", "顧客名の初期検索条件"},
    {"OPTION", "LEASE", "", "見積書 リース料率の初期値"},
    {"OPTION", "Small_Number", "2", "見積書 数量の小数桁数"},
    {"OPTION", "REPORT_ES_MAXROW", "30", "見積書 印刷明細行数"},
    {"OPTION", "CELL", "0", "見積書 セル設定"},
    {"SERVER", "ES_REPORT", "", "見積書の保存フォルダ"},
    {"SHEET", "XLTSHEET", "", "帳票テンプレートフォルダ (常にプログラムフォルダの xlt)"},
    {"MANUAL", "HELP", "", "マニュアルフォルダ (常にプログラムフォルダの HELP)"},
};

// Activity kinds 1 visit, 2 in-house, 3 travel, 4 leave, each with a few purposes.
struct Purpose {
  int ctno;
  const char* name;
  const char* mark;
};
struct Category {
  int ctno;
  const char* name;
  int kbn1;
};
// Each category's KBN1 equals its own number.
const Category kCategories[] = {{1, "訪問", 1}, {2, "社内", 2}, {3, "移動", 3}, {4, "休暇", 4}};
const Purpose kPurposes[] = {
    {1, "商談", "商"}, {1, "納品", "納"}, {1, "訪問", "訪"}, {2, "会議", "会"},
    {2, "事務", "事"}, {3, "移動", "移"}, {4, "休暇", "休"},
};

// The literals hold Japanese text, so they are read as UTF-8.
QString s(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

void insert(Db& db, const FirstAdmin& admin) {
  Transaction tx(db);
  for (const Setting& st : kSettings)
    db.execute(QStringLiteral("INSERT INTO M_SERVER (SECTION, KEY_VAL, STR_VAL, NOTES) VALUES (?, ?, ?, ?)"),
               {s(st.section), s(st.key), s(st.value), s(st.notes)});
  for (const ColorItem& c : kColors)
    db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (0, ?, ?, ?)"),
               {QStringLiteral("COLOR^") + s(c.item), QStringLiteral("%1^%2^%3").arg(c.r).arg(c.g).arg(c.b),
                s(c.displayName)});

  db.execute(QStringLiteral("INSERT INTO M_BS (BSNO, BSNAME, ACCOUNTMONTH, DEL_FLG) VALUES (1, ?, 4, 0)"),
             {s("本社")});
  db.execute(QStringLiteral("INSERT INTO M_BM (BMNO, BSNO, BMNAME, DEL_FLG) VALUES (1, 1, ?, 0)"), {s("営業部")});
  db.execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                            "VALUES (1, ?, 1, ?, ?, 1, 0)"),
             {admin.name, admin.userId.trimmed().toUpper(), PasswordHash::hash(admin.password)});

  for (const Category& c : kCategories)
    db.execute(QStringLiteral("INSERT INTO M_CT (CTNO, CTNAME, KBN1, KBN2, DEL_FLG) VALUES (?, ?, ?, 1, 0)"),
               {c.ctno, s(c.name), c.kbn1});
  // Purpose rows are numbered from 1 across all purposes: seven purposes with three rows each give
  // 1 to 21, and every cancelled row gets the mark "×".
  int dvno = 1;
  for (const Purpose& p : kPurposes) {
    // One purpose is three rows: planned, done and cancelled.
    for (int status = 1; status <= 3; ++status)
      db.execute(QStringLiteral("INSERT INTO M_DV (DVCTNO, DVNO, DVNAME, DVMARK, STATUS, DEL_FLG) "
                                "VALUES (?, ?, ?, ?, ?, 0)"),
                 {p.ctno, dvno++, s(p.name), status == 3 ? s("×") : s(p.mark), status});
  }

  // The common totalling pattern: one display item per activity kind.
  db.execute(QStringLiteral("INSERT INTO T_TNDVNM (TNNO, PSEQ, PNAME, DSPSEQ) VALUES (0, 0, ?, 0)"),
             {s("共通集計初期設定")});
  // Ten display items: the first four take the category names and are shown, the rest have a NULL
  // name and are hidden; the named check keeps kCategories within its four entries.
  for (int item = 1; item <= 10; ++item) {
    const bool named = item <= 4;
    db.execute(QStringLiteral("INSERT INTO T_TNDV (TNNO, PSEQ, DSPSEQ, DSPNAME, DSP_FLG) VALUES (0, 0, ?, ?, ?)"),
               {item, named ? QVariant(s(kCategories[item - 1].name)) : QVariant(QMetaType::fromType<QString>()),
                named ? 1 : 0});
  }
  // The done row of a purpose is its second row, so the first purpose counts by row 2 and the
  // second by row 5; DSPSEQ is the category number, putting the purpose under its category's item.
  dvno = 1;
  for (const Purpose& p : kPurposes) {
    // A purpose counts under the item of its category, by the number of its done row.
    db.execute(QStringLiteral("INSERT INTO T_TNDVCR (TNNO, PSEQ, DSPSEQ, CTNO, DVNO, DSP_FLG) "
                              "VALUES (0, 0, ?, ?, ?, 1)"),
               {p.ctno, p.ctno, dvno + 1});
    dvno += 3;
  }
  tx.commit();
}

}  // namespace DefaultRows
