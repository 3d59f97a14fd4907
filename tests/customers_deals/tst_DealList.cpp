/*
 * Tests the deal list's statement builder mdlGetSQL_AK and its in-grid cell write
 * PNX_AKListUpdate. The statement cases compare the built SQL text and its bound parameters with
 * fixed expectations, and the rows case runs the built statements on the fixture database. The
 * write cases check what lands in M_AK, that no deal-list lock row (lockRows) is left afterwards,
 * and which message the presenter shows when a write is refused. Each case builds its own
 * TestProgram, connects, adds the fixture rows and logs in as kTaro. A presenter message is
 * expected before the call that shows it, and pending() returning 0 afterwards proves that it was
 * shown.
 */
#include <QSqlQuery>
#include <QTest>

#include "CustomerFixture.h"
#include "core/Exclusive.h"
#include "customers_deals/DealList.h"

using namespace csfix;

// QFETCH and QTest::addColumn can only carry types registered with the meta-type system, so the
// filter and the field need this declaration before the data functions use them.
Q_DECLARE_METATYPE(DealListFilter)
Q_DECLARE_METATYPE(DealListField)

namespace {

// The fixed head every statement case expects. URIAGE and ARARI are cast to text so that amounts
// read back exactly, and WHERE 1=1 lets each condition be appended as " AND ...".
const QString kSelect = QStringLiteral(
    "SELECT AK.AKNO,AK.AKNAME,TN.TNNAME,CS.CSNAME,AK.JCYM,AK.URYM,"
    "CAST(AKES.URIAGE AS VARCHAR(40)) URIAGE,CAST(AKES.ARARI AS VARCHAR(40)) ARARI,"
    "COALESCE(AK.KAKUDO,0) KAKUDO,AK.LVYMD,AK.KAKUDO_OLD,AK.TNNO,COALESCE(AK.DEL_FLG,0) DEL_FLG"
    " FROM ((M_AK AK LEFT JOIN M_TN TN ON AK.TNNO = TN.TNNO)"
    " LEFT JOIN M_CS CS ON AK.CSNO = CS.CSNO)"
    " LEFT JOIN T_AKES AKES ON (AK.AKESSEQ = AKES.AKESSEQ) AND (AK.AKNO = AKES.AKNO)"
    " WHERE 1=1");
// The condition that hides deleted deals; every statement row expects it except "deleted
// included".
const QString kLive = QStringLiteral(" AND COALESCE(AK.DEL_FLG, 0) <> 1");
// Every likelihood box ticked: no condition, so that a likelihood no box offers is listed too.
const QString kAll;

// The default likelihood list ticks all seven boxes, which the statement rows expect to add no
// condition (kAll). An empty list instead gives NOT IN over all seven values, as the "no box" row
// shows.
DealListFilter filterOf(int bmno, int tnno, const QString& name = {}, QDate from = {}, QDate to = {},
                        QList<int> kakudo = {5, 4, 3, 2, 1, 255, 0}, bool withDeleted = false) {
  DealListFilter f;
  f.bmno = bmno;
  f.tnno = tnno;
  f.csName = name;
  f.from = from;
  f.to = to;
  f.kakudo = kakudo;
  f.withDeleted = withDeleted;
  return f;
}

// A null QVariant that still carries the QString type. writes compares only nullness for such
// values, so the type matters only for the data column.
QVariant nullString() { return QVariant(QMetaType::fromType<QString>()); }

}  // namespace

class tst_DealList : public QObject {
  Q_OBJECT
 private slots:
  void statement_data();
  void statement();
  void rows();
  void writes_data();
  void writes();
  void refusedWhileAnotherHoldsTheLock_data() { TestProgram::addModeRows(); }
  void refusedWhileAnotherHoldsTheLock();
  void refusedWhenTheLockIsTakenAway_data();
  void refusedWhenTheLockIsTakenAway();
  void writeFindsItsDealAgain_data();
  void writeFindsItsDealAgain();
  void staffCellFindsItsChoiceAgain_data();
  void staffCellFindsItsChoiceAgain();
  void lockIsFreeWhileARefusalWaits_data();
  void lockIsFreeWhileARefusalWaits();
};

