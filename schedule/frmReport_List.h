#pragma once

#include <QDate>
#include <QDialog>
#include <QStringList>

#include "shell/XlsReport.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class ReportGrid;
class RunContext;

// 営業日報一覧: every schedule entry of one staff member on one day as a read-only report,
// with the day's worked and travel minutes and the counts of planned, done and cancelled
// entries; steps day by day and prints the day's daily report.
//
// An opener sets TNNO and YMD (the day as the number yyyymmdd), calls Initialize and shows it
// modally; screens that cannot link it open it by name ("frmReport_List") with the same
// names as Qt properties.
// The list's read of one staff member's day up to its FROM; the list adds its WHERE and order.
extern const char* const kDayListSelect;

class frmReport_List : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)
  Q_PROPERTY(int YMD READ YMD WRITE setYMD)

 public:
  explicit frmReport_List(RunContext& ctx, QWidget* parent = nullptr);
  ~frmReport_List() override;

  int TNNO() const { return m_tnno; }
  void setTNNO(int prmlngTNNo) { m_tnno = prmlngTNNo; }
  int YMD() const { return m_ymd; }
  void setYMD(int prmlngYMD) { m_ymd = prmlngYMD; }

  // Fills the screen for TNNO and YMD.
  Q_INVOKABLE void Initialize();

  // The notes as display lines: three empty lines for empty notes, otherwise each paragraph
  // cut at the width of the grids.
  static QStringList frmReport_List_SplitNotes(const QString& notes);
  static QStringList frmReport_List_LineSplit(const QString& line);

  QLabel* lblDate;
  ReportGrid* mfgMain;
  QLineEdit* txtTime;
  QLineEdit* txtMove;
  QLineEdit* txtPlan;
  QLineEdit* txtJisseki;
  QLineEdit* txtCancel;
  QPushButton* cmdBack;
  QPushButton* cmdNext;
  QPushButton* cmdPrint;
  QPushButton* cmdClose;
  QStatusBar* stsMain;
  XlsReport frmReport_ListXls;

 protected:
  void done(int result) override;

 private:
  void frmReport_List_InitializeGrid();
  void frmReport_List_GetData();
  void fitNotesColumn();
  void moveDay(QPushButton* clicked, QPushButton* opposite, int days);
  void cmdPrint_Click();
  QDate day() const;

  RunContext& m_ctx;
  int m_tnno = 0;
  int m_ymd = 0;
  int m_notesWidth = 0;  // the notes column as laid out for 46 kanji
  bool m_unloaded = false;
};
