/*
 * Tests the log writer and its file housekeeping, driven by a TestProgram whose clock and
 * presenter the tests control. PNX_WriteLog appends time-stamped lines to a file per day, chosen
 * by the program clock. PNX_WriteLogFile writes to a named file without a time stamp.
 * PNX_SysLogDelete removes files in the log folder older than the months set under OPTION^LOG.
 * PNX_DelFile warns when a file cannot be deleted. Each test inspects the resulting files on disk.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "TestProgram.h"
#include "core/Log.h"
#include "platform/text/Cp932.h"

class tst_Log : public QObject {
  Q_OBJECT
 private slots:
  void firstLineCreatesTheDaysFile();
  void readOnlyLogIsMadeWritable();
  void namedLogFileHasNoTimeStamp();
  void cleanupByMonths_data();
  void cleanupByMonths();
  void cleanupWithoutSettingIsAnUnexpectedError();
  void deleteOfReadOnlyFileWarns();

 private:
  static void touch(const QString& path, const QDateTime& modified);
};

// Writes a line so the file exists with content, flushes it, and only then sets the modification
// time, because a later write would move that time again; the cleanup judges files by this time.
void tst_Log::touch(const QString& path, const QDateTime& modified) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Append));
  f.write("x\r\n");
  f.flush();
  QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
  f.close();
}

void tst_Log::firstLineCreatesTheDaysFile() {
  TestProgram p(false);
  p.clock.current = QDateTime(QDate(2026, 1, 5), QTime(7, 8, 9));
  PNX_WriteLog(*p.ctx, QStringLiteral("システム起動しました。"));
  // 07:08:09 plus 17 hours is 00:08:09 on 6 January, so the second line goes to the next day's
  // file and the first file holds exactly one line.
  p.clock.current = p.clock.current.addSecs(3600 * 17);  // past midnight: the next day's file
  PNX_WriteLog(*p.ctx, QStringLiteral("次の日"));
  QFile first(p.path(QStringLiteral("log/20260105.log")));
  QVERIFY(first.open(QIODevice::ReadOnly));
  // The day file is expected to hold UTF-8 bytes, with the time, a space, the text and CR LF.
  QCOMPARE(first.readAll(), QStringLiteral("07:08:09 システム起動しました。\r\n").toUtf8());
  QCOMPARE(p.logLines(), QStringList{QStringLiteral("00:08:09 次の日")});
}

void tst_Log::readOnlyLogIsMadeWritable() {
  TestProgram p(false);
  PNX_WriteLog(*p.ctx, QStringLiteral("一"));
  // Leaving only read permission, the next write must still succeed, and the file must end up
  // writable by its owner again.
  QFile::setPermissions(p.todaysLog(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
  PNX_WriteLog(*p.ctx, QStringLiteral("二"));
  QCOMPARE(p.logLines().size(), 2);
  QVERIFY(QFile::permissions(p.todaysLog()) & QFileDevice::WriteOwner);
}

void tst_Log::namedLogFileHasNoTimeStamp() {
  TestProgram p(false);
  PNX_WriteLogFile(*p.ctx, QStringLiteral("重複: 1行目"), QStringLiteral("Import20261214100000"));
  QFile f(p.path(QStringLiteral("log/Import20261214100000.log")));
  QVERIFY(f.open(QIODevice::ReadOnly));
  // The named file holds the text in CP932 with CR LF and no time prefix.
  QCOMPARE(f.readAll(), Cp932::encode(QStringLiteral("重複: 1行目\r\n")));
}

void tst_Log::cleanupByMonths_data() {
  QTest::addColumn<QString>("months");
  QTest::addColumn<QDateTime>("now");
  QTest::addColumn<QDateTime>("kept");     // modified at this moment: stays
  QTest::addColumn<QDateTime>("deleted");  // modified at this moment: goes
  const QDateTime may31(QDate(2026, 5, 31), QTime(12, 0));
  // 31 May minus 3 months is clamped to 28 February at 12:00. A file modified exactly at that
  // moment stays, and one modified a minute earlier goes.
  QTest::newRow("3 months from 31 May cut to the end of February")
      << "3" << may31 << QDateTime(QDate(2026, 2, 28), QTime(12, 0)) << QDateTime(QDate(2026, 2, 28), QTime(11, 59));
  // With 0 months the cutoff is the current moment itself: one second later stays, one second
  // earlier goes.
  QTest::newRow("0 months deletes everything older than now")
      << "0" << may31 << may31.addSecs(1) << may31.addSecs(-1);
  // The blanks are trimmed. 31 May minus one month gives 30 April 12:00, so 12:00:01 stays and
  // 11:00 goes.
  QTest::newRow("1 month, blanks around the number")
      << " 1 " << may31 << QDateTime(QDate(2026, 4, 30), QTime(12, 0, 1)) << QDateTime(QDate(2026, 4, 30), QTime(11, 0));
}

void tst_Log::cleanupByMonths() {
  QFETCH(QString, months);
  QFETCH(QDateTime, now);
  QFETCH(QDateTime, kept);
  QFETCH(QDateTime, deleted);
  TestProgram p(false);
  p.clock.current = now;
  p.ctx->serverData.set(QStringLiteral("OPTION^LOG"), months);
  QDir().mkpath(p.ctx->logFolder);
  touch(p.ctx->logFolder + QStringLiteral("keep.log"), kept);
  touch(p.ctx->logFolder + QStringLiteral("20200101.log"), deleted);
  touch(p.ctx->logFolder + QStringLiteral("Import20200101.log"), deleted);  // any name goes by age
  // A subfolder in the log folder must survive, since only files are removed.
  QDir().mkpath(p.ctx->logFolder + QStringLiteral("sub"));
  PNX_SysLogDelete(*p.ctx);
  QCOMPARE(QDir(p.ctx->logFolder).entryList(QDir::Files), QStringList{QStringLiteral("keep.log")});
  QVERIFY(QFileInfo(p.ctx->logFolder + QStringLiteral("sub")).isDir());
}

void tst_Log::cleanupWithoutSettingIsAnUnexpectedError() {
  TestProgram p(false);
  QDir().mkpath(p.ctx->logFolder);
  // With OPTION^LOG never set, the cleanup shows an unexpected-error message naming
  // PNX_SysLogDelete and ends the run abruptly.
  p.presenter.expect(QStringLiteral("予期しないエラーが発生しました。(PNX_SysLogDelete)\r\nエラー="));
  PNX_SysLogDelete(*p.ctx);
  QVERIFY(p.run.endedAbruptly);
}

void tst_Log::deleteOfReadOnlyFileWarns() {
  TestProgram p(false);
  const QString file = p.path(QStringLiteral("out.csv"));
  touch(file, QDateTime::currentDateTime());
  // With write permission removed, PNX_DelFile returns false, shows one warning and leaves the
  // file; once write permission is given back, a second call deletes it.
  QFile::setPermissions(file, QFileDevice::ReadOwner);
  p.presenter.expect(QStringLiteral("他のプログラムが使用中か,\r\n権限が無いためファイルを削除できません。"));
  QVERIFY(!PNX_DelFile(*p.ctx, file));
  QVERIFY(QFile::exists(file));
  QCOMPARE(p.presenter.shown[0].style, 48);
  QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  QVERIFY(PNX_DelFile(*p.ctx, file));
  QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(tst_Log)
#include "tst_Log.moc"