// Worked example: department 3 and the name 商事 are bound as 3 and "%商事%". That pattern is 4
// characters long, hence CAST(? AS VARCHAR(4)). The dates 2024-04-01 and 2024-05-01 are bound as
// the months "202404" and "202405", and the boxes {4,3} are spliced in as IN(4,3).
void tst_DealList::statement_data() {
  QTest::addColumn<int>("referMode");
  QTest::addColumn<DealListFilter>("filter");
  QTest::addColumn<QString>("conditions");
  QTest::addColumn<QVariantList>("params");
  QTest::newRow("worked example") << 1
                                  << filterOf(3, 0, "商事", QDate(2024, 4, 1), QDate(2024, 5, 1), {4, 3})
                                  << kLive + " AND TN.BMNO =? AND CS.CSNAME LIKE CAST(? AS VARCHAR(4)) ESCAPE '\\'"
                                             " AND AK.JCYM >=? AND AK.JCYM <=?"
                                             " AND COALESCE(AK.KAKUDO,0) IN(4,3)"
                                  << QVariantList{3, "%商事%", "202404", "202405"};
  // A nonzero staff number gives only the AK.TNNO condition, and the department 3 of the same
  // filter is dropped.
  QTest::newRow("staff wins over the department") << 1 << filterOf(3, kGoro) << kLive + " AND AK.TNNO =?" + kAll
                                                  << QVariantList{kGoro};
  QTest::newRow("no months, no condition") << 1 << filterOf(0, 0) << kLive + kAll << QVariantList{};
  // The quote is bound inside the parameter, not spliced into the text; "% O'R%" is 6 characters
  // long, so the cast is VARCHAR(6).
  QTest::newRow("a quote bound as typed") << 1 << filterOf(0, 0, " O'R")
                                          << kLive + " AND CS.CSNAME LIKE CAST(? AS VARCHAR(6)) ESCAPE '\\'" + kAll
                                          << QVariantList{"% O'R%"};
  QTest::newRow("no box") << 1 << filterOf(0, 0, {}, {}, {}, {})
                          << kLive + " AND COALESCE(AK.KAKUDO,0) NOT IN(5,4,3,2,1,255,0)" << QVariantList{};
  // With deleted deals included, kLive drops out and the statement carries no condition at all.
  QTest::newRow("deleted included") << 1 << filterOf(0, 0, {}, {}, {}, {5, 4, 3, 2, 1, 255, 0}, true) << kAll
                                    << QVariantList{};
  // In REFER^MODE 0 the filter's department 2 and staff kGoro are ignored, and the login's staff
  // kTaro is bound instead.
  QTest::newRow("mode 0: the login's staff") << 0 << filterOf(2, kGoro) << kLive + " AND AK.TNNO =?" + kAll
                                             << QVariantList{kTaro};
}

void tst_DealList::statement() {
  QFETCH(int, referMode);
  QFETCH(DealListFilter, filter);
  QFETCH(QString, conditions);
  QFETCH(QVariantList, params);
  // Here the statement is only built, never run, so the mode and the login are set straight on the
  // context that mdlGetSQL_AK reads.
  TestProgram p(false);
  p.ctx->referMode = referMode;
  p.ctx->login.bmno = 1;
  p.ctx->login.tnno = kTaro;
  const ListQuery q = mdlGetSQL_AK(*p.ctx, filter);
  // ORDER BY AK.AKNO always follows the conditions, so the expected text is head, conditions, then
  // order.
  QCOMPARE(q.sql, kSelect + conditions + " ORDER BY AK.AKNO");
  QCOMPARE(q.params, params);
}

