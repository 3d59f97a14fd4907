#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QVBoxLayout>

#include "ShellStandIns.h"
#include "TestProgram.h"
#include "core/Colors.h"
#include "db/DefaultRows.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/FormRegistry.h"
#include "shell/GridServices.h"
#include "shell/frmColor.h"
#include "shell/frmMain.h"
#include "shell/frmMainMenu.h"

// A list screen as the grid screens are built: its layout from ssf/, odd and even rows and
// locked cells in the colour-table colours, set again by RefreshData.
class GridListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit GridListScreen(RunContext& ctx) : m_ctx(ctx) {
    setObjectName(QStringLiteral("frmCSList"));
    setAutoFillBackground(true);
    spdList = new SpreadGrid(this);
    spdList->setObjectName(QStringLiteral("spdList"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(spdList);
    PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmCSList"));
    PNX_GridSetColors(m_ctx, *spdList);
    const QStringList names = {QStringLiteral("株式会社サンプル商事"), QStringLiteral("有限会社テスト工業"),
                               QStringLiteral("見本建設株式会社"), QStringLiteral("例示物産株式会社"),
                               QStringLiteral("架空電機株式会社"), QStringLiteral("試験食品株式会社")};
    spdList->setRedraw(false);
    for (int i = 0; i < names.size(); ++i) {
      const int r = spdList->addRow();
      spdList->setRowTexts(r, {QString::number(i + 1), names.at(i), QStringLiteral("03-1234-56%1").arg(i, 2, 10, QLatin1Char('0')),
                               QStringLiteral("管理者"), QStringLiteral("ABCD").mid(i % 4, 1)});
    }
    spdList->setRedraw(true);
  }
  Q_INVOKABLE void RefreshData() {
    ++refreshCount;
    PNX_GridSetColors(m_ctx, *spdList);
  }
  SpreadGrid* spdList;
  int refreshCount = 0;

 private:
  RunContext& m_ctx;
};

// The colour settings: what the dialog shows, what 更新 and 初期設定に戻す write, and that the
// open screen redraws in the new colours.
class tst_frmColor : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void showsTheDefaultsWithTheUsersColours();
  void doubleClickOnAColourChoosesIt();
  void updateWritesOneRowPerItem();
  void updateWithoutChangeRewritesTheSameValues();
  void eachColumnKeptUnlessChanged_data();
  void eachColumnKeptUnlessChanged();
  void failedUpdateRollsBack();
  void resetCopiesTheDefaultsAndStaysOpen();
  void resetAnsweredNoChangesNothing();
  void storedRowsTheScreenCannotUse_data();
  void storedRowsAreNamedAndDrawnInTheDefault_data() { storedRowsTheScreenCannotUse_data(); }
  void storedRowsAreNamedAndDrawnInTheDefault();
  void updateWithoutChangeKeepsTheStoredRows_data() { storedRowsTheScreenCannotUse_data(); }
  void updateWithoutChangeKeepsTheStoredRows();
  void updateOfOneColourKeepsTheOthers_data() { storedRowsTheScreenCannotUse_data(); }
  void updateOfOneColourKeepsTheOthers();
  void resetReplacesTheStoredRows_data() { storedRowsTheScreenCannotUse_data(); }
  void resetReplacesTheStoredRows();
  void colourChangeRedrawsTheOpenGridScreen();

 private:
  void copyLayout(const QString& screen);
  void writeListLayout();
  QMap<QString, QString> userColors(int tnno);
  int rowOfKey(frmColor& d, const QString& key);
  void storeRows();
  void expectNamed();
  std::unique_ptr<TestProgram> p;
};

void tst_frmColor::init() {
  p = std::make_unique<TestProgram>();
  Db& db = p->connect();
  db.execute(QStringLiteral("INSERT INTO M_TN (TNNO, TNNAME, BMNO, USERID, PASSWD, ADMIN_FLG, DEL_FLG) "
                            "VALUES (2, '山田 太郎', 1, 'YAMADA', NULL, 0, 0)"));
  p->loginAs(2);
  PNX_LoadColors(*p->ctx);
  copyLayout(QStringLiteral("frmColor"));
}

void tst_frmColor::cleanup() {
  closeShellWindows();
  p.reset();
}

