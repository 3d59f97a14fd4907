#pragma once

#include <QDate>
#include <QDialog>
#include <QString>
#include <QVariant>

#include "platform/file/OutputTarget.h"
#include "shell/XlsReport.h"

class DateBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class RunContext;

// The report output dialog (帳票印刷): the daily report 営業日報 or the weekly report 週報, to the
// preview (印刷) or, for the daily report, to a CSV file of a date range (CSV), for a department
// and optionally one staff member. The calendars open it modally by form name after setting
// REPORTNO (0 daily, 1 weekly), SelectDate, BumonNo and TantoNo; it loads when first shown (or
// through Initialize) and stays open across runs of 実行 until ｷｬﾝｾﾙ or the close box.
class frmPRReport : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int REPORTNO READ REPORTNO WRITE setREPORTNO)
  Q_PROPERTY(QDate SelectDate READ SelectDate WRITE setSelectDate)
  Q_PROPERTY(int BumonNo READ BumonNo WRITE setBumonNo)
  Q_PROPERTY(int TantoNo READ TantoNo WRITE setTantoNo)
 public:
  explicit frmPRReport(RunContext& ctx, QWidget* parent = nullptr);
  ~frmPRReport() override;

  int REPORTNO() const { return m_reportNo; }
  void setREPORTNO(int v) { m_reportNo = v; }
  QDate SelectDate() const { return m_selectDate; }
  void setSelectDate(const QDate& v) { m_selectDate = v; }
  int BumonNo() const { return m_bumonNo; }
  void setBumonNo(int v) { m_bumonNo = v; }
  int TantoNo() const { return m_tantoNo; }
  void setTantoNo(int v) { m_tantoNo = v; }

  // The load step: dates, report choice, department and staff lists, the CSV controls and the
  // reference mode. Runs once; showing the dialog runs it when nobody did.
  Q_INVOKABLE void Initialize();

  // The weekly print of the week of dtpFrom for the chosen department or staff member.
  void frmPRReport_ReportW_Print();
  // Writes the day-report CSV file; true when a file was written. Sets CSVWarned when it has
  // shown its own warning or error already.
  bool frmPRReport_ReportD_CSVOutput(const OutputTarget& path, const QString& folder);
  // Minutes of a time text (see PNX_HMStringToMinutes); throws on a part that is no number.
  static int frmPRReport_TimeToMinutes(const QString& text, int hourDigits, int minuteDigits);
  // The Monday on or before the date.
  static QDate frmPRReport_WeekStart(const QDate& date);

  // The CSV file name the current choices give (without folder).
  QString csvFileName() const;
  // The folder remembered from the save dialog; empty until a file was chosen.
  QString rememberedFolder() const { return m_folder; }

  bool CSVWarned = false;

  QGroupBox* fraCondition;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  DateBox* dtpFrom;
  QLabel* lblMark;
  DateBox* dtpTo;
  QGroupBox* fraSelectOutPut;
  QRadioButton* optPrint;
  QRadioButton* optCSV;
  QLineEdit* lblFileName;
  QToolButton* cmdFolder;
  QGroupBox* fraSelectPrint;
  QRadioButton* optReport_D;
  QRadioButton* optReport_W;
  QPushButton* cmdPrint;
  QPushButton* cmdClose;

  XlsReport frmPRReportXlsPR;

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  void init();
  void optCSV_Click();
  void optPrint_Click();
  void optReport_D_Click();
  void optReport_W_Click();
  // Selects an option from code; its reaction runs as after a click.
  void choose(QRadioButton* option);
  void setCsvControlsVisible(bool visible);
  void cmbBumon_Click();
  void cmbTanto_Click();
  void rebuildFileName();
  void cmdFolder_Click();
  void cmdPrint_Click();
  void cmdClose_Click();
  void unload();
  QList<int> chosenStaff() const;

  RunContext& m_ctx;
  int m_reportNo = 0;
  QDate m_selectDate;
  int m_bumonNo = 0;
  int m_tantoNo = 0;
  QString m_folder;
  // The file chosen in the save dialog, as its name was resolved and checked there.
  OutputTarget m_target;
  // The file name in lblFileName is one the user gave, not the one the choices generate.
  bool m_nameGiven = false;
  bool m_loaded = false;
  bool m_unloaded = false;
};
