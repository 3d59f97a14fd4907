/*
 * Builds and runs the report dialog: a condition group (department, staff member, date range), an
 * output group (print or CSV with a file path and a folder button), a report group (daily or
 * weekly), and the run and cancel buttons. Initialize loads the dialog once, on first show or when
 * called earlier, and logs LOAD; unload logs UNLOAD once. The option handlers keep one rule: CSV
 * exists only for the daily report, and the end date and file controls appear only with CSV.
 * cmdPrint_Click validates the input and then either prints or writes the CSV file. The generated
 * file name follows the choices until the user names a file in the save dialog.
 */
#include "calendar/frmPRReport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "calendar/ReportPrint.h"
#include "core/CsvFile.h"
#include "core/FileDialogs.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/run/Clock.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "schedule/DayReport.h"
#include "shell/ComboFill.h"
#include "shell/DateBox.h"
#include "shell/DateInput.h"
#include "shell/EscapeGuard.h"
#include "shell/HourGlass.h"
#include "shell/StandardIcon.h"

namespace {

// Prefix of the LOAD and UNLOAD log lines.
const QString kLogName = QStringLiteral("帳票印刷画面");

// The key of the chosen entry; 0 for the blank first entry or none.
int chosenKey(const QComboBox* cmb) { return cmb->currentIndex() > 0 ? cmb->currentData().toInt() : 0; }

DateBox* datePicker(QWidget* parent, const char* name) {
  auto* d = new DateBox(DateBox::Day, parent);
  d->setObjectName(QLatin1String(name));
  return d;
}

QRadioButton* option(QWidget* parent, const char* name, const QString& caption) {
  auto* o = new QRadioButton(caption, parent);
  o->setObjectName(QLatin1String(name));
  return o;
}

}  // namespace

// The report member is built from the same context before init creates the widgets.
frmPRReport::frmPRReport(RunContext& ctx, QWidget* parent) : QDialog(parent), frmPRReportXlsPR(ctx), m_ctx(ctx) {
  init();
}

frmPRReport::~frmPRReport() {
  // A dialog that was loaded logs its unload however it ends.
  if (m_loaded) unload();
}

