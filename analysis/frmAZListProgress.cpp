/*
 * Shows one line of the analysis list in detail: read-only text boxes above a ReportGrid that
 * lists that line's records. The grid is filled with lines built by PNX_AZDetailLines from the
 * rows of the PNX_AZDetailSQL query. The constructor lays out the widgets, sets the grid up once
 * and sizes the window from the grid's column widths. Initialize sets the grid up again and then
 * runs the search, so the key setters must be called before it. Each record's lines share one
 * background colour, alternating GRID01 and GRID02. LOAD is logged on construction and UNLOAD only
 * once, by whichever of done() or the destructor runs first.
 */
#include "analysis/frmAZListProgress.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

#include "analysis/AnalysisDetail.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/grid/ReportGrid.h"
#include "schedule/ReadTransaction.h"
#include "shell/HourGlass.h"

namespace {

const QString kLogName = QStringLiteral("分析一覧詳細画面");

// NoFocus keeps the boxes out of the tab order and click focus; the dialog only displays values
// set through the property setters.
QLineEdit* textBox(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

QLabel* caption(const char* name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  return l;
}

// Twips of a text's width on the grid, with the cell's margins.
int twipsOf(const QWidget* w, const QString& text) {
  // The 16 pixels are the cell margins. Twips are pixels times 1440 divided by the DPI, so 200 px
  // of text at 96 DPI gives (200+16)*1440/96 = 3240. qMax(1, …) keeps a zero DPI from dividing by
  // zero.
  const int px = w->fontMetrics().horizontalAdvance(text) + 16;
  return qRound(px * 1440.0 / qMax(1, w->logicalDpiX()));
}

}  // namespace

frmAZListProgress::frmAZListProgress(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  // The wait cursor lasts for the whole build, including the grid set-up at the end.
  HourGlass wait;
  setObjectName(QStringLiteral("frmAZListProgress"));
  setWindowTitle(QStringLiteral("分析一覧詳細"));
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblChargeName = caption("lblChargeName", QStringLiteral("担当者名"), this);
  txtTanto = textBox("txtTanto", this);
  lblCustomer_Title = caption("lblCustomer_Title", QStringLiteral("顧客名"), this);
  txtCustomer = textBox("txtCustomer", this);
  lblAnkenName = caption("lblAnkenName", QStringLiteral("案件名"), this);
  txtAKName = textBox("txtAKName", this);
  lblDVCT = caption("lblDVCT", QStringLiteral("目的"), this);
  txtDVCT = textBox("txtDVCT", this);
  lblDV = caption("lblDV", QStringLiteral("目的内容"), this);
  txtDV = textBox("txtDV", this);
  lblTime = caption("lblTime", QStringLiteral("合計時間"), this);
  txtTime = textBox("txtTime", this);
  txtTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtTime->setMaximumWidth(160);
  cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setMinimumSize(90, 30);
  // Without auto-default the button never becomes the default, so pressing Enter in the dialog
  // does not close it through this button.
  cmdClose->setAutoDefault(false);
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);
  mfgMain = new ReportGrid(this);
  mfgMain->setObjectName(QStringLiteral("mfgMain"));

  auto* boxes = new QGridLayout;
  boxes->setHorizontalSpacing(8);
  boxes->setVerticalSpacing(4);
  boxes->addWidget(lblChargeName, 0, 0);
  boxes->addWidget(txtTanto, 0, 1);
  boxes->addWidget(lblTime, 0, 2);
  boxes->addWidget(txtTime, 0, 3);
  boxes->addWidget(lblCustomer_Title, 1, 0);
  // The customer and deal boxes span columns 1 to 3, the full width beside their captions.
  boxes->addWidget(txtCustomer, 1, 1, 1, 3);
  boxes->addWidget(lblAnkenName, 2, 0);
  boxes->addWidget(txtAKName, 2, 1, 1, 3);
  boxes->addWidget(lblDVCT, 3, 0);
  boxes->addWidget(txtDVCT, 3, 1);
  boxes->addWidget(lblDV, 3, 2);
  boxes->addWidget(txtDV, 3, 3);
  // Columns 1 and 3 share the spare width equally; the caption columns keep their natural width.
  boxes->setColumnStretch(1, 1);
  boxes->setColumnStretch(3, 1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdClose);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 8, 10, 0);
  outer->setSpacing(6);
  outer->addLayout(boxes);
  outer->addWidget(mfgMain, 1);
  outer->addLayout(buttons);
  outer->addWidget(stsMain);

  // reject() goes through done(), which logs UNLOAD.
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

  frmAZListProgress_InitializeGrid();
  // The window width is the row header, both frame edges, a 40 px allowance, then every column
  // width added on. The result gets 20 px more and a floor of 860, with the height fixed at 640.
  int width = mfgMain->verticalHeader()->width() + 2 * mfgMain->frameWidth() + 40;
  for (int c = 0; c < mfgMain->model()->columnCount(); ++c) width += mfgMain->columnWidth(c);
  resize(qMax(width + 20, 860), 640);
}

