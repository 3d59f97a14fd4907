#include "shell/frmAbout.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "pnx_version.h"

namespace {

QPixmap programIcon() {
  // The icon is painted in code: a transparent 48-pixel square, a rounded rectangle inset 2 pixels
  // with a blue diagonal gradient, and one bold white character centred on it.
  QPixmap pm(48, 48);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 48, 48);
  g.setColorAt(0, QColor(16, 58, 120));
  g.setColorAt(1, QColor(70, 130, 200));
  p.setBrush(g);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(2, 2, 44, 44), 8, 8);
  p.setPen(Qt::white);
  QFont f = QApplication::font();
  f.setPointSize(20);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, QStringLiteral("カ"));
  return pm;
}

}  // namespace

frmAbout::frmAbout(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  // The wait cursor stays up while the widgets are built and is restored at the constructor's end.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  setObjectName(QStringLiteral("frmAbout"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  PNX_WriteLog(m_ctx, QStringLiteral("バージョン情報画面 LOAD"));

  picIcon = new QLabel(this);
  picIcon->setObjectName(QStringLiteral("picIcon"));
  picIcon->setPixmap(programIcon());
  picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  lblTitle = new QLabel(this);
  lblTitle->setObjectName(QStringLiteral("lblTitle"));
  QFont tf = lblTitle->font();
  // The title is six points larger than the label's default size.
  tf.setPointSize(tf.pointSize() + 6);
  tf.setBold(true);
  lblTitle->setFont(tf);
  lblVersion = new QLabel(this);
  lblVersion->setObjectName(QStringLiteral("lblVersion"));
  lblDescription = new QLabel(this);
  lblDescription->setObjectName(QStringLiteral("lblDescription"));
  lblDescription->setWordWrap(true);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  lblDisclaimer = new QLabel(
      QStringLiteral("警告: このコンピュータ プログラムは著作権法および国際条約で保護されています。"
                     "このプログラムの全部または一部を無断で複製したり、無断で複製物を頒布したりすると、"
                     "著作権の侵害となりますのでご注意ください。"),
      this);
  lblDisclaimer->setObjectName(QStringLiteral("lblDisclaimer"));
  lblDisclaimer->setWordWrap(true);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  // OK is the default button, so Enter closes the dialog.
  cmdOK->setDefault(true);
  cmdOK->setMinimumWidth(110);
  cmdSysInfo = new QPushButton(QStringLiteral("ｼｽﾃﾑ情報(&S)..."), this);
  cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
  cmdSysInfo->setMinimumWidth(110);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);

  auto* texts = new QVBoxLayout;
  texts->addWidget(lblTitle);
  texts->addWidget(lblVersion);
  texts->addWidget(lblDescription);
  texts->addStretch();
  auto* head = new QHBoxLayout;
  head->addWidget(picIcon);
  head->addSpacing(8);
  // Stretch factor 1 gives the texts all the width beside the icon, and the stretch below them
  // keeps them at the top.
  head->addLayout(texts, 1);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdSysInfo);
  auto* foot = new QHBoxLayout;
  // The disclaimer takes the width left of the buttons and wraps within it.
  foot->addWidget(lblDisclaimer, 1);
  foot->addSpacing(12);
  foot->addLayout(buttons);
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(16, 16, 16, 12);
  top->addLayout(head);
  top->addSpacing(6);
  top->addWidget(line);
  top->addLayout(foot);

  const QString product = QStringLiteral("カルドナ");
  setWindowTitle(product + QStringLiteral("のﾊﾞｰｼﾞｮﾝ情報"));
  // The version reads major.minor.patch from the three build macros, for example 1.2.3 for 1, 2
  // and 3.
  lblVersion->setText(QStringLiteral("ﾊﾞｰｼﾞｮﾝ %1.%2.%3").arg(PNX_VERSION_MAJOR).arg(PNX_VERSION_MINOR).arg(PNX_VERSION_PATCH));
  lblTitle->setText(product);
  // The width is fixed first, and the height is then read from sizeHint after every text is set,
  // so the height fits the final texts.
  setFixedWidth(460);
  setFixedHeight(sizeHint().height());
  QApplication::restoreOverrideCursor();
}

frmAbout::~frmAbout() {
  // Pairs with the LOAD line written by the constructor.
  PNX_WriteLog(m_ctx, QStringLiteral("バージョン情報画面 UNLOAD"));
}

void frmAbout::reject() {
  // Esc closes the dialog as OK does.
  accept();
}

void frmAbout::StartSysInfo() {
  PNX_MsgBox(m_ctx, QStringLiteral("現時点ではｼｽﾃﾑ情報を使用できません"), 48, QStringLiteral("警告"));
}