void frmPRReport::init() {
  setObjectName(QStringLiteral("frmPRReport"));
  setWindowTitle(QStringLiteral("帳票印刷"));
  // Drops the title bar's help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  fraCondition = new QGroupBox(QStringLiteral("条件"), this);
  fraCondition->setObjectName(QStringLiteral("fraCondition"));
  cmbBumon = new QComboBox(fraCondition);
  cmbBumon->setObjectName(QStringLiteral("cmbBumon"));
  cmbBumon->setMinimumWidth(240);
  txtBumon = new QLineEdit(fraCondition);
  txtBumon->setObjectName(QStringLiteral("txtBumon"));
  txtBumon->setReadOnly(true);
  txtBumon->hide();
  cmbTanto = new QComboBox(fraCondition);
  cmbTanto->setObjectName(QStringLiteral("cmbTanto"));
  txtTanto = new QLineEdit(fraCondition);
  txtTanto->setObjectName(QStringLiteral("txtTanto"));
  txtTanto->setReadOnly(true);
  txtTanto->hide();
  dtpFrom = datePicker(fraCondition, "dtpFrom");
  lblMark = new QLabel(QStringLiteral("～"), fraCondition);
  lblMark->setObjectName(QStringLiteral("lblMark"));
  dtpTo = datePicker(fraCondition, "dtpTo");

  auto* condition = new QGridLayout(fraCondition);
  condition->addWidget(new QLabel(QStringLiteral("部門名"), fraCondition), 0, 0);
  condition->addWidget(cmbBumon, 0, 1);
  condition->addWidget(new QLabel(QStringLiteral("担当者名"), fraCondition), 1, 0);
  condition->addWidget(cmbTanto, 1, 1);
  condition->addWidget(new QLabel(QStringLiteral("年月日"), fraCondition), 2, 0);
  auto* dates = new QHBoxLayout;
  dates->addWidget(dtpFrom);
  dates->addWidget(lblMark);
  dates->addWidget(dtpTo);
  dates->addStretch(1);
  condition->addLayout(dates, 2, 1);
  // Column 1 takes any extra width, so the combos and dates widen with the dialog.
  condition->setColumnStretch(1, 1);

  fraSelectOutPut = new QGroupBox(QStringLiteral("出力選択"), this);
  fraSelectOutPut->setObjectName(QStringLiteral("fraSelectOutPut"));
  optPrint = option(fraSelectOutPut, "optPrint", QStringLiteral("印刷"));
  optCSV = option(fraSelectOutPut, "optCSV", QStringLiteral("CSV"));
  lblFileName = new QLineEdit(fraSelectOutPut);
  lblFileName->setObjectName(QStringLiteral("lblFileName"));
  lblFileName->setReadOnly(true);
  lblFileName->setPlaceholderText(QStringLiteral("出力するファイルを指定してください"));
  cmdFolder = new QToolButton(fraSelectOutPut);
  cmdFolder->setObjectName(QStringLiteral("cmdFolder"));
  cmdFolder->setIcon(PNX_StandardIcon(QStyle::SP_DirOpenIcon));
  cmdFolder->setToolTip(QStringLiteral("出力先のファイルを指定します"));
  auto* output = new QGridLayout(fraSelectOutPut);
  auto* kinds = new QHBoxLayout;
  kinds->addWidget(optPrint);
  kinds->addSpacing(16);
  kinds->addWidget(optCSV);
  kinds->addStretch(1);
  output->addLayout(kinds, 0, 0, 1, 2);
  output->addWidget(lblFileName, 1, 0);
  output->addWidget(cmdFolder, 1, 1);
  // The CSV controls keep their place while hidden, so the dialog does not jump.
  for (QWidget* w : {static_cast<QWidget*>(lblFileName), static_cast<QWidget*>(cmdFolder),
                     static_cast<QWidget*>(lblMark), static_cast<QWidget*>(dtpTo)}) {
    QSizePolicy p = w->sizePolicy();
    p.setRetainSizeWhenHidden(true);
    w->setSizePolicy(p);
  }

  fraSelectPrint = new QGroupBox(QStringLiteral("印刷選択"), this);
  fraSelectPrint->setObjectName(QStringLiteral("fraSelectPrint"));
  optReport_D = option(fraSelectPrint, "optReport_D", QStringLiteral("営業日報"));
  optReport_W = option(fraSelectPrint, "optReport_W", QStringLiteral("週報"));
  auto* reports = new QVBoxLayout(fraSelectPrint);
  reports->addWidget(optReport_D);
  reports->addWidget(optReport_W);
  reports->addStretch(1);

  cmdPrint = new QPushButton(QStringLiteral("実行"), this);
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  // Enter in the dialog presses 実行.
  cmdPrint->setDefault(true);
  cmdClose = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdClose->setObjectName(QStringLiteral("cmdClose"));
  for (QPushButton* b : {cmdPrint, cmdClose}) b->setMinimumWidth(90);

  auto* choices = new QHBoxLayout;
  // The output group gets three parts of the width for every one part of the report group.
  choices->addWidget(fraSelectOutPut, 3);
  choices->addWidget(fraSelectPrint, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdPrint);
  buttons->addWidget(cmdClose);
  auto* main = new QVBoxLayout(this);
  main->addWidget(fraCondition);
  main->addLayout(choices);
  main->addLayout(buttons);
  setMinimumWidth(460);

  // Starting state: print and the daily report. Initialize switches to weekly when REPORTNO is 1.
  optPrint->setChecked(true);
  optReport_D->setChecked(true);

  connect(optCSV, &QRadioButton::clicked, this, &frmPRReport::optCSV_Click);
  connect(optPrint, &QRadioButton::clicked, this, &frmPRReport::optPrint_Click);
  connect(optReport_D, &QRadioButton::clicked, this, &frmPRReport::optReport_D_Click);
  connect(optReport_W, &QRadioButton::clicked, this, &frmPRReport::optReport_W_Click);
  // activated is emitted for user selections only, not for setCurrentIndex from code.
  connect(cmbBumon, &QComboBox::activated, this, &frmPRReport::cmbBumon_Click);
  connect(cmbTanto, &QComboBox::activated, this, &frmPRReport::cmbTanto_Click);
  // The dates are in the generated name as much as the department and the staff member.
  connect(dtpFrom, &DateBox::dateChanged, this, &frmPRReport::rebuildFileName);
  connect(dtpTo, &DateBox::dateChanged, this, &frmPRReport::rebuildFileName);
  connect(cmdFolder, &QToolButton::clicked, this, &frmPRReport::cmdFolder_Click);
  connect(cmdPrint, &QPushButton::clicked, this, &frmPRReport::cmdPrint_Click);
  connect(cmdClose, &QPushButton::clicked, this, &frmPRReport::cmdClose_Click);
}

