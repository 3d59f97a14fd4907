#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include "TestProgram.h"
#include "shell/frmDefult.h"

// The standby picture's three commands on the img folder of the program folder.
class tst_frmDefult : public QObject {
  Q_OBJECT
 private slots:
  void init();
  void cleanup();
  void noImgFolderShowsTheTopLine();
  void changeCopiesTheChosenPicture();
  void changeToAnotherKindLeavesOnlyTheNewCopy();
  void changeCancelledChangesNothing();
  void changeToTheShownPictureKeepsIt();
  void standardCopiesTheStandardPicture();
  void standardMissingWarnsAfterDeleting();
  void nothingRemovesThePicture();
  void rightButtonShowsTheMenu();

 private:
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

QStringList tst_frmDefult::imgFiles() const {
  return QDir(p->path(QStringLiteral("img"))).entryList(QDir::Files, QDir::Name);
}

std::unique_ptr<frmDefult> tst_frmDefult::load() {
  auto w = std::make_unique<frmDefult>(*p->ctx);
  w->resize(400, 300);
  w->Form_Load();
  w->show();
  return w;
}

void tst_frmDefult::noImgFolderShowsTheTopLine() {
  auto w = load();
  QVERIFY(w->linTopLine->isVisible());
  QVERIFY(w->WaitImage->pixmap().isNull());
  QCOMPARE(w->pictureName(), QString());
}

void tst_frmDefult::changeCopiesTheChosenPicture() {
  auto w = load();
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
  p->dialogs.answerFile(QString());
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.bmp")});
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void tst_frmDefult::changeToTheShownPictureKeepsIt() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("x.bmp"), Qt::blue), p->path(QStringLiteral("img/Defult.bmp")));
  auto w = load();
  p->dialogs.answerFile(p->path(QStringLiteral("img/Defult.bmp")));
  w->mnuPictrueChange_Click();
  QCOMPARE(imgFiles(), QStringList{QStringLiteral("Defult.bmp")});
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::blue));
}

void tst_frmDefult::standardCopiesTheStandardPicture() {
  QDir().mkpath(p->path(QStringLiteral("img")));
  QFile::copy(picture(QStringLiteral("std.bmp"), Qt::yellow), p->path(QStringLiteral("img/DefultBack.bmp")));
  QFile::copy(picture(QStringLiteral("own.jpg"), Qt::red), p->path(QStringLiteral("img/Defult.jpg")));
  auto w = load();
  w->mnuPictrueDefult_Click();
  QCOMPARE(imgFiles(), (QStringList{QStringLiteral("Defult.bmp"), QStringLiteral("DefultBack.bmp")}));
  QCOMPARE(w->pictureName(), QStringLiteral("Defult.bmp"));
  QCOMPARE(w->WaitImage->pixmap().toImage().pixelColor(0, 0), QColor(Qt::yellow));
  QVERIFY(!w->linTopLine->isVisible());
}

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
  QTest::mousePress(w->WaitImage, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
  QVERIFY(w->mnuOption->isVisible());
  QStringList entries;
  for (QAction* a : w->mnuOption->actions()) entries << a->text();
  QCOMPARE(entries, (QStringList{QStringLiteral("背景変更"), QStringLiteral("標準"), QStringLiteral("背景なし")}));
  w->mnuOption->hide();
}

QTEST_MAIN(tst_frmDefult)
#include "tst_frmDefult.moc"