void tst_frmColor::copyLayout(const QString& screen) {
  QDir().mkpath(p->path(QStringLiteral("ssf")));
  const QString shipped =
      QDir(qEnvironmentVariable("PNX_PROGRAM_DIR")).filePath(QStringLiteral("ssf/") + screen + QStringLiteral(".json"));
  // The test folder may already hold the shipped file; what matters is that it is there.
  QFile::copy(shipped, PNX_GridLayoutFile(*p->ctx, screen));
  QVERIFY2(QFile::exists(PNX_GridLayoutFile(*p->ctx, screen)), qPrintable(shipped));
}

void tst_frmColor::writeListLayout() {
  GridLayout l;
  const QList<QPair<QString, double>> cols = {{QStringLiteral("№"), 5},
                                              {QStringLiteral("顧客名"), 30},
                                              {QStringLiteral("電話番号"), 14},
                                              {QStringLiteral("担当者名"), 12},
                                              {QStringLiteral("ランク"), 6}};
  for (const auto& c : cols) {
    ColumnLayout col;
    col.header = c.first;
    col.width = c.second;
    col.locked = c.first == QStringLiteral("№") || c.first == QStringLiteral("ランク");
    l.columns << col;
  }
  l.columns[0].alignment = Qt::AlignRight | Qt::AlignVCenter;
  l.columns[4].alignment = Qt::AlignHCenter | Qt::AlignVCenter;
  l.rowSelect = false;
  QDir().mkpath(p->path(QStringLiteral("ssf")));
  l.save(PNX_GridLayoutFile(*p->ctx, QStringLiteral("frmCSList")));
}

QMap<QString, QString> tst_frmColor::userColors(int tnno) {
  QMap<QString, QString> m;
  QSqlQuery q = p->ctx->db().exec(
      QStringLiteral("SELECT KEY_VAL, STR_VAL, NOTES FROM M_OPTION WHERE TNNO = ? AND KEY_VAL STARTING WITH 'COLOR'"),
      {tnno});
  while (q.next()) m.insert(q.value(0).toString(), q.value(1).toString() + QLatin1Char('|') + q.value(2).toString());
  return m;
}

int tst_frmColor::rowOfKey(frmColor& d, const QString& key) {
  for (int r = 1; r <= d.spdList->maxRows(); ++r)
    if (d.spdList->text(3, r) == key) return r;
  return 0;
}

void tst_frmColor::showsTheDefaultsWithTheUsersColours() {
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID02', '1^2^3', '偶数行')"));
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^AAA', '9^9^9', '自分だけ')"));
  // Another user's row and a default row named with "'" and "^".
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (1, 'COLOR^GRID01', '0^0^0', '他人')"));
  db.execute(QStringLiteral("UPDATE M_OPTION SET NOTES = ? WHERE TNNO = 0 AND KEY_VAL = 'COLOR^LOCK'"),
             {QStringLiteral("一覧 'ロック' ^セル")});
  frmColor d(*p->ctx);
  QCOMPARE(d.windowTitle(), QStringLiteral("色設定"));
  QCOMPARE(d.spdList->maxRows(), 33);
  // Default keys in key order, the user's own key after them.
  QStringList keys;
  for (int r = 1; r <= 33; ++r) keys << d.spdList->text(3, r);
  QStringList sorted = keys.mid(0, 32);
  std::sort(sorted.begin(), sorted.end());
  QCOMPARE(keys.mid(0, 32), sorted);
  QCOMPARE(keys.last(), QStringLiteral("COLOR^AAA"));
  const int grid02 = rowOfKey(d, QStringLiteral("COLOR^GRID02"));
  QCOMPARE(d.spdList->backColor(2, grid02), QColor(1, 2, 3));
  QCOMPARE(d.spdList->text(1, grid02), QStringLiteral("偶数行"));
  const int grid01 = rowOfKey(d, QStringLiteral("COLOR^GRID01"));
  QCOMPARE(d.spdList->backColor(2, grid01), QColor(255, 255, 255));
  QCOMPARE(d.spdList->text(1, grid01), QStringLiteral("一覧 奇数行"));
  QCOMPARE(d.spdList->text(1, rowOfKey(d, QStringLiteral("COLOR^LOCK"))), QStringLiteral("一覧 'ロック' ^セル"));
  QCOMPARE(d.spdList->text(1, 33), QStringLiteral("自分だけ"));
  QVERIFY(d.spdList->isColHidden(3));
  QVERIFY(p->logLines().last().endsWith(QStringLiteral("色編集画面 LOAD")));
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  QVERIFY(d.grab().save(testOutputPath(QStringLiteral("frmColor.png"))));
}

