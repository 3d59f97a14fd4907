/*
 * Runs the three standby-picture menu commands of frmDefult against the img folder of a new
 * TestProgram, and checks both the files left on disk and what the window shows. Each test writes
 * coloured PNG files with picture(), may seed img with Defult.* or DefultBack.bmp, and then opens
 * a window with load(). It queues a dialog answer and any expected message, and calls one click
 * handler. The results are read through imgFiles(), pictureName(), the pixel at 0,0 of WaitImage
 * and whether linTopLine is visible.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "TestProgram.h"
#include "Watchdog.h"
#include "shell/frmDefult.h"

// The standby picture's three commands on the img folder of the program folder.
class tst_frmDefult : public QObject {
  Q_OBJECT
 private slots:
  // Each test gets its own TestProgram, created here with false and destroyed in cleanup before
  // the next one.
  void init();
  void cleanup();
  void noImgFolderShowsTheTopLine();
  void changeCopiesTheChosenPicture();
  void changeToAnotherKindLeavesOnlyTheNewCopy();
  void changeCancelledChangesNothing();
  void changeToTheShownPictureKeepsIt();
  void refusedFileKeepsThePictureSetBefore_data();
  void refusedFileKeepsThePictureSetBefore();
  void standardCopiesTheStandardPicture();
  void standardMissingWarnsAfterDeleting();
  void nothingRemovesThePicture();
  void rightButtonShowsTheMenu();

 private:
  // Writes a 40 by 30 PNG filled with one colour into pictures and returns its path. A later call
  // with the same name overwrites the file. Tests tell which file is on screen by comparing pixel
  // 0,0 with this colour.
  QString picture(const QString& name, Qt::GlobalColor color);
  QStringList imgFiles() const;
  std::unique_ptr<frmDefult> load();
  std::unique_ptr<TestProgram> p;
  QTemporaryDir pictures;
};

void tst_frmDefult::init() {
  p = std::make_unique<TestProgram>(false);
}

void tst_frmDefult::cleanup() {
  p.reset();
}

QString tst_frmDefult::picture(const QString& name, Qt::GlobalColor color) {
  QImage img(40, 30, QImage::Format_RGB32);
  img.fill(color);
  const QString path = pictures.filePath(name);
  // The content decides how a picture is read; the name only carries the extension.
  img.save(path, "PNG");
  return path;
}

// Plain files of img, sorted by name. Literal lists must follow that order, as Defult.bmp comes
// before DefultBack.bmp. A missing folder gives an empty list.
QStringList tst_frmDefult::imgFiles() const {
  return QDir(p->path(QStringLiteral("img"))).entryList(QDir::Files, QDir::Name);
}

// Form_Load runs before show, so the picture found in img is already set on first display. Each
// call makes a new window, which stands for the next start of the program.
std::unique_ptr<frmDefult> tst_frmDefult::load() {
  auto w = std::make_unique<frmDefult>(*p->ctx);
  w->resize(400, 300);
  w->Form_Load();
  w->show();
  return w;
}

// With no img folder there is no picture: the top line shows, the pixmap is null and the name is
// empty.
void tst_frmDefult::noImgFolderShowsTheTopLine() {
  auto w = load();
  QVERIFY(w->linTopLine->isVisible());
  QVERIFY(w->WaitImage->pixmap().isNull());
  QCOMPARE(w->pictureName(), QString());
}

void tst_frmDefult::changeCopiesTheChosenPicture() {
  auto w = load();
  // answerFile queues the path that the next file dialog returns. The copy keeps the chosen
  // extension under the fixed base name.
  p->dialogs.answerFile(picture(QStringLiteral("photo.jpg"), Qt::red));
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.jpg")});
  QCOMPARE(w->pictureName(), QStringLiteral("Defult.jpg"));
  QVERIFY(!w->linTopLine->isVisible());
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
  // The next start finds it.
  auto again = load();
  QCOMPARE(again->pictureName(), QStringLiteral("Defult.jpg"));
  QVERIFY(!again->WaitImage->pixmap().isNull());
  QVERIFY(!again->linTopLine->isVisible());
}

// The second change has another extension, so the earlier Defult.jpg must go or two copies would
// remain.
void tst_frmDefult::changeToAnotherKindLeavesOnlyTheNewCopy() {
  auto w = load();
  p->dialogs.answerFile(picture(QStringLiteral("a.jpg"), Qt::red));
  w->mnuPictrueChange_Click();
  p->dialogs.answerFile(picture(QStringLiteral("b.gif"), Qt::green));
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.gif")});
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::green));
}

void tst_frmDefult::changeCancelledChangesNothing() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("x.bmp"), Qt::blue), p->path(QStringLiteral("img/Defult.bmp")));
  auto w = load();
  // An empty answer is a cancelled dialog: the seeded blue bmp stays in img and on screen.
  p->dialogs.answerFile(QString());
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.bmp")});
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void tst_frmDefult::changeToTheShownPictureKeepsIt() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("x.bmp"), Qt::blue), p->path(QStringLiteral("img/Defult.bmp")));
  auto w = load();
  // A file of the program's own folder: refused, so deleting it first cannot lose it.
  p->dialogs.answerFile(p->path(QStringLiteral("img/Defult.bmp")));
  // The message must match exactly, including the \r\n breaks and the path in brackets. pending()
  // of 0 afterwards shows it was presented.
  p->presenter.expect(QStringLiteral("次のファイルは読み込めません。\r\n【") + p->path(QStringLiteral("img/Defult.bmp")) +
                      QStringLiteral("】\r\nプログラムのファイルまたはフォルダです。"));
  w->mnuPictrueChange_Click();
  QCOMPARE(p->presenter.pending(), 0);
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.bmp")});
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

// Placeholders in name are replaced at the start of the test, after every file here has been
// created there.
void tst_frmDefult::refusedFileKeepsThePictureSetBefore_data() {
  QTest::addColumn<QString>("name");  // {dir}: the program folder, {out}: a folder of the user's
  QTest::addColumn<QString>("reason");
  const QString own = QStringLiteral("プログラムのファイルまたはフォルダです。");
  const QString noPicture = QStringLiteral("表示できる画像ファイルではありません。");
  QTest::newRow("a text file named as a picture") << "{out}/メモ.jpg" << noPicture;
  QTest::newRow("an empty file") << "{out}/empty.bmp" << noPicture;
  QTest::newRow("a picture cut short") << "{out}/half.gif" << noPicture;
  QTest::newRow("the database") << "{dir}/PNX_MORVA.fdb" << "データベースファイルです。";
  QTest::newRow("the database through a link") << "{out}/db.jpg" << "データベースファイルです。";
  QTest::newRow("the database by a second name") << "{out}/hard.jpg" << "データベースファイルです。";
  QTest::newRow("the settings file") << "{dir}/PNX_Setting.ini" << "設定ファイルです。";
  QTest::newRow("a log file") << "{dir}/log/20261214.log" << "ログファイルです。";
  QTest::newRow("a picture among the templates") << "{dir}/xlt/logo.jpg" << own;
  QTest::newRow("the standard picture through a link") << "{out}/std.bmp" << own;
  QTest::newRow("a pipe") << "{out}/fifo.jpg" << "通常のファイルではありません（装置、パイプ、ソケットなど）。";
}

// What the program cannot show, and the program's own files however they are named, are
// refused naming the file; the picture set before stays on the screen and in img.
void tst_frmDefult::refusedFileKeepsThePictureSetBefore() {
  QFETCH(QString, name);
  QFETCH(QString, reason);
  TestProgram& program = *p;
  RunContext& ctx = *p->ctx;
  const QTemporaryDir user;
  const QString out = user.path();
  const auto at = [&](const QString& rel) { return program.path(rel); };
  // The log folder comes from the context, not from at(), and it is joined below without a
  // separator, so it must end with one for the log row's {dir}/log/ path to match.
  QVERIFY(QDir().mkpath(at("img")) && QDir().mkpath(ctx.logFolder) && QDir().mkpath(at("xlt")));
  QVERIFY(QFile::copy(picture(QStringLiteral("set.bmp"), Qt::blue), at("img/Defult.bmp")));
  // DefultBack.bmp is the standard picture that the standard command copies. The link at std.bmp
  // points to it.
  QVERIFY(QFile::copy(picture(QStringLiteral("std.png"), Qt::yellow), at("img/DefultBack.bmp")));
  // A real, readable picture that is still expected to be refused, only because it sits among the
  // program's files.
  QVERIFY(QFile::copy(picture(QStringLiteral("logo.png"), Qt::red), at("xlt/logo.jpg")));
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  };
  // The file the settings name as the database: a file is refused by its place, whatever it holds.
  write(program.databaseFile(), QByteArray(4096, '\x01'));
  write(ctx.iniFilePath, "[Error]\r\nLogLevel=4\r\n");
  write(ctx.logFolder + "20261214.log", "09:00:00 システム起動しました。\r\n");
  write(out + "/メモ.jpg", "これは画像ではありません。\r\n");
  write(out + "/empty.bmp", QByteArray());
  QFile whole(picture(QStringLiteral("whole.gif"), Qt::green));
  QVERIFY(whole.open(QIODevice::ReadOnly));
  // The first 40 bytes of a valid GIF keep the header but lose the image data.
  write(out + "/half.gif", whole.readAll().left(40));
  // A symbolic link in the user's folder, with a picture extension, that points to the database.
  QVERIFY(QFile::link(program.databaseFile(), out + "/db.jpg"));
  // A hard link is the same file under a name outside the program folder, yet this row also
  // expects the database refusal.
  QVERIFY(::link(QFile::encodeName(program.databaseFile()).constData(),
                 QFile::encodeName(out + "/hard.jpg").constData()) == 0);
  QVERIFY(QFile::link(at("img/DefultBack.bmp"), out + "/std.bmp"));
  // Opening a FIFO for reading waits until a writer opens it. The click below therefore runs
  // inside a Watchdog scope with a 60 second limit.
  QCOMPARE(::mkfifo(QFile::encodeName(out + "/fifo.jpg").constData(), 0600), 0);

  frmDefult w(ctx);
  w.resize(400, 300);
  w.Form_Load();
  w.show();
  const QStringList before = QDir(at("img")).entryList(QDir::Files, QDir::Name);
  // A copy of the database bytes taken before the click, so the check at the end can prove the
  // file was neither emptied nor replaced.
  const QByteArray database = [&] {
    QFile f(program.databaseFile());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // For example, {out}/db.jpg becomes the temporary folder's path followed by /db.jpg.
  const QString path = QString(name).replace("{dir}", program.dir()).replace("{out}", out);
  program.dialogs.answerFile(path);
  program.presenter.expect(QStringLiteral("次のファイルは読み込めません。\r\n【") + path + QStringLiteral("】\r\n") + reason);
  {
    const Watchdog guard("the picture's refusal", std::chrono::seconds(60));
    w.mnuPictrueChange_Click();
  }
  QCOMPARE(program.presenter.pending(), 0);
  QCOMPARE(program.presenter.shown.last().style, 48);
  QCOMPARE(w.pictureName(), QStringLiteral("Defult.bmp"));
  QCOMPARE(w.WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
  // The img listing and the blue Defult.bmp on disk must both be unchanged, not only the picture
  // on screen.
  QCOMPARE(QDir(at("img")).entryList(QDir::Files, QDir::Name), before);
  QCOMPARE(QImage(at("img/Defult.bmp")).pixelColor(0, 0), QColor(Qt::blue));
  QFile f(program.databaseFile());
  QVERIFY(f.open(QIODevice::ReadOnly));
  QCOMPARE(f.readAll(), database);
}

// A red Defult.jpg is present too, so this shows the standard command removes the current copy of
// another extension.
void tst_frmDefult::standardCopiesTheStandardPicture() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("std.bmp"), Qt::yellow), p->path(QStringLiteral("img/DefultBack.bmp")));
  QFile::copy(picture(QStringLiteral("own.jpg"), Qt::red), p->path(QStringLiteral("img/Defult.jpg")));
  auto w = load();
  w->mnuPictrueDefult_Click();
  // DefultBack.bmp stays as the source, and its yellow copy becomes Defult.bmp.
  QCOMPARE(imgFiles(), (QStringList{QStringLiteral("Defult.bmp"), QStringLiteral("DefultBack.bmp")}));
  QCOMPARE(w->pictureName(), QStringLiteral("Defult.bmp"));
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::yellow));
  QVERIFY(!w->linTopLine->isVisible());
}

// With no DefultBack.bmp, the current Defult.jpg is deleted first and the warning follows, so img
// ends up empty.
void tst_frmDefult::standardMissingWarnsAfterDeleting() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("own.jpg"), Qt::red), p->path(QStringLiteral("img/Defult.jpg")));
  auto w = load();
  p->presenter.expect(QStringLiteral("標準の画像ファイルが存在しません。"));
  w->mnuPictrueDefult_Click();
  QCOMPARE(p->presenter.shown.last().style, 48);
  QCOMPARE(p->presenter.shown.last().title, QStringLiteral("警告"));
  QCOMPARE(imgFiles(), QStringList());
  // The picture stays on screen until the window is loaded again.
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::red));
}

// Removing leaves img empty and brings back the top line. The change that follows checks that no
// stale name remains from Defult.gif.
void tst_frmDefult::nothingRemovesThePicture() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("own.gif"), Qt::red), p->path(QStringLiteral("img/Defult.gif")));
  auto w = load();
  w->mnuPictrueNoting_Click();
  QCOMPARE(imgFiles(), QStringList());
  QVERIFY(w->linTopLine->isVisible());
  QVERIFY(w->WaitImage->pixmap().isNull());
  // A later change finds nothing under the old name and deletes nothing else.
  p->dialogs.answerFile(picture(QStringLiteral("c.bmp"), Qt::green));
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.bmp")});
  auto again = load();
  QCOMPARE(again->pictureName(), QStringLiteral("Defult.bmp"));
}

void tst_frmDefult::rightButtonShowsTheMenu() {
  auto w = load();
  // A right press at 10,10 on WaitImage pops up mnuOption. The menu is hidden at the end so the
  // popup does not stay open.
  QTest::mousePress(w->WaitImage, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QVERIFY(w->mnuOption->isVisible());
  QStringList entries;
  for (QAction* a : w->mnuOption->actions()) entries << a->text();
  QCOMPARE(entries, (QStringList{QStringLiteral("背景変更"), QStringLiteral("標準"), QStringLiteral("背景なし")}));
  w->mnuOption->hide();
}

QTEST_MAIN(tst_frmDefult)
#include "tst_frmDefult.moc"
