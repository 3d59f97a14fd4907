#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/file/OutputSaveFile.h"
#include "platform/file/OutputTarget.h"
#include "FileBytes.h"

// The file a name the user chose for output leads to is the one the system opens under that
// name, and a write through it lands there or, when the name leads elsewhere by the time the
// file is put in place, nowhere.
namespace {

bool makeLink(const QString& target, const QString& link) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

ino_t inodeOf(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// {root}: the test's folder.
QString filled(QString text, const QString& root) { return text.replace(QStringLiteral("{root}"), root); }

// The names of `dir` and below, links not followed.
QStringList listing(const QString& dir) {
  QStringList out;
  for (const QFileInfo& e : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    out << e.fileName();
    if (e.isDir() && !e.isSymLink())
      for (const QString& inner : listing(e.filePath())) out << e.fileName() + u'/' + inner;
  }
  out.sort();
  return out;
}

// A user's folder whose names lead astray in every way a name can:
//   out/deep    -> {root}/elsewhere/a/b        out/reldeep -> ../elsewhere/a/b
//   out/L       -> deep/../report.csv          out/C1 -> C2 -> ../chain/C3 -> {root}/elsewhere/final.csv
//   out/circle  -> circle                      out/afile: a file
void makeFolder(const QString& root) {
  QVERIFY(QDir().mkpath(root + "/elsewhere/a/b") && QDir().mkpath(root + "/out") && QDir().mkpath(root + "/chain"));
  QVERIFY(makeLink(root + "/elsewhere/a/b", root + "/out/deep"));
  QVERIFY(makeLink("../elsewhere/a/b", root + "/out/reldeep"));
  QVERIFY(makeLink("deep/../report.csv", root + "/out/L"));
  QVERIFY(makeLink("C2", root + "/out/C1"));
  QVERIFY(makeLink("../chain/C3", root + "/out/C2"));
  QVERIFY(makeLink(root + "/elsewhere/final.csv", root + "/chain/C3"));
  QVERIFY(makeLink("circle", root + "/out/circle"));
  writeFile(root + "/out/afile", "a file");
}

}  // namespace

class tst_OutputTarget : public QObject {
  Q_OBJECT
 private slots:
  void landingIsWhereTheSystemOpens_data();
  void landingIsWhereTheSystemOpens();
  void writeRefusedWhenTheNameLeadsElsewhereNow_data();
  void writeRefusedWhenTheNameLeadsElsewhereNow();
};

void tst_OutputTarget::landingIsWhereTheSystemOpens_data() {
  QTest::addColumn<QString>("chosen");   // from the folder {root}/out when relative
  QTest::addColumn<QString>("landing");  // empty: the system finds nothing there
  QTest::newRow("a new file") << "{root}/out/new.csv" << "{root}/out/new.csv";
  QTest::newRow("a relative link through a linked folder") << "{root}/out/L" << "{root}/elsewhere/a/report.csv";
  QTest::newRow(".. after a linked folder") << "{root}/out/deep/../x.csv" << "{root}/elsewhere/a/x.csv";
  QTest::newRow(".. after a relative linked folder") << "{root}/out/reldeep/../../x.csv" << "{root}/elsewhere/x.csv";
  QTest::newRow("a chain of links, relative and absolute") << "{root}/out/C1" << "{root}/elsewhere/final.csv";
  QTest::newRow("a relative name through a linked folder") << "deep/../y.csv" << "{root}/elsewhere/a/y.csv";
  QTest::newRow("a relative name through a chain") << "C1" << "{root}/elsewhere/final.csv";
  QTest::newRow("a missing folder, kept for the writer to make") << "{root}/out/new/x.csv" << "{root}/out/new/x.csv";
  QTest::newRow(".. after a missing folder") << "{root}/out/new/../x.csv" << "";
  QTest::newRow("a name under a file") << "{root}/out/afile/x.csv" << "{root}/out/afile/x.csv";
  QTest::newRow(".. after a file") << "{root}/out/afile/../x.csv" << "";
  QTest::newRow("a link in a circle") << "{root}/out/circle" << "";
  QTest::newRow("a circle as a folder") << "{root}/out/circle/x.csv" << "";
}

// The landing is compared with what the system itself does with the name: a file it makes
// under the name is the landing; where it makes none, the landing is empty or its folder is
// missing (the one folder a CSV writer makes).
void tst_OutputTarget::landingIsWhereTheSystemOpens() {
  QFETCH(QString, chosen);
  QFETCH(QString, landing);
  QTemporaryDir dir;
  const QString root = QDir(dir.path()).canonicalPath();
  makeFolder(root);
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(root + "/out"));
  const QString name = filled(chosen, root);
  const QString expected = filled(landing, root);
  const QString found = PNX_FileLanding(name);
  const OutputTarget target(name);
  const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT, 0600);
  struct stat made {};
  const bool opened = fd >= 0 && ::fstat(fd, &made) == 0;
  if (fd >= 0) ::close(fd);
  QDir::setCurrent(before);
  QCOMPARE(found, expected);
  QCOMPARE(target.landing(), expected);
  QCOMPARE(target.chosen(), name);
  if (opened) {
    QCOMPARE(inodeOf(expected), made.st_ino);
  } else {
    QVERIFY(expected.isEmpty() || !QFileInfo(QFileInfo(expected).absolutePath()).isDir());
  }
}