void tst_frmColor::doubleClickOnAColourChoosesIt() {
  frmColor d(*p->ctx);
  d.show();
  QVERIFY(QTest::qWaitForWindowExposed(&d));
  const int row = rowOfKey(d, QStringLiteral("COLOR^DRMOVE"));
  p->dialogs.answerColor(QColor(10, 20, 30));
  emit d.spdList->dblClick(2, row);
  QCOMPARE(d.spdList->backColor(2, row), QColor(10, 20, 30));
  // Cancel keeps the cell's colour.
  p->dialogs.answerColor(QColor());
  emit d.spdList->dblClick(2, row);
  QCOMPARE(d.spdList->backColor(2, row), QColor(10, 20, 30));
  // Elsewhere nothing is asked.
  p->dialogs.answerColor(Qt::red);
  emit d.spdList->dblClick(1, row);
  emit d.spdList->dblClick(2, 0);
  QCOMPARE(p->dialogs.pending(), 1);
  // Nothing reaches the database before 更新.
  QVERIFY(userColors(2).isEmpty());
}

void tst_frmColor::updateWritesOneRowPerItem() {
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'OPTION^X', 'keep', NULL)"));
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^OLD', '1^1^1', 'old')"));
  db.execute(QStringLiteral("UPDATE M_OPTION SET NOTES = ? WHERE TNNO = 0 AND KEY_VAL = 'COLOR^LOCK'"),
             {QStringLiteral("一覧 'ロック' ^セル")});
  const auto defaultsBefore = userColors(0);
  QObject menu;
  menu.setObjectName(QStringLiteral("frmMainMenu"));
  frmColor d(*p->ctx);
  d.setProperty("ParentForm", QVariant::fromValue<QObject*>(&menu));
  QSignalSpy changed(&d, &frmColor::colorsChanged);
  const int row = rowOfKey(d, QStringLiteral("COLOR^GRID01"));
  p->dialogs.answerColor(QColor(255, 128, 0));
  emit d.spdList->dblClick(2, row);
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  d.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.last().title, QStringLiteral("確認"));
  QCOMPARE(d.result(), int(QDialog::Accepted));

  const auto mine = userColors(2);
  QCOMPARE(mine.size(), 33);  // the 32 items and the user's own item
  QCOMPARE(mine.value(QStringLiteral("COLOR^GRID01")), QStringLiteral("255^128^0|一覧 奇数行"));
  QCOMPARE(mine.value(QStringLiteral("COLOR^LOCK")), QStringLiteral("240^240^240|一覧 'ロック' ^セル"));
  QCOMPARE(mine.value(QStringLiteral("COLOR^OLD")), QStringLiteral("1^1^1|old"));
  QCOMPARE(db.scalar(QStringLiteral("SELECT STR_VAL FROM M_OPTION WHERE TNNO = 2 AND KEY_VAL = 'OPTION^X'")).toString(),
           QStringLiteral("keep"));
  QCOMPARE(userColors(0), defaultsBefore);
  // The colour table is the new one, and the menu knows.
  QCOMPARE(p->ctx->colors.color(ColorTable::GRID01), QColor(255, 128, 0));
  QCOMPARE(menu.property("Result").toBool(), true);
  QCOMPARE(changed.count(), 1);
  const QStringList log = untimed(p->logLines());
  QVERIFY(log.contains(QStringLiteral("【更新】担当者No : 2")));
  QCOMPARE(log.last(), QStringLiteral("色編集画面 UNLOAD"));
}