// The statement on the fixture: the months, the department of the staff member, the amounts
// of the applied estimate read exactly.
void tst_DealList::rows() {
  TestProgram p;
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  p.ctx->referMode = 1;
  // Deal 1 gets two estimate rows and M_AK.AKESSEQ points at sequence 2, so the join must pick
  // 123456789012.5 rather than sequence 1's amount of 1.
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (1, 2, 123456789012.5, 1234567)");
  db.execute("INSERT INTO T_AKES (AKNO, AKESSEQ, URIAGE, ARARI) VALUES (1, 1, 1, 1)");
  db.execute("UPDATE M_AK SET AKESSEQ = 2 WHERE AKNO = 1");
  const auto list = [&](const DealListFilter& f) {
    const ListQuery q = mdlGetSQL_AK(*p.ctx, f);
    QSqlQuery r = p.ctx->db().exec(q.sql, q.params);
    QList<int> out;
    while (r.next()) out << r.value(ak_list::AKNO).toInt();
    return out;
  };
  QCOMPARE(list(filterOf(0, 0)), (QList<int>{1, 3, 4, 5, 6, 7, 8}));
  // Only a from-date is given, so the only month condition is AK.JCYM >= '202612'.
  QCOMPARE(list(filterOf(0, 0, {}, QDate(2026, 12, 31))), (QList<int>{1, 5, 6, 7, 8}));
  // Both ends in November 2026 leave deal 4 alone.
  QCOMPARE(list(filterOf(0, 0, {}, QDate(2026, 11, 1), QDate(2026, 11, 30))), (QList<int>{4}));
  QCOMPARE(list(filterOf(2, 0)), (QList<int>{6}));
  // Box 0 also matches deals with no likelihood, because the statement compares
  // COALESCE(AK.KAKUDO,0).
  QCOMPARE(list(filterOf(0, 0, {}, {}, {}, {255, 0})), (QList<int>{4, 5, 8}));
  // A likelihood no box offers (an older version's or another tool's) is listed with every box
  // ticked, in any order, and only then.
  db.execute("UPDATE M_AK SET KAKUDO = 7 WHERE AKNO = 3");
  // The seven boxes in another order still count as all ticked, so deal 3's likelihood of 7 is
  // listed.
  QCOMPARE(list(filterOf(0, 0, {}, {}, {}, {0, 255, 1, 2, 3, 4, 5})), (QList<int>{1, 3, 4, 5, 6, 7, 8}));
  // With one box left out an IN list is applied, and 7 is in no list.
  QVERIFY(!list(filterOf(0, 0, {}, {}, {}, {5, 4, 3, 2, 1, 255})).contains(3));
  const DealListRow r = PNX_DealListRow(*p.ctx, 1);
  QCOMPARE(r.akname, "システム更新");
  QCOMPARE(r.tnno, kTaro);
  QCOMPARE(r.tnname, "営業 太郎");
  QCOMPARE(r.csname, "株式会社エービーシー");
  // startsWith is used because the text cast may carry trailing decimal digits after the stored
  // value.
  QVERIFY2(r.uriage.startsWith("123456789012.5"), qPrintable(r.uriage));
  QVERIFY2(r.arari.startsWith("1234567"), qPrintable(r.arari));
  QCOMPARE(r.kakudo, 4);
  QVERIFY(r.kakudoOld.isNull());
  // A deal number that is not in the table reads back as a row with akno 0.
  QCOMPARE(PNX_DealListRow(*p.ctx, 99).akno, 0);
}

// One in-grid write: what lands in M_AK, embedded and on a server.
void tst_DealList::writes_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<DealListField>("field");
  QTest::addColumn<QVariant>("value");
  QTest::addColumn<QString>("column");
  QTest::addColumn<QVariant>("stored");
  QTest::addColumn<QVariant>("old");     // KAKUDO_OLD after the write
  QTest::addColumn<QVariant>("oldYmd");  // KAKUDO_OLDYMD after the write
  // Embedded mode always runs; server mode is added only when a server can be reached, and its row
  // names end in " (server)".
  QList<TestProgram::Mode> modes{TestProgram::Mode::Embedded};
  if (TestProgram::serverAvailable()) modes << TestProgram::Mode::Server;
  const QVariant none = nullString();
  const QVariant oldNone = QVariant(QMetaType::fromType<int>());
  for (TestProgram::Mode m : modes) {
    const QByteArray tag = m == TestProgram::Mode::Server ? " (server)" : "";
    const auto row = [&](const char* name) -> QTestData& { return QTest::newRow(QByteArray(name) + tag) << m; };
    // Trailing spaces are trimmed, while the quote is stored exactly as typed.
    row("a quote") << DealListField::Name << QVariant("O'Brien's 案件  ") << "AKNAME" << QVariant("O'Brien's 案件")
                   << oldNone << none;
    // A name of blanks only is stored as NULL.
    row("emptied name") << DealListField::Name << QVariant("   ") << "AKNAME" << none << oldNone << none;
    // A 120-character name is cut to 100 characters.
    row("overlong name") << DealListField::Name << QVariant(QString(120, u'案')) << "AKNAME"
                         << QVariant(QString(100, u'案')) << oldNone << none;
    row("指定なし") << DealListField::Staff << QVariant(0) << "TNNO" << QVariant(0) << oldNone << none;
    row("another staff") << DealListField::Staff << QVariant(kHanako) << "TNNO" << QVariant(kHanako) << oldNone << none;
    row("order month") << DealListField::OrderMonth << QVariant("202403") << "JCYM" << QVariant("202403") << oldNone
                       << none;
    row("cleared month") << DealListField::OrderMonth << QVariant("") << "JCYM" << none << oldNone << none;
    // 202413 is no valid month, so URYM is stored as NULL.
    row("no month") << DealListField::SalesMonth << QVariant("202413") << "URYM" << none << oldNone << none;
    // Raising deal 3 from 2 to 4 keeps 2 as KAKUDO_OLD and stores the day 20261214 as
    // KAKUDO_OLDYMD. Writing the same value (next row) leaves both of them NULL.
    row("C to A") << DealListField::Likelihood << QVariant(4) << "KAKUDO" << QVariant(4) << QVariant(2)
                  << QVariant("20261214");
    row("the same likelihood") << DealListField::Likelihood << QVariant(2) << "KAKUDO" << QVariant(2) << oldNone
                               << none;
    row("last visit") << DealListField::LastVisit << QVariant("20261130") << "LVYMD" << QVariant("20261130") << oldNone
                      << none;
    // 2024-02-30 is not a date, so LVYMD is stored as NULL.
    row("invalid last visit") << DealListField::LastVisit << QVariant("20240230") << "LVYMD" << none << oldNone << none;
  }
}

