/*
 * A read-only dialog listing the deals behind one deal figure of the progress grid. The caller
 * sets the query with setQuery, then calls Initialize, which fills the grid once from
 * PNX_ProgressDeals and reports whether any deal was found. The caller shows the dialog only when
 * Initialize returns true. Closing goes through done, which logs the unload a single time.
 */
#include "progress/frmAKProgress.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"

namespace {

const QString kScreenName = QStringLiteral("分析案件一覧画面");

// Takes a 'yyyymm' value, trims it and appends day 01, so "202604" parses as 2026-04-01 and
// becomes "2026/04". An empty or unparsable value gives an empty cell instead of an invalid date.
QString monthText(const QString& ym) {
  const QDate d = QDate::fromString(ym.trimmed() + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
  return d.isValid() ? d.toString(QStringLiteral("yyyy/MM")) : QString();
}

// A deal without an amount shows an empty cell rather than 0. Any other amount goes through its
// currency text and then PNX_FormatAmount.
QString yenText(const std::optional<qint64>& v) {
  if (!v) return {};
  QString s = PNX_FormatAmount(PNX_CurrencyText(*v));
  return s;
}

}  // namespace

// The hourglass covers building the widgets and loading the saved grid layout and colours. The
// deals themselves are listed later by Initialize.
frmAKProgress::frmAKProgress(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass hourGlass;
  setObjectName(QStringLiteral("frmAKProgress"));
  setWindowTitle(QStringLiteral("進捗詳細"));
  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  cmdClose->setAutoDefault(false);
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(spdList, 1);
  layout->addLayout(buttons);
  layout->addWidget(stsMain);
  resize(1010, 420);
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);
  PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" LOAD"));
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmAKProgress"));
  PNX_GridSetColors(m_ctx, *spdList);
}

frmAKProgress::~frmAKProgress() = default;

// Only stores the query. Nothing is read until Initialize runs.
void frmAKProgress::setQuery(const ProgressSelection& sel, ProgressDealGroup group, const QDate& checkpoint) {
  m_sel = sel;
  m_group = group;
  m_checkpoint = checkpoint;
}

// m_listed keeps a second call from listing the deals again. Later calls only answer from the rows
// already in the grid.
bool frmAKProgress::Initialize() {
  if (!m_listed) {
    frmAKProgress_Indication();
    m_listed = true;
  }
  return spdList->maxRows() > 0;
}

// Redraw stays off while rows are added, and the row count is reset first so a listing never adds
// to old rows.
void frmAKProgress::frmAKProgress_Indication() {
  HourGlass hourGlass;
  spdList->setRedraw(false);
  spdList->setMaxRows(0);
  try {
    for (const ProgressDeal& d : PNX_ProgressDeals(m_ctx.db(), m_sel, m_group, m_checkpoint)) {
      const int r = spdList->addRow();
      spdList->setRowTexts(r, {QString::number(d.akno), d.akname, d.tnname, d.csname, monthText(d.jcym),
                               monthText(d.urym), PNX_AKRankText(QString::number(d.kakudo)), yenText(d.uriage),
                               yenText(d.arari)});
    }
  } catch (const std::exception& e) {
    // Redraw is turned back on before the error is reported, so the rows listed before the failure
    // stay visible.
    spdList->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmAKProgress_Indication"), e);
    return;
  }
  spdList->setRedraw(true);
}

// reject, accept and closing all arrive here. m_unloaded writes the unload log once, and a failing
// log write cannot stop the dialog from closing.
void frmAKProgress::done(int r) {
  if (!m_unloaded) {
    m_unloaded = true;
    try {
      PNX_WriteLog(m_ctx, kScreenName + QStringLiteral(" UNLOAD"));
    } catch (...) {
    }
  }
  QDialog::done(r);
}