void tst_frmColor::updateWithoutChangeRewritesTheSameValues() {
  // A colour and a name stored in a form this screen writes otherwise stay as stored.
  p->ctx->db().execute(
      QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID01', ' 1 ^ 2 ^ 3 ', 'mine  ')"));
  QObject other;
  other.setObjectName(QStringLiteral("frmCSList"));
  frmColor d(*p->ctx);
  d.setParentForm(&other);
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  d.cmdUpdate->click();
  QMap<QString, QString> defaults = userColors(0);
  defaults.insert(QStringLiteral("COLOR^GRID01"), QStringLiteral(" 1 ^ 2 ^ 3 |mine  "));
  QCOMPARE(userColors(2), defaults);
  // Only a menu gets Result.
  QVERIFY(!other.property("Result").isValid());
  QVERIFY(d.changed());
}

void tst_frmColor::eachColumnKeptUnlessChanged_data() {
  QTest::addColumn<QVariant>("storedName");  // Null or a text
  QTest::addColumn<QColor>("chosen");        // invalid: no colour chosen
  QTest::addColumn<QString>("typed");        // a null text: the name left alone
  QTest::addColumn<QString>("written");      // STR_VAL|NOTES, "<Null>" for Null
  const QVariant null(QMetaType::fromType<QString>());
  QTest::newRow("Null name left") << null << QColor() << QString() << " 1 ^ 2 ^ 3 |<Null>";
  QTest::newRow("empty name left") << QVariant(QString("")) << QColor() << QString() << " 1 ^ 2 ^ 3 |";
  QTest::newRow("name typed") << QVariant(QString("mine  ")) << QColor() << QString("yours  ") << " 1 ^ 2 ^ 3 |yours";
  QTest::newRow("name cleared") << QVariant(QString("mine")) << QColor() << QString("") << " 1 ^ 2 ^ 3 |<Null>";
  QTest::newRow("same colour chosen again") << QVariant(QString("mine  ")) << QColor(1, 2, 3) << QString() << " 1 ^ 2 ^ 3 |mine  ";
  QTest::newRow("colour chosen") << QVariant(QString("mine  ")) << QColor(4, 5, 6) << QString() << "4^5^6|mine  ";
}

// A row is written anew whole: each of its two values keeps its stored form unless the user
// changed it, and a changed name is stored as the save writes names.
void tst_frmColor::eachColumnKeptUnlessChanged() {
  QFETCH(QVariant, storedName);
  QFETCH(QColor, chosen);
  QFETCH(QString, typed);
  QFETCH(QString, written);
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID01', ' 1 ^ 2 ^ 3 ', ?)"),
             {storedName});
  frmColor d(*p->ctx);
  const int row = rowOfKey(d, QStringLiteral("COLOR^GRID01"));
  if (chosen.isValid()) {
    p->dialogs.answerColor(chosen);
    emit d.spdList->dblClick(2, row);
  }
  if (!typed.isNull()) d.spdList->setText(1, row, typed);
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  d.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QSqlQuery q = db.exec(QStringLiteral("SELECT STR_VAL, NOTES FROM M_OPTION WHERE TNNO = 2 AND KEY_VAL = 'COLOR^GRID01'"));
  QVERIFY(q.next());
  QCOMPARE(q.value(0).toString() + u'|' + (q.value(1).isNull() ? QStringLiteral("<Null>") : q.value(1).toString()), written);
}

void tst_frmColor::failedUpdateRollsBack() {
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID01', '1^2^3', 'mine')"));
  frmColor d(*p->ctx);
  // A key longer than the column holds breaks the last insert of the save: a warning, and the
  // run goes on with nothing written.
  d.spdList->setText(3, d.spdList->maxRows(), QStringLiteral("COLOR^") + QString(60, QLatin1Char('X')));
  p->presenter.expect(QStringLiteral("入力された文字が長すぎるため、保存できませんでした（50文字までの欄に66文字）。(cmdUpdate_Click)"));
  d.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(userColors(2).size(), 1);
  QCOMPARE(userColors(2).value(QStringLiteral("COLOR^GRID01")), QStringLiteral("1^2^3|mine"));
  QVERIFY(!d.changed());
}

void tst_frmColor::resetCopiesTheDefaultsAndStaysOpen() {
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID01', '1^2^3', 'mine')"));
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^ZZZ', '4^5^6', 'only mine')"));
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'OPTION^X', 'keep', NULL)"));
  PNX_LoadColors(*p->ctx);
  QCOMPARE(p->ctx->colors.color(ColorTable::GRID01), QColor(1, 2, 3));
  QObject menu;
  menu.setObjectName(QStringLiteral("frmAnalyzeMenu"));
  frmColor d(*p->ctx);
  d.setParentForm(&menu);
  d.show();
  QCOMPARE(d.spdList->maxRows(), 33);
  p->presenter.expect(QStringLiteral("色設定を初期設定に戻します。\r\nよろしいですか？"), MsgAnswer::Yes);
  p->presenter.expect(QStringLiteral("色設定を初期設定に戻しました。"));
  d.cmdDefault->click();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(p->presenter.shown.at(0).style, 292);
  QCOMPARE(p->presenter.shown.at(0).title, QStringLiteral("質問"));
  QCOMPARE(userColors(2), userColors(0));
  QCOMPARE(db.scalar(QStringLiteral("SELECT STR_VAL FROM M_OPTION WHERE TNNO = 2 AND KEY_VAL = 'OPTION^X'")).toString(),
           QStringLiteral("keep"));
  QCOMPARE(p->ctx->colors.color(ColorTable::GRID01), QColor(255, 255, 255));
  // The dialog stays open on the defaults; cancelling keeps the reset and the menu's Result.
  QVERIFY(d.isVisible());
  QCOMPARE(d.spdList->maxRows(), 32);
  QCOMPARE(d.spdList->backColor(2, rowOfKey(d, QStringLiteral("COLOR^GRID01"))), QColor(255, 255, 255));
  d.cmdCancel->click();
  QCOMPARE(d.result(), int(QDialog::Rejected));
  QCOMPARE(menu.property("Result").toBool(), true);
  const QStringList log = untimed(p->logLines());
  const int deleted = int(log.indexOf(QStringLiteral("【削除】担当者No : 2")));
  QVERIFY(deleted >= 0);
  QCOMPARE(log.at(deleted + 1), QStringLiteral("【追加】担当者No : 2"));
}