void frmPRReport::Initialize() {
  // showEvent runs on every show, and callers may run this first through Q_INVOKABLE; the flag
  // makes only the first call count.
  if (m_loaded) return;
  m_loaded = true;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" LOAD"));
  HourGlass hourGlass;
  // An invalid (unset) SelectDate falls back to today, so both pickers always start on a valid
  // date.
  const QDate date = m_selectDate.isValid() ? m_selectDate : m_ctx.clock.today();
  dtpFrom->setDate(date);
  dtpTo->setDate(date);
  // Any REPORTNO other than 0 or 1 keeps the daily report that init checked.
  if (m_reportNo == 0)
    choose(optReport_D);
  else if (m_reportNo == 1)
    choose(optReport_W);
  // A failure in the department and staff fill is reported, and the load still finishes with
  // whatever the combos then hold.
  try {
    PNX_ComboSet_Bumon(m_ctx, cmbBumon, false, -1);
    PNX_ComboBoxSelect(cmbBumon, m_bumonNo);
    PNX_ComboBoxSelect(cmbTanto, m_tantoNo);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmPRReport_Load"), e);
  }
  // With print checked this hides the file path, folder button, the mark and the end date.
  setCsvControlsVisible(!optPrint->isChecked());
  PNX_Combo_ChangeHeight(this);
  PNX_UserLblVisibleSet(m_ctx, this);
  EscapeGuard::loaded(this);
}

void frmPRReport::showEvent(QShowEvent* event) {
  Initialize();
  // Loading runs before the base handler, so the controls are filled when the window appears.
  QDialog::showEvent(event);
}

void frmPRReport::done(int result) {
  // Both accept and reject pass through done, so any way of closing logs UNLOAD; m_unloaded stops
  // the destructor from logging a second time.
  unload();
  QDialog::done(result);
}

void frmPRReport::unload() {
  if (m_unloaded) return;
  m_unloaded = true;
  PNX_WriteLog(m_ctx, kLogName + QStringLiteral(" UNLOAD"));
}

// ---- Output and report choices ----

void frmPRReport::choose(QRadioButton* option) {
  // setChecked does not emit clicked, so the matching reaction is called here directly.
  option->setChecked(true);
  if (option == optCSV)
    optCSV_Click();
  else if (option == optPrint)
    optPrint_Click();
  else if (option == optReport_D)
    optReport_D_Click();
  else if (option == optReport_W)
    optReport_W_Click();
}

// The end date only matters for CSV (printing uses dtpFrom alone), so it hides together with the
// file controls.
void frmPRReport::setCsvControlsVisible(bool visible) {
  for (QWidget* w : {static_cast<QWidget*>(lblFileName), static_cast<QWidget*>(cmdFolder),
                     static_cast<QWidget*>(lblMark), static_cast<QWidget*>(dtpTo)})
    w->setVisible(visible);
}

void frmPRReport::optCSV_Click() { setCsvControlsVisible(true); }

void frmPRReport::optPrint_Click() {
  // The CSV option is offered only while the daily report is chosen.
  optCSV->setVisible(optReport_D->isChecked());
  setCsvControlsVisible(false);
}

void frmPRReport::optReport_D_Click() {
  // Brings back the CSV option that the weekly report hid.
  if (optCSV->isHidden()) optCSV->setVisible(true);
}

void frmPRReport::optReport_W_Click() {
  // The weekly report has no CSV output, so a checked CSV moves back to print first;
  // optPrint_Click then hides optCSV because the daily report is no longer checked.
  if (optCSV->isChecked()) choose(optPrint);
  setCsvControlsVisible(false);
  optCSV->setVisible(false);
}

