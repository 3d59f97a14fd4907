/*
 * Shows the standby picture from the img folder of the program folder and lets a right-click menu
 * replace it with a chosen image or the standard picture, or remove it. Form_Load must run after
 * setFORMMENU: it places the window below that menu, then shows the first Defult.* file by name,
 * or the blue top line when there is none. m_pictureName holds the file name last found or
 * written. Each menu handler removes that file when it puts another picture in place or clears the
 * picture, so a later Form_Load finds the picture last chosen.
 */
#include "shell/frmDefult.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/FileDialogs.h"
#include "core/MsgBox.h"
#include "core/OutputFile.h"
#include "core/RunContext.h"
#include "platform/run/DialogRunner.h"
#include "shell/ScreenManagement.h"

frmDefult::frmDefult(RunContext& ctx, QWidget* parent) : QWidget(parent), m_ctx(ctx) {
  setObjectName(QStringLiteral("frmDefult"));
  setWindowTitle(QStringLiteral("待受画面"));
  // With auto-fill on, the white palette shows wherever no picture is drawn, for example after
  // 背景なし clears the label.
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  // A one-pixel blue rule marking the top edge. It is shown only while there is no picture.
  linTopLine = new QFrame(this);
  linTopLine->setObjectName(QStringLiteral("linTopLine"));
  linTopLine->setFixedHeight(1);
  linTopLine->setStyleSheet(QStringLiteral("background-color: #0000ff;"));
  linTopLine->hide();
  WaitImage = new QLabel(this);
  WaitImage->setObjectName(QStringLiteral("WaitImage"));
  // Scaled contents with an Ignored size policy stretch the picture over whatever space the layout
  // gives it, and the picture's own pixel size never makes the window grow. The 1×1 minimum lets
  // the picture shrink to almost nothing.
  WaitImage->setScaledContents(true);
  WaitImage->setMinimumSize(1, 1);
  WaitImage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // The filter catches right-clicks on the picture to open mnuOption.
  WaitImage->installEventFilter(this);
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(linTopLine);
  // Stretch 1 gives the picture all the height that the line and the status bar leave.
  layout->addWidget(WaitImage, 1);
  layout->addWidget(stsMain);

  mnuOption = new QMenu(this);
  mnuOption->setObjectName(QStringLiteral("mnuOption"));
  mnuPictrueChange = mnuOption->addAction(QStringLiteral("背景変更"));
  mnuPictrueChange->setObjectName(QStringLiteral("mnuPictrueChange"));
  mnuPictrueDefult = mnuOption->addAction(QStringLiteral("標準"));
  mnuPictrueDefult->setObjectName(QStringLiteral("mnuPictrueDefult"));
  mnuPictrueNoting = mnuOption->addAction(QStringLiteral("背景なし"));
  mnuPictrueNoting->setObjectName(QStringLiteral("mnuPictrueNoting"));
  connect(mnuPictrueChange, &QAction::triggered, this, &frmDefult::mnuPictrueChange_Click);
  connect(mnuPictrueDefult, &QAction::triggered, this, &frmDefult::mnuPictrueDefult_Click);
  connect(mnuPictrueNoting, &QAction::triggered, this, &frmDefult::mnuPictrueNoting_Click);
}

QString frmDefult::imgFolder() const {
  // Built from the program folder rather than the current folder, which the login screen moves to
  // the documents folder.
  return QDir(m_ctx.programDir).filePath(QStringLiteral("img"));
}

void frmDefult::Form_Load() {
  PNX_FormResize(m_ctx, this, m_formMenu, true);
  const QStringList found =
      QDir(imgFolder()).entryList({QStringLiteral("Defult.*")}, QDir::Files, QDir::Name);
  m_pictureName = found.isEmpty() ? QString() : found.first();
  const QString file = QDir(imgFolder()).filePath(m_pictureName);
  if (!m_pictureName.isEmpty() && QFileInfo(file).isFile()) {
    showPicture(file);
  } else {
    linTopLine->show();
  }
}

void frmDefult::showPicture(const QString& file) {
  QPixmap pm(file);
  WaitImage->setPixmap(pm);
}