void tst_frmColor::resetAnsweredNoChangesNothing() {
  Db& db = p->ctx->db();
  db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (2, 'COLOR^GRID01', '1^2^3', 'mine')"));
  frmColor d(*p->ctx);
  p->presenter.expect(QStringLiteral("色設定を初期設定に戻します。"), MsgAnswer::No);
  d.cmdDefault->click();
  QCOMPARE(userColors(2).size(), 1);
  QVERIFY(!d.changed());
}

// Rows another tool stored, each "TNNO|KEY_VAL|STR_VAL" ("<Null>" for Null): a colour the
// program cannot use, a key the database holds as the program's own but the screen once did
// not (a trailing blank), and keys the database holds apart from the items (letter case).
void tst_frmColor::storedRowsTheScreenCannotUse_data() {
  QTest::addColumn<QStringList>("stored");
  QTest::addColumn<int>("item");        // the item drawn
  QTest::addColumn<QColor>("drawn");    // its colour in the table and its row in the dialog
  QTest::addColumn<QString>("named");   // the part of the opening warning naming it; empty: none
  QTest::addColumn<int>("rows");        // rows of the dialog
  QTest::addColumn<QStringList>("kept");  // the user's rows after 更新 with nothing changed, "KEY|STR_VAL"
  const QColor lock(240, 240, 240), lvnew(0, 0, 255);
  const QString lockName = QStringLiteral("「一覧 入力不可セル（COLOR^LOCK）」：");
  const auto bad = [&](const char* row, const char* value, const QColor& shown, const QString& named) {
    QTest::newRow(row) << QStringList{QStringLiteral("2|COLOR^LOCK|") + value} << int(ColorTable::LOCK) << shown
                       << named << 32 << QStringList{QStringLiteral("COLOR^LOCK|") + value};
  };
  QTest::newRow("out of range, default row usable")
      << QStringList{"0|COLOR^LOCK|10^20^30", "2|COLOR^LOCK|300^0^0"} << int(ColorTable::LOCK) << QColor(10, 20, 30)
      << lockName + "300^0^0\r\n　→ 10^20^30" << 32 << QStringList{"COLOR^LOCK|300^0^0"};
  QTest::newRow("out of range in the default row")
      << QStringList{"0|COLOR^LOCK|300^0^0"} << int(ColorTable::LOCK) << lock << lockName + "300^0^0\r\n　→ 240^240^240"
      << 32 << QStringList{"COLOR^LOCK|300^0^0"};
  QTest::newRow("out of range in both rows")
      << QStringList{"0|COLOR^LOCK|0^0^256", "2|COLOR^LOCK|300^0^0"} << int(ColorTable::LOCK) << lock
      << lockName + "300^0^0\r\n　→ 240^240^240" << 32 << QStringList{"COLOR^LOCK|300^0^0"};
  bad("two parts", "1^2", lock, lockName + "1^2\r\n");
  bad("letters", "a^b^c", lock, lockName + "a^b^c\r\n");
  bad("below 0", "-1^0^0", lock, lockName + "-1^0^0\r\n");
  bad("empty", "", lock, lockName + "（空）\r\n");
  bad("no number between", "1^^3", lock, lockName + "1^^3\r\n");
  QTest::newRow("Null") << QStringList{"2|COLOR^LOCK|<Null>"} << int(ColorTable::LOCK) << lock
                        << lockName + "（空）\r\n" << 32 << QStringList{"COLOR^LOCK|<Null>"};
  // Blanks around the numbers still give the colour: used, kept as stored.
  bad("blanks around", " 1 ^ 2 ^ 3 ", QColor(1, 2, 3), QString());
  bad("a fourth part", "1^2^3^9", QColor(1, 2, 3), QString());
  QTest::newRow("key with a trailing blank")
      << QStringList{"2|COLOR^LVNEW |1^2^3"} << int(ColorTable::LVNEW) << QColor(1, 2, 3) << QString() << 32
      << QStringList{"COLOR^LVNEW|1^2^3"};
  QTest::newRow("key with a trailing blank, out of range")
      << QStringList{"2|COLOR^LVNEW |1^2^300"} << int(ColorTable::LVNEW) << lvnew
      << "「カレンダー 新規追加（COLOR^LVNEW）」：1^2^300\r\n　→ 0^0^255" << 32 << QStringList{"COLOR^LVNEW|1^2^300"};
  QTest::newRow("default key with a trailing blank")
      << QStringList{"0|COLOR^LVNEW|<delete>", "0|COLOR^LVNEW  |4^5^6", "2|COLOR^LVNEW|1^2^3"} << int(ColorTable::LVNEW)
      << QColor(1, 2, 3) << QString() << 32 << QStringList{"COLOR^LVNEW|1^2^3"};
  // Letter case counts for the database: another key, listed and kept as its own row.
  QTest::newRow("key in other case")
      << QStringList{"2|COLOR^lvnew|1^2^3"} << int(ColorTable::LVNEW) << lvnew << QString() << 33
      << QStringList{"COLOR^lvnew|1^2^3", "COLOR^LVNEW|0^0^255"};
  QTest::newRow("both cases")
      << QStringList{"2|COLOR^LVNEW|4^5^6", "2|COLOR^lvnew|1^2^3"} << int(ColorTable::LVNEW) << QColor(4, 5, 6) << QString()
      << 33 << QStringList{"COLOR^lvnew|1^2^3", "COLOR^LVNEW|4^5^6"};
  QTest::newRow("prefix in other case")
      << QStringList{"2|color^lvnew|1^2^3"} << int(ColorTable::LVNEW) << lvnew << QString() << 32
      << QStringList{"COLOR^LVNEW|0^0^255"};
}

