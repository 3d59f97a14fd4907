/*
 * Shows one staff member's entries for one day as a three-column list with the day's totals below,
 * and prints that day. The caller sets the staff number and the day as a yyyyMMdd number, then
 * calls Initialize. Initialize writes the date heading and the staff name in the title, clears the
 * totals, rebuilds the grid columns and runs frmReport_List_GetData, which reads the rows and the
 * totals. Each entry takes at least three grid rows, plus one for each note line past the third.
 * The day buttons step m_ymd and run Initialize again, and the UNLOAD log line is written once, by
 * done or else by the destructor.
 */
#include "schedule/frmReport_List.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

#include "core/Codes.h"
#include "core/DateInput.h"
#include "core/Log.h"
#include "core/Lookups.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "core/TextUtil.h"
#include "platform/grid/ReportGrid.h"
#include "platform/run/MessagePresenter.h"
#include "platform/text/JapaneseEra.h"
#include "schedule/DayReport.h"
#include "schedule/ReadTransaction.h"
#include "schedule/ReportDPrint.h"
#include "shell/DateBox.h"
#include "shell/HourGlass.h"
#include "shell/StandardIcon.h"
#include "shell/TextFit.h"

namespace {

const QString kLogName = QStringLiteral("営業日報一覧画面");
const QString kCaption = QStringLiteral("営業日報一覧");

// A stored time as minutes of the day; -1 when it is no time. Three-digit times ("930") are
// read as 09:30, not as hour 93.
int minutesOf(const QString& stored) {
  QString hhmm = stored.trimmed();
  // For example, "930" becomes "0930", passes the time check and is read as "09:30", which is 9 ×
  // 60 + 30 = 570 minutes. A text that the time formatter turns into an empty string gives -1.
  if (hhmm.size() == 3) hhmm.prepend(QLatin1Char('0'));
  if (PNX_HMStringToTimeString(hhmm).isEmpty()) return -1;
  return PNX_HMStringToMinutes(hhmm.left(2) + QLatin1Char(':') + hhmm.right(2), 2, 2);
}

QLineEdit* totalBox(const char* name, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setReadOnly(true);
  box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Wide enough for five digits and the minute sign plus padding. The boxes are read-only and take
  // no focus.
  box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00000分")) + 16);
  box->setFocusPolicy(Qt::NoFocus);
  return box;
}

}  // namespace

