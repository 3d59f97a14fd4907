/*
 * Checks the run's work folder and its out file. PNX_RunFolder creates the folder on its first
 * call, returns the same path after that, and places it outside the program folder; the folder
 * goes away with its files once the TestProgram is destroyed. PNX_SetAnalyzeOutFile deletes the
 * file it replaces only when that file lies in this run's folder.
 */
#include <QDir>
#include <QFile>
#include <QTest>

#include "TestProgram.h"
#include "core/WorkFolder.h"

class tst_WorkFolder : public QObject {
  Q_OBJECT
 private slots:
  void folderIsMadeOnceAndGoesWithTheRun();
  void outFileReplacesOnlyThisRunsFile();
};

static void write(const QString& path) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write("x");
}

void tst_WorkFolder::folderIsMadeOnceAndGoesWithTheRun() {
  QString folder;
  {
    TestProgram p(false);
    // A fresh context has no folder yet, so the first PNX_RunFolder call below is the one that
    // creates it.
    QVERIFY(!p.ctx->runFolder);
    folder = PNX_RunFolder(*p.ctx);
    QVERIFY(QDir(folder).exists());
    QCOMPARE(PNX_RunFolder(*p.ctx), folder);
    QVERIFY(!folder.startsWith(p.dir()));
    write(folder + "/20240415_Progress.xlsx");
  }
  // The TestProgram's scope has closed, so ending the run must have removed the folder even though
  // it still held a file.
  QVERIFY(!QDir(folder).exists());
}

void tst_WorkFolder::outFileReplacesOnlyThisRunsFile() {
  TestProgram p(false);
  const QString mine = PNX_RunFolder(*p.ctx) + "/20240415_Progress.xlsx";
  const QString shared = p.path("20240415_Progress.xlsx");  // same name in the program folder
  write(mine);
  write(shared);
  QVERIFY(PNX_SetAnalyzeOutFile(*p.ctx, mine));
  QVERIFY(PNX_SetAnalyzeOutFile(*p.ctx, PNX_RunFolder(*p.ctx) + "/20240415Statistics.xlsx"));
  QVERIFY(!QFile::exists(mine));
  // A path outside the run folder, even one with the same file name as a file the run wrote, must
  // only be dropped from the context.
  p.ctx->analyzeOutFile = shared;  // a name from elsewhere is forgotten, never deleted
  QVERIFY(PNX_SetAnalyzeOutFile(*p.ctx, QString()));
  QVERIFY(QFile::exists(shared));
  QVERIFY(p.ctx->analyzeOutFile.isEmpty());
}

QTEST_MAIN(tst_WorkFolder)
#include "tst_WorkFolder.moc"