void tst_frmColor::storeRows() {
  QFETCH(QStringList, stored);
  Db& db = p->ctx->db();
  for (const QString& row : stored) {
    const QStringList f = row.split(u'|');
    if (f[2] == QLatin1String("<delete>")) {
      db.execute(QStringLiteral("DELETE FROM M_OPTION WHERE TNNO = ? AND KEY_VAL = ?"), {f[0].toInt(), f[1]});
      continue;
    }
    const QVariant value = f[2] == QLatin1String("<Null>") ? QVariant(QMetaType::fromType<QString>()) : QVariant(f[2]);
    // Named as the item's default row names it.
    const int item = PNX_ColorItemOfKey(f[1]);
    const QVariant name = item >= 0 ? QVariant(QString::fromUtf8(DefaultRows::kColors[item].displayName))
                                    : QVariant(QMetaType::fromType<QString>());
    db.execute(QStringLiteral("UPDATE OR INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (?, ?, ?, ?)"
                              " MATCHING (TNNO, KEY_VAL)"),
               {f[0].toInt(), f[1], value, name});
  }
  // The colour table as a login of a fresh run loads it.
  p->ctx->colors = ColorTable{};
  PNX_LoadColors(*p->ctx);
}

void tst_frmColor::expectNamed() {
  QFETCH(QString, named);
  if (!named.isEmpty()) p->presenter.expect(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。"));
}

// Opening names what it cannot show, once, and the run goes on; the dialog and every screen
// show the default the colour is drawn in.
void tst_frmColor::storedRowsAreNamedAndDrawnInTheDefault() {
  QFETCH(int, item);
  QFETCH(QColor, drawn);
  QFETCH(QString, named);
  QFETCH(int, rows);
  storeRows();
  QCOMPARE(p->ctx->colors.color(ColorTable::Item(item)), drawn);
  expectNamed();
  frmColor d(*p->ctx);
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(!p->run.ended());
  if (!named.isEmpty()) {
    QCOMPARE(p->presenter.shown.size(), 1);
    QVERIFY2(p->presenter.shown.at(0).text.contains(named), qPrintable(p->presenter.shown.at(0).text));
    QCOMPARE(p->presenter.shown.at(0).title, QStringLiteral("警告"));
  }
  QCOMPARE(d.spdList->maxRows(), rows);
  const QString key = QStringLiteral("COLOR^") + PNX_ColorName(ColorTable::Item(item));
  QCOMPARE(d.spdList->backColor(2, rowOfKey(d, key)), drawn);
  if (QByteArray(QTest::currentDataTag()) == "out of range, default row usable") {
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.grab().save(testOutputPath(QStringLiteral("frmColor_unusable.png"))));
  }
}