void tst_DealList::writes() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(DealListField, field);
  QFETCH(QVariant, value);
  QFETCH(QString, column);
  QFETCH(QVariant, stored);
  QFETCH(QVariant, old);
  QFETCH(QVariant, oldYmd);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  // Deal 3: likelihood C (2), no previous one.
  QVERIFY(PNX_AKListUpdate(*p.ctx, 3, field, value));
  QSqlQuery q = db.exec("SELECT " + column + ", KAKUDO_OLD, KAKUDO_OLDYMD FROM M_AK WHERE AKNO = 3");
  QVERIFY(q.next());
  // Nullness is compared first, because a null value's toString would be empty and hide the
  // difference between NULL and an empty text.
  QCOMPARE(q.value(0).isNull(), stored.isNull());
  if (!stored.isNull()) QCOMPARE(q.value(0).toString(), stored.toString());
  QCOMPARE(q.value(1).isNull(), old.isNull());
  if (!old.isNull()) QCOMPARE(q.value(1).toInt(), old.toInt());
  QCOMPARE(q.value(2).isNull(), oldYmd.isNull());
  if (!oldYmd.isNull()) QCOMPARE(q.value(2).toString(), oldYmd.toString());
  // The lock is gone again.
  QCOMPARE(lockRows(db), QStringList{});
  QVERIFY(p.presenter.unexpected.isEmpty());
}

void tst_DealList::refusedWhileAnotherHoldsTheLock() {
  QFETCH(TestProgram::Mode, mode);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  // The other connection inserts a lock row for kHanako on the deal screen, so the write finds the
  // lock held by someone else.
  p.otherConnection()->execute("INSERT INTO T_HAITA (EXTNNO, DISPNO, WRTNNO) VALUES (?, ?, 0)", {kHanako, DispNo::Deal});
  p.presenter.expect("他のユーザが当画面を編集中です。");
  QVERIFY(!PNX_AKListUpdate(*p.ctx, 3, DealListField::Name, QString("新しい名前")));
  // The name the fixture gave deal 3 is still there: nothing was written.
  QCOMPARE(db.scalar("SELECT AKNAME FROM M_AK WHERE AKNO = 3").toString(), "他担当案件");
  QCOMPARE(p.presenter.pending(), 0);
  // A deal that is gone writes nothing and says so.
  db.execute("DELETE FROM T_HAITA");
  p.presenter.expect("この案件は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。");
  QVERIFY(!PNX_AKListUpdate(*p.ctx, 99, DealListField::Name, QString("x")));
  QVERIFY(p.presenter.unexpected.isEmpty());
}

// Another workstation removes the deal-list lock between its taking and the write: the
// lock's warning, nothing written, no lock left.
void tst_DealList::refusedWhenTheLockIsTakenAway_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<DealListField>("field");
  QTest::addColumn<QVariant>("value");
  // modes() yields pairs of a name and a mode; each mode gets one row for each of three fields.
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": name").constData()) << mode << DealListField::Name << QVariant("新しい名前");
    QTest::newRow((name + ": likelihood").constData()) << mode << DealListField::Likelihood << QVariant(4);
    QTest::newRow((name + ": last visit").constData()) << mode << DealListField::LastVisit << QVariant("20261130");
  }
}