void tst_OutputTarget::writeRefusedWhenTheNameLeadsElsewhereNow_data() {
  QTest::addColumn<QString>("chosen");
  QTest::addColumn<QString>("link");    // re-pointed between the resolution and the write
  QTest::addColumn<QString>("pointTo");  // empty: removed; "-": left alone
  QTest::addColumn<QString>("written");  // the file that gets the new bytes; empty: none
  QTest::newRow("the link left alone") << "{root}/out/swap" << "{root}/out/swap" << "-" << "{root}/out/mine";
  QTest::newRow("the link re-pointed") << "{root}/out/swap" << "{root}/out/swap" << "{root}/out/other" << "";
  QTest::newRow("the link re-pointed relative") << "{root}/out/swap" << "{root}/out/swap" << "other" << "";
  QTest::newRow("the link removed") << "{root}/out/swap" << "{root}/out/swap" << "" << "";
  QTest::newRow("a linked folder re-pointed") << "{root}/out/dir/mine" << "{root}/out/dir" << "{root}/elsewhere"
                                              << "";
}

// The file aside is written, then the name leads elsewhere: nothing is put in place, neither
// the file first reached nor the one reached now changes, and nothing is left beside them.
void tst_OutputTarget::writeRefusedWhenTheNameLeadsElsewhereNow() {
  QFETCH(QString, chosen);
  QFETCH(QString, link);
  QFETCH(QString, pointTo);
  QFETCH(QString, written);
  QTemporaryDir dir;
  const QString root = QDir(dir.path()).canonicalPath();
  QVERIFY(QDir().mkpath(root + "/out") && QDir().mkpath(root + "/elsewhere"));
  writeFile(root + "/out/mine", "mine");
  writeFile(root + "/out/other", "other");
  writeFile(root + "/elsewhere/mine", "elsewhere");
  QVERIFY(makeLink(root + "/out/mine", root + "/out/swap"));
  QVERIFY(makeLink(root + "/out", root + "/out/dir"));
  const QStringList before = listing(root);

  const OutputTarget target(filled(chosen, root));
  QCOMPARE(target.landing(), root + "/out/mine");
  OutputSaveFile out(target);
  QVERIFY(out.open());
  QVERIFY(out.write("new"));
  if (pointTo != "-") {
    QVERIFY(QFile::remove(filled(link, root)));
    if (!pointTo.isEmpty()) QVERIFY(makeLink(filled(pointTo, root), filled(link, root)));
  }
  bool committed = false;
  bool moved = false;
  try {
    committed = out.commit();
  } catch (const OutputMoved& e) {
    moved = true;
    QCOMPARE(e.target.chosen(), filled(chosen, root));
  }
  QCOMPARE(moved, written.isEmpty());
  QCOMPARE(committed, !written.isEmpty());
  QCOMPARE(bytesOf(root + "/out/mine"), QByteArray(written.isEmpty() ? "mine" : "new"));
  QCOMPARE(bytesOf(root + "/out/other"), QByteArray("other"));
  QCOMPARE(bytesOf(root + "/elsewhere/mine"), QByteArray("elsewhere"));
  QStringList after = listing(root);
  if (pointTo.isEmpty()) after << QDir(root).relativeFilePath(filled(link, root));
  after.sort();
  QCOMPARE(after, before);
  if (pointTo == "-") QVERIFY(QFileInfo(root + "/out/swap").isSymLink());
}

QTEST_GUILESS_MAIN(tst_OutputTarget)
#include "tst_OutputTarget.moc"
