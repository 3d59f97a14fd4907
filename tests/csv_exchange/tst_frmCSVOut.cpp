/*
 * Tests frmCSVOut, the dialog that saves a SpreadGrid list as a CSV file. A Fixture fills a
 * five-column grid, registers the CSV screens and opens the dialog through PNX_ExecFormByName with
 * the grid passed as "Spread"; the test's steps run inside the modal dialog through the dialog
 * harness. The destructor checks that every queued message and dialog was used and nothing
 * unexpected was shown. Cases check the written bytes, the replace question, refusals that leave
 * files untouched, and what a cancelled file dialog keeps.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "TestProgram.h"
#include "core/Log.h"
#include "csv_exchange/CsvScreens.h"
#include "csv_exchange/frmCSVOut.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/text/Cp932.h"
#include "shell/FormRegistry.h"

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

// A failing QVERIFY only returns from this helper; the failure is still recorded for the running
// test.
void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// A list grid of every kind of cell: a text, a number shown with separators, a combo, a hidden
// column between and a hidden last column; a row left empty at the end.
void fillGrid(SpreadGrid& g) {
  // Row 3 gets no texts, so it becomes the trailing empty row; kExpected shows it as a quoted
  // empty text, a bare empty number and a quoted empty combo.
  g.setMaxCols(5);
  g.setMaxRows(3);
  const QStringList headings = {"顧客名", "金額", "ランク", "CSNO", "KEY"};
  for (int c = 1; c <= 5; ++c) g.setHeaderText(c, 1, headings[c - 1]);
  CellFormat number;
  number.type = CellType::Number;
  number.separator = true;
  g.setCellType(2, -1, number);
  CellFormat combo;
  combo.type = CellType::Combo;
  combo.items = {"-", "A", "B"};
  g.setCellType(3, -1, combo);
  g.setColHidden(4, true);
  g.setColHidden(5, true);
  // Embedded quotes are doubled and the field quoted, and 1234 is written bare without separators;
  // the two hidden columns leave only a trailing comma on each line.
  g.setRowTexts(1, {"株式会社\"A\",本社", "1234", "A", "7", "x"});
  g.setRowTexts(2, {"O'Neil商事", "-5", "B", "8", "y"});
}

// The file as the grid above gives it.
const QString kExpected = QStringLiteral(
    "\"顧客名\",\"金額\",\"ランク\",\r\n"
    "\"株式会社\"\"A\"\",本社\",1234,\"A\",\r\n"
    "\"O'Neil商事\",-5,\"B\",\r\n"
    "\"\",,\"\",\r\n");

struct Fixture {
  TestProgram p{false};
  SpreadGrid grid;
  // Declared after p, so p exists when the path is built.
  QString path = p.path("out/list.csv");

  Fixture() {
    qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
    registerCsvScreens();
    fillGrid(grid);
    QDir().mkpath(p.path("out"));
  }
  ~Fixture() {
    QCOMPARE(p.presenter.pending(), 0);
    QCOMPARE(p.dialogs.pending(), 0);
    QVERIFY(p.presenter.unexpected.isEmpty());
  }
  // Opens the dialog as a list's CSV button does and works it with `steps`.
  void open(CSVOutKind kind, const std::function<void(frmCSVOut&)>& steps) {
    p.ctx->csvOutKind = kind;
    // steps is captured by reference, which holds because the dialog runs to its end before
    // PNX_ExecFormByName returns; the run must end as Rejected.
    p.dialogs.expectDialog([&steps](QDialog& d) {
      auto* dlg = qobject_cast<frmCSVOut*>(&d);
      QVERIFY(dlg);
      steps(*dlg);
    });
    QCOMPARE(PNX_ExecFormByName(*p.ctx, nullptr, QStringLiteral("frmCSVOut"),
                                {{"Spread", QVariant::fromValue<QObject*>(&grid)}}, nullptr),
             int(QDialog::Rejected));
  }
  // Queues the answer for the next file dialog, then opens it with cmdFolder.
  void choose(frmCSVOut& d, const QString& file) {
    p.dialogs.answerFile(file);
    d.cmdFolder->click();
  }
};

}  // namespace

class tst_frmCSVOut : public QObject {
  Q_OBJECT
 private slots:
  void writesTheGridAsShown();
  void savingAgainReplacesTheFile();
  void refusals_data();
  void refusals();
  void cancelledFileDialogKeepsThePath();
  void screenshot();
};

void tst_frmCSVOut::writesTheGridAsShown() {
  Fixture f;
  f.open(CSVOutKind::CSList, [&](frmCSVOut& d) {
    QCOMPARE(d.windowTitle(), "CSV保存");
    f.choose(d, f.path);
    QVERIFY(f.p.dialogs.lastProposed.endsWith("/顧客一覧.csv"));
    // The label shows native separators while folder() gives the directory of the chosen file.
    QCOMPARE(d.lblFileName->text(), QDir::toNativeSeparators(f.path));
    QCOMPARE(d.folder(), f.p.path("out"));
    f.p.presenter.expect("【顧客一覧】を【" + QDir::toNativeSeparators(f.path) + "】にCSV出力します。\r\nよろしいですか？",
                         6)
        .expect("【顧客一覧】を【" + QDir::toNativeSeparators(f.path) + "】にCSV出力しました。");
    d.cmdExecute->click();
    QVERIFY(d.isVisible());  // stays open for further saves
    // csvOutKind stays set while the dialog is open and reads None once it has closed.
    QCOMPARE(f.p.ctx->csvOutKind, CSVOutKind::CSList);
    d.cmdClose->click();
  });
  QCOMPARE(bytesOf(f.path), Cp932::encode(kExpected));
  // The two style values are compared as given: the first for the question, the second for the
  // confirmation.
  QCOMPARE(f.p.presenter.shown[0].style, 292);
  QCOMPARE(f.p.presenter.shown[1].style, 64);
  QCOMPARE(f.p.presenter.shown[1].title, "確認");
  QCOMPARE(f.p.ctx->csvOutKind, CSVOutKind::None);
  QCOMPARE(f.p.logLines().filter("CSV保存 LOAD").size(), 1);
  QCOMPARE(f.p.logLines().filter("CSV保存 UNLOAD").size(), 1);
}

void tst_frmCSVOut::savingAgainReplacesTheFile() {
  Fixture f;
  // A 5000-byte file already there makes choosing it ask the replace question first.
  write(f.path, QByteArray(5000, 'z'));
  f.open(CSVOutKind::AZList, [&](frmCSVOut& d) {
    f.p.presenter.expect("】\r\n置き換えますか？", 6);
    f.choose(d, f.path);
    QVERIFY(f.p.dialogs.lastProposed.endsWith("/分析一覧.csv"));
    f.p.presenter.expect("CSV出力します。", 6).expect("【分析一覧】を");
    d.cmdExecute->click();
    // Changes column 1 of row 2; the final bytes match kExpected with that edit, so the second
    // save replaced the file rather than adding to it.
    f.grid.setText(1, 2, QStringLiteral("改"));
    f.p.presenter.expect("CSV出力します。", 6).expect("CSV出力しました。");
    d.cmdExecute->click();
  });
  QString expected = kExpected;
  expected.replace(QStringLiteral("O'Neil商事"), QStringLiteral("改"));
  QCOMPARE(bytesOf(f.path), Cp932::encode(expected));
}

void tst_frmCSVOut::refusals_data() {
  // "" none chosen, "readonly", "since" made read-only after it was chosen, "gone" a folder with
  // no parent; {path}: the list's file
  QTest::addColumn<QString>("target");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<int>("answer");  // to the first
  const QString readOnly = "次のファイルには保存できません。\r\n【{path}】\r\n読み取り専用か、書き込む権限のないファイルです。";
  QTest::newRow("no file chosen") << "" << QStringList{"出力するファイル名を指定してください。"} << 0;
  // "new" names a file not yet there; the question is answered 7 and no file may appear.
  QTest::newRow("answered No") << "new" << QStringList{"CSV出力します。"} << 7;
  // A file that cannot be written is refused when it is chosen, before the question about
  // replacing it (the file box stays empty), and at 実行 before the question.
  QTest::newRow("read-only file") << "readonly" << QStringList{readOnly, "出力するファイル名を指定してください。"} << 0;
  QTest::newRow("made read-only since chosen") << "since" << QStringList{"】\r\n置き換えますか？", readOnly}
                                               << 6;
  // The folder does not exist, so the file is refused when chosen, the box stays empty and 実行 then
  // asks for a name.
  QTest::newRow("folder gone") << "gone"
                               << QStringList{"次のファイルには保存できません。\r\n【", "出力するファイル名を指定してください。"} << 0;
}

void tst_frmCSVOut::refusals() {
  QFETCH(QString, target);
  QFETCH(QStringList, messages);
  QFETCH(int, answer);
  Fixture f;
  const QByteArray old("old,file\r\n");
  write(f.path, old);
  // list.csv is made read-only up front for every row but "since", including rows that never
  // choose it, which then check it is left untouched.
  if (target != "since") QFile::setPermissions(f.path, QFileDevice::ReadOwner);
  const QString chosen = target == "readonly" || target == "since" ? f.path
                         : target == "gone"                        ? f.p.path("moved/away/list.csv")
                                                                   : f.p.path("out/new.csv");
  f.open(CSVOutKind::AKList, [&](frmCSVOut& d) {
    for (int i = 0; i < messages.size(); ++i)
      f.p.presenter.expect(QString(messages[i]).replace("{path}", f.path), i == 0 ? answer : 0);
    if (!target.isEmpty()) f.choose(d, chosen);
    // Permission is taken away between choosing and 実行, so the refusal must come from the check at
    // execution.
    if (target == "since") QFile::setPermissions(f.path, QFileDevice::ReadOwner);
    d.cmdExecute->click();
    QVERIFY(d.isVisible());
    d.cmdClose->click();
  });
  // Exactly the expected messages, no success among them, the old bytes intact, no new file and
  // only list.csv in the folder; the run has not ended either.
  QCOMPARE(f.p.presenter.shown.size(), messages.size());
  for (const auto& m : f.p.presenter.shown) QVERIFY(!m.text.contains("CSV出力しました。"));
  QCOMPARE(bytesOf(f.path), old);
  QVERIFY(!QFile::exists(f.p.path("out/new.csv")));
  QVERIFY(!QFile::exists(chosen) || chosen == f.path);
  QCOMPARE(QDir(f.p.path("out")).entryList(QDir::Files), QStringList{"list.csv"});
  QVERIFY(!f.p.run.ended());
}

void tst_frmCSVOut::cancelledFileDialogKeepsThePath() {
  Fixture f;
  // After a cancel the label and folder stay as chosen, and the next proposal is the list title in
  // the folder chosen last.
  f.open(CSVOutKind::CSList, [&](frmCSVOut& d) {
    f.choose(d, f.path);
    f.choose(d, QString());  // cancelled
    QCOMPARE(d.lblFileName->text(), QDir::toNativeSeparators(f.path));
    QCOMPARE(d.folder(), f.p.path("out"));
    // The name proposed is the list's title whatever was chosen before, in the folder chosen last.
    QCOMPARE(f.p.dialogs.lastProposed, f.p.path("out/顧客一覧.csv"));
  });
}

void tst_frmCSVOut::screenshot() {
  Fixture f;
  f.open(CSVOutKind::AZList, [&](frmCSVOut& d) {
    f.choose(d, f.path);
    // Waits until the window is exposed so the grab holds the drawn dialog.
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY(d.grab().save(testOutputPath("frmCSVOut.png")));
  });
}

QTEST_MAIN(tst_frmCSVOut)
#include "tst_frmCSVOut.moc"