void tst_DealList::refusedWhenTheLockIsTakenAway() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(DealListField, field);
  QFETCH(QVariant, value);
  TestProgram p(true, mode);
  addRows(p.connect());
  p.loginAs(kTaro);
  auto other = p.otherConnection();
  // One text holding every column the three writes could touch. COALESCE keeps a NULL from turning
  // the whole concatenation NULL.
  const QString deal3 = "SELECT AKNAME || ':' || COALESCE(KAKUDO, '-') || ':' || COALESCE(KAKUDO_OLD, '-') || ':' || "
                        "COALESCE(LVYMD, '-') FROM M_AK WHERE AKNO = 3";
  const QString before = other->scalar(deal3).toString();
  p.presenter.expect("案件一覧の排他が強制解除されたため、保存できません。");
  {
    // The refused write happens while takenAway is alive; the checks after the closing brace run
    // once it has gone out of scope.
    LockTakenAway takenAway(*other);
    QVERIFY(!PNX_AKListUpdate(*p.ctx, 3, field, value));
  }
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.first().style, 48);
  QCOMPARE(other->scalar(deal3).toString(), before);
  // The lock table is read through the other connection.
  QCOMPARE(lockRows(*other), QStringList{});
  QVERIFY(p.presenter.unexpected.isEmpty());
}

// The list shows deal 3 (他担当案件); another user deletes it in the deal editor, an import
// removes it, or changes another of its facts, before the user's cell is written. A deal
// gone or deleted since is refused with the editors' message and nothing is written; a deal
// the list showed as deleted may still be written while it is there.
void tst_DealList::writeFindsItsDealAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // statement of the other connection
  QTest::addColumn<bool>("shownDeleted");
  QTest::addColumn<bool>("written");
  const QString deleted = "UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 3";
  const QString removed = "DELETE FROM M_AK WHERE AKNO = 3";
  for (const auto& [name, mode] : TestProgram::modes()) {
    // The lambda returns a pointer to the new row so that the data chain can be dereferenced and
    // continued.
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("deleted in the editor") << mode << deleted << false << false;
    *row("removed by an import") << mode << removed << false << false;
    *row("another fact changed") << mode << "UPDATE M_AK SET JCYM = '202501' WHERE AKNO = 3" << false << true;
    *row("shown deleted, still so") << mode << deleted << true << true;
    *row("shown deleted, now removed") << mode << removed << true << false;
  }
}

void tst_DealList::writeFindsItsDealAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(bool, shownDeleted);
  QFETCH(bool, written);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  OtherUser hanako(p, kHanako);
  // For the shown-deleted rows the deal is flagged deleted before the change. The "deleted" change
  // then leaves it as the list showed it, and the write goes through.
  if (shownDeleted) hanako.ctx.db().execute("UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 3");
  hanako.ctx.db().execute(change);
  const QString deal3 = "SELECT AKNAME || ':' || COALESCE(JCYM, '-') || ':' || DEL_FLG FROM M_AK WHERE AKNO = 3";
  const QString before = hanako.ctx.db().scalar(deal3).toString();
  // The refusal names the deal by the name the list read, which is passed in with the call.
  if (!written)
    p.presenter.expect("案件「他担当案件」は、画面を開いた後に他のユーザまたはCSVの取込で削除されました。\r\n"
                       "保存を中止し、一覧を読み込み直します。");
  bool gone = false;
  // The braced pair is what the list read: the deal's name and whether it was shown as deleted.
  // gone reports a refusal because the deal is missing or deleted.
  QCOMPARE(PNX_AKListUpdate(*p.ctx, 3, DealListField::Name, QString("新しい名前"), {"他担当案件", shownDeleted}, &gone),
           written);
  QCOMPARE(gone, !written);
  QCOMPARE(p.presenter.pending(), 0);
  if (written) {
    // Only the edited cell is written: the other user's change stays.
    QCOMPARE(hanako.ctx.db().scalar(deal3).toString(), QString(before).replace("他担当案件", "新しい名前"));
  } else {
    // The refusal is shown with the same style, 48, as the refusal for a lock that was taken away.
    QCOMPARE(p.presenter.shown.last().style, 48);
    QCOMPARE(hanako.ctx.db().scalar(deal3).toString(), before);
  }
  QCOMPARE(lockRows(db), QStringList{});
  QVERIFY(p.presenter.unexpected.isEmpty());
}