frmReport_List::frmReport_List(RunContext& ctx, QWidget* parent)
    : QDialog(parent), frmReport_ListXls(ctx), m_ctx(ctx) {
  setObjectName(QStringLiteral("frmReport_List"));
  setWindowTitle(kCaption);
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));

  lblDate = new QLabel(this);
  lblDate->setObjectName(QStringLiteral("lblDate"));
  QFont big = lblDate->font();
  big.setPointSizeF(big.pointSizeF() * 1.3);
  big.setBold(true);
  lblDate->setFont(big);
  cmdBack = new QPushButton(this);
  cmdBack->setObjectName(QStringLiteral("cmdBack"));
  cmdBack->setIcon(PNX_StandardIcon(QStyle::SP_ArrowLeft));
  cmdBack->setToolTip(QStringLiteral("前日"));
  cmdNext = new QPushButton(this);
  cmdNext->setObjectName(QStringLiteral("cmdNext"));
  cmdNext->setIcon(PNX_StandardIcon(QStyle::SP_ArrowRight));
  cmdNext->setToolTip(QStringLiteral("翌日"));
  for (QPushButton* b : {cmdBack, cmdNext}) {
    b->setFixedSize(36, 28);
    // With autoDefault off, the Enter key in the dialog does not press a focused day button.
    b->setAutoDefault(false);
  }

  mfgMain = new ReportGrid(this);
  mfgMain->setObjectName(QStringLiteral("mfgMain"));

  txtTime = totalBox("txtTime", this);
  txtMove = totalBox("txtMove", this);
  txtPlan = totalBox("txtPlan", this);
  txtJisseki = totalBox("txtJisseki", this);
  txtCancel = totalBox("txtCancel", this);
  cmdPrint = new QPushButton(QStringLiteral("印刷"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdPrint, cmdClose}) {
    b->setMinimumSize(90, 30);
    b->setAutoDefault(false);
  }
  stsMain = new QStatusBar(this);
  stsMain->setObjectName(QStringLiteral("stsMain"));
  stsMain->setSizeGripEnabled(false);

  auto* top = new QHBoxLayout;
  top->addWidget(lblDate);
  top->addStretch(1);
  top->addWidget(cmdBack);
  top->addWidget(cmdNext);

  auto* totals = new QHBoxLayout;
  totals->setSpacing(4);
  const std::pair<const char*, QLineEdit*> boxes[] = {
      {"合計時間", txtTime}, {"移動", txtMove}, {"予定", txtPlan}, {"実績", txtJisseki}, {"取消", txtCancel}};
  for (const auto& [caption, box] : boxes) {
    totals->addWidget(new QLabel(QString::fromUtf8(caption), this));
    totals->addWidget(box);
    totals->addSpacing(10);
  }
  totals->addStretch(1);
  totals->addWidget(cmdPrint);
  totals->addWidget(cmdClose);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 8, 10, 0);
  outer->setSpacing(6);
  outer->addLayout(top);
  outer->addWidget(mfgMain, 1);
  outer->addLayout(totals);
  outer->addWidget(stsMain);

  connect(cmdBack, &QPushButton::clicked, this, [this] { moveDay(cmdBack, cmdNext, -1); });
  connect(cmdNext, &QPushButton::clicked, this, [this] { moveDay(cmdNext, cmdBack, 1); });
  connect(cmdPrint, &QPushButton::clicked, this, &frmReport_List::cmdPrint_Click);
  connect(cmdClose, &QPushButton::clicked, this, [this] {
    HourGlass wait;
    reject();
  });
  cmdPrint->setEnabled(PNX_ReportDPrintAvailable());

  // The columns are set up here already so that their widths can size the dialog; Initialize sets
  // them up again for each day.
  frmReport_List_InitializeGrid();
  // Wide enough for the grid's three columns without a horizontal scroll bar.
  int width = mfgMain->verticalHeader()->width() + 2 * mfgMain->frameWidth() + 40;
  for (int c = 0; c < mfgMain->model()->columnCount(); ++c) width += mfgMain->columnWidth(c);
  // The width is the vertical header, the frame, a 40-pixel margin and the column widths, plus 20,
  // but never less than 860 pixels. The height is 600.
  resize(qMax(width + 20, 860), 600);
}