// ---- Department, staff and the file name ----

void frmPRReport::cmbBumon_Click() {
  try {
    // Refills the staff list for the chosen department. On failure the error is shown and the name
    // is still rebuilt.
    PNX_ComboSet_Tanto(m_ctx, cmbTanto, cmbBumon, false);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmPRReport_cmbBumon_Click"), e);
  }
  rebuildFileName();
}

void frmPRReport::cmbTanto_Click() { rebuildFileName(); }

QString frmPRReport::csvFileName() const {
  // Shape: <from yyyyMMdd>-<to yyyyMMdd>_<department>[_<staff>]_営業日報.csv. The staff part is added
  // only when a real entry (index > 0) is chosen.
  QString name = dtpFrom->date().toString(QStringLiteral("yyyyMMdd")) + u'-' +
                 dtpTo->date().toString(QStringLiteral("yyyyMMdd")) + u'_' + PNX_FileNamePart(cmbBumon->currentText());
  if (cmbTanto->currentIndex() > 0) name += u'_' + PNX_FileNamePart(cmbTanto->currentText());
  return name + QStringLiteral("_営業日報.csv");
}

// Only a generated name follows the choices: a name the user gave in the save dialog stays.
void frmPRReport::rebuildFileName() {
  // Nothing is generated while the field is empty, so the first name comes from the folder button;
  // a name the user gave is kept too.
  if (lblFileName->text().trimmed().isEmpty() || m_nameGiven) return;
  lblFileName->setText(QDir(PNX_FileDialogFolder(m_ctx, m_folder)).filePath(csvFileName()));
}

void frmPRReport::cmdFolder_Click() {
  // With no file shown, the save dialog gets no start folder and the generated name; otherwise it
  // gets the shown file's folder and name.
  const bool none = lblFileName->text().trimmed().isEmpty();
  const QFileInfo shown(lblFileName->text());
  const OutputTarget target =
      PNX_SaveFileName(m_ctx, this, QStringLiteral("名前を付けて保存"), none ? QString() : shown.absolutePath(),
                       none ? csvFileName() : shown.fileName(), QStringLiteral("CSVファイル(*.csv);;すべてのファイル(*.*)"));
  if (target.isEmpty()) return;  // cancelled: path and folder stay
  const QString chosen = target.chosen();
  m_target = target;
  // The name proposed and taken as it was is still the generated one.
  m_nameGiven = QFileInfo(chosen).fileName() != csvFileName();
  lblFileName->setText(chosen);
  // The chosen file's folder is remembered for later generated names.
  m_folder = QFileInfo(chosen).absolutePath();
}

// ---- Run and close ----

QList<int> frmPRReport::chosenStaff() const {
  // Either the one staff member shown, or every entry from index 1 (skipping the blank first one).
  // Example: entries blank, A, B with blank chosen give A's and B's keys.
  QList<int> keys;
  if (!cmbTanto->currentText().trimmed().isEmpty()) {
    keys.append(cmbTanto->currentData().toInt());
  } else {
    for (int i = 1; i < cmbTanto->count(); ++i) keys.append(cmbTanto->itemData(i).toInt());
  }
  return keys;
}