void tst_DealList::staffCellFindsItsChoiceAgain_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // statement of the other connection on the staff member chosen
  QTest::addColumn<bool>("written");
  for (const auto& [name, mode] : TestProgram::modes()) {
    auto row = [&](const char* c) { return &QTest::newRow((name + ": " + c).constData()); };
    *row("chosen member deleted") << mode << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2" << false;
    *row("number now names another") << mode << "UPDATE M_TN SET TNNAME = '営業 次郎' WHERE TNNO = 2" << false;
    *row("chosen member as read") << mode << "UPDATE M_TN SET USERID = 'TARO2' WHERE TNNO = 2" << true;
  }
}

// The staff cell of deal 3 is set to 営業 太郎 while another user deletes him, or an import gives
// his number to someone else: refused by name, the deal keeps its staff member.
void tst_DealList::staffCellFindsItsChoiceAgain() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(bool, written);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  OtherUser hanako(p, kHanako);
  hanako.ctx.db().execute(change);
  if (!written)
    p.presenter.expect("選択した担当者「営業 太郎」は、画面を開いた後に他のユーザまたはCSVの取込で削除または変更されました。\r\n"
                       "保存を中止し、担当者を読み込み直します。選び直してから、もう一度入力してください。");
  // What the list read: the deal's name, not shown as deleted, and the staff choice with its
  // number kTaro and the name 営業 太郎.
  DealListRead read{"他担当案件", false, {ChoiceAsRead{&kStaffChoice, {kTaro}, "営業 太郎", false}}};
  QCOMPARE(PNX_AKListUpdate(*p.ctx, 3, DealListField::Staff, kTaro, read), written);
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  // On refusal deal 3 keeps its staff member kHanako.
  QCOMPARE(hanako.ctx.db().scalar("SELECT TNNO FROM M_AK WHERE AKNO = 3").toInt(), written ? kTaro : kHanako);
  // No transaction is left open, whether the cell was written or refused.
  QVERIFY(!db.inTransaction());
}

void tst_DealList::lockIsFreeWhileARefusalWaits_data() {
  QTest::addColumn<TestProgram::Mode>("mode");
  QTest::addColumn<QString>("change");  // another user's, before the cell is written
  QTest::addColumn<QString>("refusal");
  for (const auto& [name, mode] : TestProgram::modes()) {
    QTest::newRow((name + ": deal deleted").constData())
        << mode << "UPDATE M_AK SET DEL_FLG = 1 WHERE AKNO = 3" << "で削除されました。";
    QTest::newRow((name + ": staff member deleted").constData())
        << mode << "UPDATE M_TN SET DEL_FLG = 1 WHERE TNNO = 2" << "選択した担当者「営業 太郎」は";
  }
}

// A refused cell write tells the user with the deal lock already free: another user's deal
// save could go through meanwhile, and a run killed at the message leaves no lock.
void tst_DealList::lockIsFreeWhileARefusalWaits() {
  QFETCH(TestProgram::Mode, mode);
  QFETCH(QString, change);
  QFETCH(QString, refusal);
  TestProgram p(true, mode);
  Db& db = p.connect();
  addRows(db);
  p.loginAs(kTaro);
  OtherUser hanako(p, kHanako);
  hanako.ctx.db().execute(change);
  // lockFree looks at the deal lock from kHanako's connection at the moment the refusal is shown;
  // heldAt lists what it found held.
  LockFreeWhileShown lockFree(p, hanako, 0, DispNo::Deal);
  lockFree.expect(refusal);
  DealListRead read{"他担当案件", false, {ChoiceAsRead{&kStaffChoice, {kTaro}, "営業 太郎", false}}};
  QVERIFY(!PNX_AKListUpdate(*p.ctx, 3, DealListField::Staff, kTaro, read));
  QCOMPARE(p.presenter.pending(), 0);
  QVERIFY(p.presenter.unexpected.isEmpty());
  QCOMPARE(lockFree.heldAt, QStringList());
  QCOMPARE(lockRows(db), QStringList{});
}

// The cases need no widgets, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(tst_DealList)
#include "tst_DealList.moc"