// 更新 with nothing changed writes each key once and keeps every stored value as it was.
void tst_frmColor::updateWithoutChangeKeepsTheStoredRows() {
  QFETCH(int, item);
  QFETCH(QColor, drawn);
  QFETCH(int, rows);
  QFETCH(QStringList, kept);
  storeRows();
  expectNamed();
  frmColor d(*p->ctx);
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  d.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(!p->run.ended());
  QCOMPARE(d.result(), int(QDialog::Accepted));
  const QMap<QString, QString> mine = userColors(2);
  QCOMPARE(mine.size(), rows);
  for (const QString& k : kept) {
    const QString key = k.section(u'|', 0, 0);
    QVERIFY2(mine.contains(key), qPrintable(key));
    QCOMPARE(mine.value(key).section(u'|', 0, 0), k.section(u'|', 1) == QLatin1String("<Null>") ? QString() : k.section(u'|', 1));
  }
  QCOMPARE(p->ctx->colors.color(ColorTable::Item(item)), drawn);
}

// A colour chosen in another row is stored; the stored rows the user left stay as they were.
void tst_frmColor::updateOfOneColourKeepsTheOthers() {
  QFETCH(int, item);
  QFETCH(QColor, drawn);
  QFETCH(QStringList, kept);
  storeRows();
  expectNamed();
  frmColor d(*p->ctx);
  p->dialogs.answerColor(QColor(7, 8, 9));
  emit d.spdList->dblClick(2, rowOfKey(d, QStringLiteral("COLOR^GRID01")));
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  d.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(!p->run.ended());
  const QMap<QString, QString> mine = userColors(2);
  QCOMPARE(mine.value(QStringLiteral("COLOR^GRID01")).section(u'|', 0, 0), QStringLiteral("7^8^9"));
  for (const QString& k : kept)
    QCOMPARE(mine.value(k.section(u'|', 0, 0)).section(u'|', 0, 0),
             k.section(u'|', 1) == QLatin1String("<Null>") ? QString() : k.section(u'|', 1));
  QCOMPARE(p->ctx->colors.color(ColorTable::GRID01), QColor(7, 8, 9));
  QCOMPARE(p->ctx->colors.color(ColorTable::Item(item)), drawn);

  // The unusable colour itself, once chosen, is stored as chosen and drawn so.
  const QString key = QStringLiteral("COLOR^") + PNX_ColorName(ColorTable::Item(item));
  p->presenter.shown.clear();
  expectNamed();
  frmColor again(*p->ctx);
  p->dialogs.answerColor(QColor(11, 12, 13));
  emit again.spdList->dblClick(2, rowOfKey(again, key));
  p->presenter.expect(QStringLiteral("色設定を更新しました。"));
  again.cmdUpdate->click();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(userColors(2).value(key).section(u'|', 0, 0), QStringLiteral("11^12^13"));
  QCOMPARE(p->ctx->colors.color(ColorTable::Item(item)), QColor(11, 12, 13));
}

// 初期設定に戻す replaces the user's COLOR rows by the defaults, whatever they held, and never
// ends the run; the defaults the program cannot use are named again as the grid is read anew.
void tst_frmColor::resetReplacesTheStoredRows() {
  QFETCH(QStringList, stored);
  QFETCH(int, item);
  storeRows();
  expectNamed();
  frmColor d(*p->ctx);
  QCOMPARE(p->presenter.pending(), 0);
  // The copies of a default row the program cannot use are named as the grid is read anew.
  bool defaultUnusable = false;
  for (const QString& row : stored) {
    const QStringList f = row.split(u'|');
    int value = 0;
    defaultUnusable = defaultUnusable || (f[0] == QLatin1String("0") && f[2] != QLatin1String("<delete>") &&
                                          !PNX_ParseColorText(f[2], value));
  }
  p->presenter.expect(QStringLiteral("色設定を初期設定に戻します。"), MsgAnswer::Yes);
  if (defaultUnusable)
    p->presenter.expect(QStringLiteral("保存されている次の値は、この画面にそのまま表示できません。"));
  p->presenter.expect(QStringLiteral("色設定を初期設定に戻しました。"));
  d.cmdDefault->click();
  QCOMPARE(p->presenter.pending(), 0);
  QVERIFY(!p->run.ended());
  QCOMPARE(userColors(2), userColors(0));
  QCOMPARE(d.spdList->maxRows(), userColors(0).size());
  // A key of another case of the prefix is no COLOR row for the database: left alone.
  if (stored.first().startsWith(QLatin1String("2|color")))
    QCOMPARE(p->ctx->db().scalar(QStringLiteral("SELECT STR_VAL FROM M_OPTION WHERE TNNO = 2 AND KEY_VAL = 'color^lvnew'")).toString(),
             QStringLiteral("1^2^3"));
  // Drawn in the default row's colour, else in the built-in one.
  int value = PNX_BuiltInColor(ColorTable::Item(item));
  PNX_ParseColorText(p->ctx->db()
                         .scalar(QStringLiteral("SELECT STR_VAL FROM M_OPTION WHERE TNNO = 0 AND KEY_VAL = ?"),
                                 {QStringLiteral("COLOR^") + PNX_ColorName(ColorTable::Item(item))})
                         .toString(),
                     value);
  QCOMPARE(p->ctx->colors.value(ColorTable::Item(item)), value);
}