frmReport_List::~frmReport_List() {
  // Logs UNLOAD only when done never ran, as when the dialog is destroyed without being closed.
  if (!m_unloaded) PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

void frmReport_List::done(int result) {
  // done runs for accept, reject and close alike, so the flag keeps the UNLOAD line to one.
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}

QDate frmReport_List::day() const {
  // m_ymd goes as eight digits through the slash date text to a QDate. A number that is no date
  // gives an invalid QDate, which the callers check.
  return QDate::fromString(PNX_YMDStringToDateString(QString::number(m_ymd)), QStringLiteral("yyyy/MM/dd"));
}

void frmReport_List::Initialize() {
  HourGlass wait;
  // The transaction lasts through the heading lookups and through the data read at the end of this
  // method.
  ReadTransaction reads(m_ctx.connection.get());
  try {
    const QDate d = day();
    // An invalid day leaves the heading empty.
    lblDate->setText(d.isValid() ? JapaneseEra::format(d, QStringLiteral("ggg e年 m月 d日(aaa)")) : QString());
    // The lookup gives the number 0 for a staff member it does not find.
    const QVariant found = PNX_GetDB_Tanto(m_ctx, QStringLiteral("TNNAME"), m_tnno);
    const QString name = found.typeId() == QMetaType::QString ? found.toString() : QString();
    setWindowTitle(name.isEmpty()
                       ? kCaption
                       : kCaption + QStringLiteral(" - ") + QStringLiteral("【") + name + QStringLiteral("】"));
    // The totals are emptied first, so if the read further on fails they stay blank instead of
    // showing the previous day's figures.
    for (QLineEdit* box : {txtTime, txtMove, txtPlan, txtJisseki, txtCancel}) box->clear();
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_List.Initialize"), e);
    // An error here skips both the grid rebuild and the read.
    return;
  }
  frmReport_List_InitializeGrid();
  frmReport_List_GetData();
}

void frmReport_List::frmReport_List_InitializeGrid() {
  mfgMain->setRedraw(false);
  // The notes column takes a whole line of the wrap width, so no cut line is clipped.
  const int notesPx = mfgMain->fontMetrics().horizontalAdvance(QString(kWrapBytesOS / 2, QChar(0x6F22))) + 16;
  // Pixels become twips at the screen's resolution, with a floor of 4245. For example, 600 pixels
  // at 96 dpi give 600 × 1440 / 96 = 9000 twips.
  const int notesTwips = qMax(4245, qRound(notesPx * 1440.0 / qMax(1, mfgMain->logicalDpiX())));
  mfgMain->setColumns({QStringLiteral("時刻/顧客名/案件名"), QStringLiteral("目的/面談"), QStringLiteral("備考")},
                      {4000, 2600, notesTwips});
  // The notes width as set here is kept as the base that fitNotesColumn widens from.
  m_notesWidth = mfgMain->columnWidth(2);
  mfgMain->setMergeCells(true);
  mfgMain->horizontalHeader()->setStretchLastSection(true);
  // Two tabs make one row of three empty cells, so the grid shows a blank line before any data is
  // read.
  mfgMain->addItem(QString(QLatin1Char('\t')).repeated(2));
  mfgMain->setRedraw(true);
}

QStringList frmReport_List::frmReport_List_SplitNotes(const QString& notes) {
  // Empty notes still give three empty lines, one for each of the three rows an entry always
  // takes.
  if (notes.isEmpty()) return {QString(), QString(), QString()};
  QString text = notes;
  // "\r\n" is replaced before a lone "\r", so a CR-LF line end makes one break, not two. Each
  // paragraph is then wrapped by PNX_TextWrapOS.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QStringList lines;
  for (const QString& paragraph : text.split(QLatin1Char('\n'))) lines += frmReport_List_LineSplit(paragraph);
  return lines;
}

QStringList frmReport_List::frmReport_List_LineSplit(const QString& line) { return PNX_TextWrapOS(line); }

// frmReport_List_GetData reads the columns by position: 3 and 4 the times, 5 and 6 the two move
// times, 7 the entry's contents or else the customer name, 8 and 9 CSTNNAME1 and CSTNNAME2, 10 the
// notes, 11 the deal, 12 the status, and 13 the purpose name or else the category name. The left
// joins keep entries whose customer, deal or purpose is missing. Missing times become '0' and
// missing move times 0.
const char* const kDayListSelect =
    "SELECT DR.TNNO, DR.DRYMD, DR.DRSEQ,"
    " COALESCE(DR.DRSTARTTIME,'0') AS DRSTARTTIME, COALESCE(DR.DRENDTIME,'0') AS DRENDTIME,"
    " COALESCE(DR.DRMOVETIME_B,0) AS DRMOVETIME_B, COALESCE(DR.DRMOVETIME_A,0) AS DRMOVETIME_A,"
    " CASE WHEN CHAR_LENGTH(COALESCE(DR.CONTENTS,''))=0 THEN CS.CSNAME ELSE DR.CONTENTS END CSNAME,"
    " DR.CSTNNAME1, DR.CSTNNAME2, DR.NOTES, AK.AKNAME, DV.STATUS,"
    " CASE WHEN CHAR_LENGTH(COALESCE(DV.DVNAME,''))=0 THEN CT.CTNAME ELSE DV.DVNAME END DVNAME"
    " FROM T_DR DR LEFT JOIN M_CS CS ON DR.CSNO = CS.CSNO"
    " LEFT JOIN M_CT CT ON DR.DVCTNO = CT.CTNO"
    " LEFT JOIN M_DV DV ON DR.DVNO = DV.DVNO AND DR.DVCTNO = DV.DVCTNO"
    " LEFT JOIN M_AK AK ON DR.AKNO = AK.AKNO";

void frmReport_List::frmReport_List_GetData() {
  HourGlass wait;
  int planned = 0, done = 0, cancelled = 0, minutes = 0, travel = 0, entryNo = 0;
  mfgMain->setRedraw(false);
  try {
    mfgMain->clearRows();
    // The day is matched as the text of m_ymd, and the rows come in entry sequence order.
    QSqlQuery q = m_ctx.db().exec(
        QString::fromUtf8(kDayListSelect) + QStringLiteral(" WHERE DR.TNNO = ? AND DR.DRYMD = ? ORDER BY DR.DRSEQ"),
        {m_tnno, QString::number(m_ymd)});
    const QColor odd = m_ctx.colors.color(ColorTable::GRID01);
    const QColor even = m_ctx.colors.color(ColorTable::GRID02);
    while (q.next()) {
      const QString start = q.value(3).toString();
      const QString end = q.value(4).toString();
      const int moveB = q.value(5).toInt();
      const int moveA = q.value(6).toInt();
      const QString csName = q.value(7).toString();
      const QString akName = q.value(11).toString();
      const QVariant status = q.value(12);
      const QString dvName = q.value(13).toString();
      const QStringList notes = frmReport_List_SplitNotes(q.value(10).toString());
      ++entryNo;
      // Background colours alternate per entry, not per row, so all rows of one entry share one
      // colour.
      const QColor back = entryNo % 2 == 1 ? odd : even;

      QString timeText = PNX_HMStringToTimeString(start) + QStringLiteral("～") + PNX_HMStringToTimeString(end) +
                         QStringLiteral("(%1,%2)").arg(moveB).arg(moveA);
      // When both times format to empty and both move times are 0, the text is just "～(0,0)" and
      // the cell is left empty.
      if (timeText == QStringLiteral("～(0,0)")) timeText.clear();
      const int statusCode = status.isNull() ? 0 : status.toInt();
      // With a null status, as when no purpose row joins, the cell is empty. Otherwise it holds
      // the status text in brackets followed by the purpose name.
      const QString purpose = status.isNull()
                                  ? QString()
                                  : QStringLiteral("【") + PNX_DRStatusText(statusCode) + QStringLiteral("】 ") + dvName;
      const QString blank = QStringLiteral(" ");
      // Row 0 holds the times and the purpose, row 1 the customer and CSTNNAME1, row 2 the deal
      // and CSTNNAME2, and further rows only blanks. There are as many rows as note lines, but at
      // least three, so five note lines give five rows. A blank customer or deal name is shown as
      // one space.
      const int lines = qMax(3, int(notes.size()));
      for (int i = 0; i < lines; ++i) {
        QStringList cells;
        if (i == 0)
          cells << timeText << purpose;
        else if (i == 1)
          cells << (csName.trimmed().isEmpty() ? blank : csName) << q.value(8).toString();
        else if (i == 2)
          cells << (akName.trimmed().isEmpty() ? blank : akName) << q.value(9).toString();
        else
          cells << blank << blank;
        cells << notes.value(i);
        const int row = mfgMain->addItem(cells);
        // Only the rows after an entry's first row are marked for merging.
        mfgMain->setRowMerge(row, i > 0);
        mfgMain->setRowBackColor(row, back);
      }

      // Statuses 1, 2 and 3 are counted as planned, done and cancelled; any other code is counted
      // in none of them.
      if (statusCode == 1) ++planned;
      if (statusCode == 2) ++done;
      if (statusCode == 3) ++cancelled;
      if (statusCode == 2) {
        // An entry counts its minutes only with both times; the daily report leaves entries
        // without times out as well.
        const int from = minutesOf(start);
        const int to = minutesOf(end);
        // For example, "930" to "1100" adds 660 - 570 = 90 minutes. An end before the start, or a
        // missing time, adds nothing, while the move minutes of a done entry are added regardless.
        if (from >= 0 && to >= from) minutes += to - from;
        travel += moveB + moveA;
      }
    }
    // A day with no entries still leaves one blank row.
    if (entryNo == 0) mfgMain->addItem(QString(QLatin1Char('\t')).repeated(2));
  } catch (const std::exception& e) {
    // Redraw is turned back on before the message. The totals stay as Initialize cleared them.
    mfgMain->setRedraw(true);
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_List_GetData"), e);
    return;
  }
  // The notes column is fitted after all rows are in and before redraw resumes.
  fitNotesColumn();
  mfgMain->setRedraw(true);
  txtTime->setText(QString::number(minutes) + QStringLiteral("分"));
  txtMove->setText(QString::number(travel) + QStringLiteral("分"));
  txtPlan->setText(QString::number(planned));
  txtJisseki->setText(QString::number(done));
  txtCancel->setText(QString::number(cancelled));
}

void frmReport_List::fitNotesColumn() {
  // A line of 92 bytes in wide letters (capitals, symbols) is wider than 46 kanji.
  int widest = 0;
  for (int row = 1; row <= mfgMain->maxRows(); ++row)
    widest = qMax(widest, mfgMain->fontMetrics().horizontalAdvance(mfgMain->text(3, row)));
  PNX_FitLastColumn(*mfgMain, 2, widest, m_notesWidth);
}

void frmReport_List::moveDay(QPushButton* clicked, QPushButton* opposite, int days) {
  // A press is ignored while the other button's move runs, and a step to an invalid date changes
  // nothing.
  if (!opposite->isEnabled()) return;
  const QDate d = PNX_StepDays(day(), days);
  if (!d.isValid()) return;
  {
    HourGlass wait;
    opposite->setFocus();
    clicked->setEnabled(false);
    // The print button is disabled while the new day loads and then restored to its previous
    // state, so it stays off where printing is unavailable.
    const bool printable = cmdPrint->isEnabled();
    cmdPrint->setEnabled(false);
    m_ymd = d.toString(QStringLiteral("yyyyMMdd")).toInt();
    Initialize();
    cmdPrint->setEnabled(printable);
    clicked->setEnabled(true);
    clicked->setFocus();
    // Paints at once instead of waiting for the event loop.
    repaint();
  }
}

void frmReport_List::cmdPrint_Click() {
  try {
    // When the day has no entries, a warning is shown and nothing is printed.
    if (!PNX_ExistsDR(m_ctx, m_tnno, m_ymd, 0, 0)) {
      PNX_MsgBox(m_ctx, QStringLiteral("出力するデータを表示してください。"), MsgStyle::Warning, QStringLiteral("警告"));
      return;
    }
    // The department comes from the staff member's record, not from any screen selection.
    const int bmno = PNX_GetDB_Tanto(m_ctx, QStringLiteral("BMNO"), m_tnno).toInt();
    // No hourglass of this screen around the print: it would stay on over the modal preview
    // in which the user pages and prints.
    mdlPrint_ReportD(m_ctx, day(), bmno, m_tnno, frmReport_ListXls);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmReport_List_cmdPrint_Click"), e);
  }
}