bool frmDefult::eventFilter(QObject* watched, QEvent* event) {
  if (watched == WaitImage && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      mnuOption->popup(e->globalPosition().toPoint());
      // Returning true keeps the label from seeing the right-press. Every other event goes on to
      // the base filter.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

namespace {

// Copies `from` to `to` through a file beside it, renamed into place only once whole.
bool copyWhole(const QString& from, const QString& to) {
  QFile source(from);
  // QSaveFile writes to a temporary file. If commit is never reached, its destructor discards that
  // file, so the target keeps its old contents.
  QSaveFile copy(to);
  if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) return false;
  char buffer[64 * 1024];
  // The loop ends when read returns 0 at the end of the file. A return of -1 is a read error and
  // ends the copy without commit.
  for (qint64 n; (n = source.read(buffer, sizeof buffer)) != 0;) {
    if (n < 0 || copy.write(buffer, n) != n) return false;
  }
  return copy.commit();
}

}  // namespace

void frmDefult::mnuPictrueChange_Click() {
  const QString chosen = PNX_OpenFileName(m_ctx, this, QStringLiteral("ファイルを開く"), QString(), QString(),
                                          QStringLiteral("イメージファイル (*.jpg *.bmp *.gif *.JPG *.BMP *.GIF)"));
  if (chosen.isEmpty()) return;
  // A device, a pipe or a file under /proc would keep the reading below waiting for ever.
  if (!PNX_InputFileAllowed(m_ctx, chosen)) return;
  // The program's own files are never copied into its folder, the picture shown among them.
  const QString own = PNX_ProgramFileRefusal(m_ctx, chosen);
  if (!own.isEmpty()) {
    PNX_InputFileRefused(m_ctx, chosen, own);
    return;
  }
  QImageReader reader(chosen);
  // The format is judged from the bytes, so a PNG named .jpg still decodes. The image decoded here
  // is the one shown, so the copy is never read again.
  reader.setDecideFormatFromContent(true);
  const QImage picture = reader.read();
  if (picture.isNull()) {
    PNX_InputFileRefused(m_ctx, chosen, QStringLiteral("表示できる画像ファイルではありません。"));
    return;
  }
  // From here on a failing step is passed over. The copy is put in place whole, and the
  // picture set before goes only once it is: a failed copy leaves it as it was.
  const QDir img(imgFolder());
  // The name keeps the chosen file's suffix: picking C:/pics/sea.JPG writes Defult.JPG.
  const QString name = QStringLiteral("Defult.") + QFileInfo(chosen).suffix();
  QDir().mkpath(img.path());
  if (!copyWhole(chosen, img.filePath(name))) return;
  // The old file is removed only when its name differs, because a file with the same name was just
  // overwritten by the copy. For example, Defult.bmp is removed when Defult.jpg replaces it.
  if (!m_pictureName.isEmpty() && m_pictureName != name) QFile::remove(img.filePath(m_pictureName));
  WaitImage->setPixmap(QPixmap::fromImage(picture));
  m_pictureName = name;
  linTopLine->hide();
}

void frmDefult::mnuPictrueDefult_Click() {
  const QDir img(imgFolder());
  if (!m_pictureName.isEmpty() && QFileInfo(img.filePath(m_pictureName)).isFile())
    QFile::remove(img.filePath(m_pictureName));
  const QString standard = img.filePath(QStringLiteral("DefultBack.bmp"));
  if (!QFileInfo(standard).isFile()) {
    PNX_MsgBox(m_ctx, QStringLiteral("標準の画像ファイルが存在しません。"), 48, QStringLiteral("警告"));
    return;
  }
  const QString target = img.filePath(QStringLiteral("Defult.bmp"));
  // QFile::copy does not overwrite an existing file, so the target is removed first.
  QFile::remove(target);
  QFile::copy(standard, target);
  showPicture(target);
  m_pictureName = QStringLiteral("Defult.bmp");
  linTopLine->hide();
}

void frmDefult::mnuPictrueNoting_Click() {
  const QDir img(imgFolder());
  if (!m_pictureName.isEmpty() && QFileInfo(img.filePath(m_pictureName)).isFile())
    QFile::remove(img.filePath(m_pictureName));
  // The file name in m_pictureName stays as it is. Only the file and the label are cleared.
  linTopLine->show();
  WaitImage->clear();
}