// m_unloaded stops a second UNLOAD line when done() has already run.
frmAZListProgress::~frmAZListProgress() { unload(); }

void frmAZListProgress::done(int result) {
  unload();
  QDialog::done(result);
}

void frmAZListProgress::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

QString frmAZListProgress::TNNAME() const { return txtTanto->text(); }
void frmAZListProgress::setTNNAME(const QString& v) { txtTanto->setText(v); }
QString frmAZListProgress::CSNAME() const { return txtCustomer->text(); }
void frmAZListProgress::setCSNAME(const QString& v) { txtCustomer->setText(v); }
QString frmAZListProgress::AKNAME() const { return txtAKName->text(); }
void frmAZListProgress::setAKNAME(const QString& v) { txtAKName->setText(v); }
QString frmAZListProgress::DVCTNAME() const { return txtDVCT->text(); }
void frmAZListProgress::setDVCTNAME(const QString& v) { txtDVCT->setText(v); }
QString frmAZListProgress::DVNAME() const { return txtDV->text(); }
void frmAZListProgress::setDVNAME(const QString& v) { txtDV->setText(v); }
QString frmAZListProgress::TIME() const { return txtTime->text(); }
void frmAZListProgress::setTIME(const QString& v) { txtTime->setText(v); }

void frmAZListProgress::Initialize() {
  frmAZListProgress_InitializeGrid();
  frmAZListProgress_GetData();
}

void frmAZListProgress::frmAZListProgress_InitializeGrid() {
  mfgMain->setRedraw(false);
  // Each column takes its longest usual line whole: the notes a line of the wrap width.
  const QList<int> widths = {
      qMax(3755, twipsOf(mfgMain, QStringLiteral("【あいうえおかきく】2026/12/31"))),
      qMax(1950, twipsOf(mfgMain, QStringLiteral("00:00～00:00(990,990)"))),
      qMax(1950, twipsOf(mfgMain, QStringLiteral("あいうえおかきくけこ"))),
      qMax(4245, twipsOf(mfgMain, QString(kWrapBytesOS / 2, QChar(0x6F22)))),
  };
  // The widths are in twips. Each is the larger of a fixed minimum and the measured sample, so a
  // large font widens a column but a small one never narrows it below the minimum.
  mfgMain->setColumns({QStringLiteral("氏名/日付/顧客"), QStringLiteral("時刻/時間(分)"), QStringLiteral("目的/面談"),
                       QStringLiteral("備考")},
                      widths);
  // The per-row merge flags set in GetData only take effect with merging on.
  mfgMain->setMergeCells(true);
  mfgMain->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  mfgMain->horizontalHeader()->setStretchLastSection(true);
  // Three tabs separate four empty cells, giving one blank row so the grid never shows with no
  // rows.
  mfgMain->addItem(QString(QLatin1Char('\t')).repeated(3));
  mfgMain->setRedraw(true);
}

void frmAZListProgress::frmAZListProgress_GetData() {
  HourGlass wait;
  mfgMain->setRedraw(false);
  try {
    // The read transaction lives only for the try block, ending before the redraw is turned back
    // on.
    ReadTransaction reads(m_ctx.connection.get());
    AnalysisDetailKeys keys;
    keys.tnno = m_tnno;
    keys.csno = m_csno;
    keys.akno = m_akno;
    keys.dvctno = m_dvctno;
    keys.dvno = m_dvno;
    keys.fromYmd = m_fromYmd;
    keys.toYmd = m_toYmd;
    const SqlText sql = PNX_AZDetailSQL(keys);
    QSqlQuery q = m_ctx.db().exec(sql.sql, sql.params);
    // Rows are cleared only after the query has run, so a query that throws leaves the previous
    // rows on screen.
    mfgMain->clearRows();
    const QColor odd = m_ctx.colors.color(ColorTable::GRID01);
    const QColor even = m_ctx.colors.color(ColorTable::GRID02);
    int record = 0;
    while (q.next()) {
      ++record;
      // record is counted from 1, so the first record takes the GRID01 colour, the second GRID02,
      // and so on.
      const QColor back = record % 2 == 1 ? odd : even;
      const QList<QStringList> lines = PNX_AZDetailLines(AnalysisDetailEntry::read(q));
      for (int i = 0; i < lines.size(); ++i) {
        const int row = mfgMain->addItem(lines[i]);
        // A record's first line (i = 0) is never merged; its following lines merge with it, so the
        // record reads as one block.
        mfgMain->setRowMerge(row, i > 0);
        mfgMain->setRowBackColor(row, back);
      }
    }
    // With no records, the grid gets the same blank row the set-up adds.
    if (record == 0) mfgMain->addItem(QString(QLatin1Char('\t')).repeated(3));
  } catch (const std::exception& e) {
    // Redraw is restored before the error message so the grid paints behind it; the return skips
    // the final setRedraw.
    mfgMain->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAZListProgress_GetData"), e);
    return;
  }
  mfgMain->setRedraw(true);
}
