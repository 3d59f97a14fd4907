/*
 * Checks CSV output: quoting of single fields, the CsvFile writer, the check on whether a target
 * may be replaced, and the handling of characters the file's encoding cannot hold. CsvFile is used
 * in the order open, writeLine any number of times, then commit. Lines go to a file beside the
 * target, and only commit puts them in its place. A writer dropped without commit leaves the old
 * file and no extra file. Warnings go through TestProgram's presenter, which checks expected texts
 * and records what was shown.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "TestProgram.h"
#include "core/CsvFile.h"

namespace {

// "<missing>" stands for a file that could not be opened, so a failed comparison shows that the
// file is absent.
QByteArray bytesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return "<missing>";
  return f.readAll();
}

void write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

class tst_CsvFile : public QObject {
  Q_OBJECT
 private slots:
  void field_data();
  void field();
  void fileIsCp932WithCrLf();
  void readOnlyTargetIsRefused();
  void unfinishedFileLeavesTheOldOne();
  void missingFolderIsSaid();
  void unencodable_data();
  void unencodable();
};

// A field is quoted when it holds a comma, a double quote, CR or LF, and each double quote inside
// is doubled; a single quote leaves a field bare.
void tst_CsvFile::field_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<bool>("always");
  QTest::addColumn<QString>("expected");
  QTest::newRow("plain") << "株式会社A" << false << "株式会社A";
  QTest::newRow("empty") << "" << false << "";
  QTest::newRow("comma") << "a,b" << false << "\"a,b\"";
  QTest::newRow("quote") << "5\"型" << false << "\"5\"\"型\"";
  QTest::newRow("line break") << "一\r\n二" << false << "\"一\r\n二\"";
  QTest::newRow("lone LF") << "a\nb" << false << "\"a\nb\"";
  // With always set every field is quoted, even an empty one.
  QTest::newRow("always") << "abc" << true << "\"abc\"";
  QTest::newRow("always, empty") << "" << true << "\"\"";
  QTest::newRow("always, quote") << "O\"K" << true << "\"O\"\"K\"";
  QTest::newRow("single quote stays bare") << "O'Neil" << false << "O'Neil";
}

void tst_CsvFile::field() {
  QFETCH(QString, value);
  QFETCH(bool, always);
  QFETCH(QString, expected);
  QCOMPARE(PNX_CsvField(value, always), expected);
}

void tst_CsvFile::fileIsCp932WithCrLf() {
  QTemporaryDir dir;
  const QString path = dir.filePath("a.csv");
  CsvFile csv(path);
  csv.open();
  // Each pair is a value and its always-quote flag: "ｱ," is quoted because of its comma, "1" stays
  // bare.
  csv.writeLine({{QStringLiteral("あ"), true}, {QStringLiteral("1"), false}, {QStringLiteral("ｱ,"), false}});
  csv.writeLine(QStringList{QStringLiteral("x"), QString()});
  QVERIFY(!QFile::exists(path));  // written aside until it is whole
  csv.commit();
  // Every line ends in CRLF, and an empty last field leaves a trailing comma, as in "x,".
  QCOMPARE(bytesOf(path), QByteArray("\"\x82\xA0\",1,\"\xB1,\"\r\nx,\r\n"));
  // After commit only the target is left in the folder; the file written beside it is gone.
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
}

void tst_CsvFile::readOnlyTargetIsRefused() {
  TestProgram p(false);
  const QString path = p.path("old.csv");
  write(path, "old\r\n");
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
  // One warning, naming the file, as every output refuses it.
  p.presenter.expect(QStringLiteral("次のファイルには保存できません。\r\n【") + path +
                     QStringLiteral("】\r\n読み取り専用か、書き込む権限のないファイルです。"));
  // A read-only file is refused with one warning in style 48 that names it, and the refusal leaves
  // its contents as they were.
  QVERIFY(!PNX_CsvTargetReplaceable(*p.ctx, path));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(p.presenter.shown.size(), 1);
  QCOMPARE(p.presenter.shown[0].style, 48);
  // A link that leads nowhere is refused by name too.
  const QString dangling = p.path("dangling.csv");
  QVERIFY(QFile::link(p.path("gone.csv"), dangling));
  p.presenter.expect(QStringLiteral("次のファイルには保存できません。\r\n【") + dangling +
                     QStringLiteral("】\r\nリンク先のファイルが見つかりません。"));
  QVERIFY(!PNX_CsvTargetReplaceable(*p.ctx, dangling));
  QCOMPARE(p.presenter.pending(), 0);
  QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
  // A writable file or no file at all may be written.
  QVERIFY(PNX_CsvTargetReplaceable(*p.ctx, p.path("new.csv")));
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QVERIFY(PNX_CsvTargetReplaceable(*p.ctx, path));
  QVERIFY(p.presenter.unexpected.isEmpty());
}

void tst_CsvFile::unfinishedFileLeavesTheOldOne() {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.csv");
  write(path, "old\r\n");
  {
    CsvFile csv(path);
    csv.open();
    csv.writeLine(QStringList{QStringLiteral("new")});
  }  // an error on the way: never committed
  // The old contents stay and no side file remains after a writer is dropped without commit.
  QCOMPARE(bytesOf(path), QByteArray("old\r\n"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"list.csv"});
  CsvFile csv(path);
  csv.open();
  csv.writeLine(QStringList{QStringLiteral("new")});
  csv.commit();
  QCOMPARE(bytesOf(path), QByteArray("new\r\n"));
}

void tst_CsvFile::missingFolderIsSaid() {
  TestProgram p(false);
  const QString path = p.path("gone/list.csv");
  CsvFile csv(path);
  // With the folder missing, open itself throws CsvWriteError, before any line is written.
  QVERIFY_THROWS_EXCEPTION(CsvWriteError, csv.open());
  p.presenter.expect(QStringLiteral("保存先のフォルダが見つかりません。"));
  // The message starts with the general failure text, names the path with native separators, and
  // leaves the run going.
  PNX_CsvWriteFailed(*p.ctx, path);
  QVERIFY(p.presenter.shown[0].text.startsWith(QStringLiteral("CSVファイルを保存できませんでした。")));
  QVERIFY(p.presenter.shown[0].text.contains(QDir::toNativeSeparators(path)));
  QVERIFY(!p.run.ended());
}

// Lists read by people show such a character as '?'; a file that is imported again refuses it
// and names it, before anything of its line is written.
void tst_CsvFile::unencodable_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("character");
  QTest::newRow("emoji") << QStringLiteral("山田😀商店") << QStringLiteral("😀");
  QTest::newRow("outside the basic plane") << QStringLiteral("𠮷野家") << QStringLiteral("𠮷");
  QTest::newRow("a letter with a mark") << QStringLiteral("Café") << QStringLiteral("é");
}

void tst_CsvFile::unencodable() {
  QFETCH(QString, value);
  QFETCH(QString, character);
  QTemporaryDir dir;
  {
    CsvFile lenient(dir.filePath("list.csv"));
    // By default a character the encoding lacks is written as '?' rather than refused.
    lenient.open();
    lenient.writeLine(QStringList{QStringLiteral("1"), value});
    lenient.commit();
    QVERIFY(bytesOf(dir.filePath("list.csv")).contains('?'));
  }
  CsvFile strict(dir.filePath("master.csv"), CsvFile::Unencodable::Refuse);
  strict.open();
  strict.writeLine(QStringList{QStringLiteral("ok")});
  try {
    // "～①" is written without complaint, so the refusal comes from the value at zero-based field
    // index 2.
    strict.writeLine(QStringList{QStringLiteral("1"), QStringLiteral("～①"), value});
    QFAIL("written without complaint");
  } catch (const CsvUnencodable& e) {
    QCOMPARE(e.field, 2);
    QCOMPARE(e.character, character);
  }
  // The refused line is not counted: only the "ok" line was written.
  QCOMPARE(strict.lines(), 1);
}

QTEST_MAIN(tst_CsvFile)
#include "tst_CsvFile.moc"