void frmPRReport::cmdPrint_Click() {
  // A department is required for every output.
  if (cmbBumon->currentText().trimmed().isEmpty()) {
    PNX_MsgBox(m_ctx, QStringLiteral("部門を選択してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    cmbBumon->setFocus();
    return;
  }
  // Printing needs no file or date range; chosenKey turns the blank entries into 0.
  if (!optCSV->isChecked()) {
    HourGlass hourGlass;
    if (optReport_D->isChecked())
      PNX_ReportD_Print(m_ctx, dtpFrom->date(), chosenKey(cmbBumon), chosenKey(cmbTanto), frmPRReportXlsPR);
    else
      frmPRReport_ReportW_Print();
    return;
  }
  if (lblFileName->text().isEmpty()) {
    PNX_MsgBox(m_ctx, QStringLiteral("ファイル名を指定してください。"), MsgStyle::Warning, QStringLiteral("警告"));
    cmdFolder->setFocus();
    return;
  }
  // The range must not run backwards; focus goes back to the start date.
  if (dtpFrom->date() > dtpTo->date()) {
    PNX_MsgBox(m_ctx, QStringLiteral("開始日が終了日より前の日付です。"), MsgStyle::Warning, QStringLiteral("警告"));
    dtpFrom->setFocus();
    return;
  }
  try {
    // The data check comes before the file check and the question, so nobody is asked about a file
    // that would get no rows. An exception here stops the run.
    if (!PNX_ReportD_CSVExists(m_ctx, chosenStaff(), dtpFrom->date(), dtpTo->date())) {
      PNX_MsgBox(m_ctx, QStringLiteral("CSVに出力する日報がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
      return;
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmPRReport_cmdPrint_Click"), e);
    return;
  }
  const QString path = lblFileName->text();
  // The file is checked before the question: a refusal after はい would ask for nothing. A
  // generated name is resolved here, one chosen in the dialog was there.
  const OutputTarget target = PNX_ShownTarget(path, m_target);
  // A refused target ends the run before the question.
  if (!PNX_CsvTargetAllowed(m_ctx, target)) return;
  if (PNX_MsgBox(m_ctx,
                 QStringLiteral("【日報】を【") + path + QStringLiteral("】にCSV出力します。\r\nよろしいですか？"),
                 MsgStyle::YesNo | MsgStyle::Question, QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  HourGlass hourGlass;
  // The success message appears only when a file was written; the fallback warning appears only
  // when the writer showed nothing itself.
  if (frmPRReport_ReportD_CSVOutput(target, m_folder))
    PNX_MsgBox(m_ctx, QStringLiteral("【日報】を【") + path + QStringLiteral("】にCSV出力しました。"),
               MsgStyle::Information, QStringLiteral("確認"));
  else if (!CSVWarned)
    PNX_MsgBox(m_ctx, QStringLiteral("CSVに出力する日報がありません。"), MsgStyle::Warning, QStringLiteral("警告"));
  // The dialog stays open across runs, so the flag is cleared for the next one.
  CSVWarned = false;
}

void frmPRReport::cmdClose_Click() {
  HourGlass hourGlass;
  // reject goes through done, which logs the unload.
  reject();
}

// ---- The routines the prints use ----

void frmPRReport::frmPRReport_ReportW_Print() {
  ReportWRequest req;
  req.date = dtpFrom->date();
  req.bumonText = cmbBumon->currentText();
  req.tantoText = cmbTanto->currentText();
  // Staff mode means a named staff member; otherwise every listed staff member from index 1 is
  // sent with key and name.
  req.staffMode = !req.tantoText.trimmed().isEmpty();
  if (req.staffMode) {
    req.staff.append({cmbTanto->currentData().toInt(), cmbTanto->currentText()});
  } else {
    for (int i = 1; i < cmbTanto->count(); ++i) req.staff.append({cmbTanto->itemData(i).toInt(), cmbTanto->itemText(i)});
  }
  PNX_ReportW_Print(m_ctx, frmPRReportXlsPR, req);
}

bool frmPRReport::frmPRReport_ReportD_CSVOutput(const OutputTarget& path, const QString& folder) {
  const ReportCsvResult result =
      PNX_ReportD_WriteCSV(m_ctx, path, folder, chosenStaff(), dtpFrom->date(), dtpTo->date(),
                           QStringLiteral("frmPRReport_frmPRReport_ReportD_CSVOutput"));
  // Its own warning or error has been shown: the caller adds none.
  if (result == ReportCsvResult::Warned || result == ReportCsvResult::Failed) CSVWarned = true;
  // Only Written counts as success; Warned and Failed return false with CSVWarned already set.
  return result == ReportCsvResult::Written;
}

int frmPRReport::frmPRReport_TimeToMinutes(const QString& text, int hourDigits, int minuteDigits) {
  return PNX_HMStringToMinutes(text, hourDigits, minuteDigits);
}

QDate frmPRReport::frmPRReport_WeekStart(const QDate& date) { return PNX_WeekStartDate(date); }