void tst_frmColor::colourChangeRedrawsTheOpenGridScreen() {
  writeListLayout();
  PNX_RegisterForm(QStringLiteral("frmCSList"), [](RunContext& ctx) { return new GridListScreen(ctx); });
  frmMain* frame = PNX_OpenMainFrame(*p->ctx);
  QVERIFY(frame);
  auto* menu = qobject_cast<frmMainMenu*>(PNX_FindForm(*p->ctx, QStringLiteral("frmMainMenu")));
  QVERIFY(menu);
  QTest::mouseClick(menu->cmdCustomer, Qt::LeftButton);
  auto* screen = qobject_cast<GridListScreen*>(PNX_FindForm(*p->ctx, QStringLiteral("frmCSList")));
  QVERIFY(screen);
  SpreadGrid* grid = screen->spdList;
  QVERIFY(QTest::qWaitForWindowExposed(grid));

  // The layout file gave the columns and the locked ones; the colour table the colours.
  QCOMPARE(grid->text(2, 0), QStringLiteral("顧客名"));
  QVERIFY(grid->isLocked(1, 3) && !grid->isLocked(2, 3));
  auto pixel = [grid](int col, int row) {
    const QImage img = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col - 1));
    return img.pixelColor((cell.topLeft() + QPoint(2, 2)) * img.devicePixelRatio());
  };
  grid->setActiveCell(3, 6);
  QCOMPARE(pixel(2, 1), QColor(255, 255, 255));  // GRID01
  QCOMPARE(pixel(2, 2), QColor(234, 243, 255));  // GRID02
  QCOMPARE(pixel(1, 2), QColor(240, 240, 240));  // LOCK
  QVERIFY(grabWithCaption(frame).save(testOutputPath(QStringLiteral("frmColor_gridScreen_before.png"))));

  // 色設定 from the menu's pop-up: new odd-row and lock colours, saved.
  p->dialogs.expectDialog([this](QDialog& dialog) {
    auto& d = static_cast<frmColor&>(dialog);
    p->dialogs.answerColor(QColor(255, 250, 205));
    emit d.spdList->dblClick(2, rowOfKey(d, QStringLiteral("COLOR^GRID01")));
    p->dialogs.answerColor(QColor(200, 200, 200));
    emit d.spdList->dblClick(2, rowOfKey(d, QStringLiteral("COLOR^LOCK")));
    d.show();
    d.grab().save(testOutputPath(QStringLiteral("frmColor_changed.png")));
    p->presenter.expect(QStringLiteral("色設定を更新しました。"));
    d.cmdUpdate->click();
  });
  QVERIFY(menu->mnuPUOptionSetting->isEnabled());
  menu->mnuPUOptionSetting->trigger();
  QCOMPARE(p->dialogs.dialogsShown, QStringList{QStringLiteral("frmColor")});
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(screen->refreshCount, 1);
  QCOMPARE(pixel(2, 1), QColor(255, 250, 205));
  QCOMPARE(pixel(2, 2), QColor(234, 243, 255));
  QCOMPARE(pixel(1, 2), QColor(200, 200, 200));
  QVERIFY(grabWithCaption(frame).save(testOutputPath(QStringLiteral("frmColor_gridScreen_after.png"))));
}

QTEST_MAIN(tst_frmColor)
#include "tst_frmColor.moc"
