#pragma once

#include <QWidget>
#include <optional>

#include "analysis/CircleBook.h"
#include "analysis/StatisticsQuery.h"
#include "shell/Selection.h"

class DateBox;
class QChart;
class QChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RunContext;
class SpreadGrid;

// 統計: the minutes of the entries of a period, for a staff member, a department or everybody,
// totalled over the shown items of one of the login user's totalling patterns, as a grid and a
// pie chart; with the pattern editor, the saved search conditions, the rotation of the pie and
// the statistics print. A working screen of the analysis menu.
//
// Each search leaves the pie-chart workbook Circle<yyyymmddhhnnss>.xlsx in the run's folder for
// the print; closing the screen deletes it and the last print's workbook.
class frmAZCircle : public QWidget, public SearchSelectionSource {
  Q_OBJECT
 public:
  explicit frmAZCircle(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZCircle() override;

  // Draws the chart again from the last result (after the colours changed).
  Q_INVOKABLE void RefreshData();

  // Totals into MobjData and the grid.
  void frmAZCircle_InitializeGrid();
  // Every value cell shows 0分 and the chart is hidden; MobjData keeps the last result.
  void frmAZCircle_ClearData();
  // Builds the chart and its workbook from MobjData.
  void frmAZCircle_InitialGraph();
  // Turns the shown pie; the workbook keeps the rotation of its build.
  void frmAZCircle_Rotate(int angle);

  // The last result, item by item in DSPSEQ order.
  const StatisticsData& MobjData() const { return m_data; }
  // The slices of the chart built last.
  const PieDrawing& drawing() const { return m_drawing; }
  // The pie-chart workbook of the last build (MstrCircleFile).
  QString circleFile() const { return m_circleFile; }
  bool chartShown() const;
  QChart* chart() const { return m_chart; }

  QComboBox* selectionBumonCombo() const override;
  QComboBox* selectionTantoCombo() const override;

  QLabel* lblSection;
  QComboBox* cmbBumon;
  QLineEdit* txtBumon;
  QLabel* lblCharge;
  QComboBox* cmbTanto;
  QLineEdit* txtTanto;
  QLabel* lblYMD;
  DateBox* dtpFrom;
  QLabel* lblArrow;
  DateBox* dtpTo;
  QLabel* lblDVPT;
  QComboBox* cmbDVPT;
  QPushButton* cmdSearch;
  QPushButton* cmdSearchCd;
  QPushButton* cmdDVEdit;
  SpreadGrid* spdList;
  QChartView* oleExcel;
  QCheckBox* chkNotZero;
  QLabel* lblRotate;
  QLineEdit* txtRotate;
  QPushButton* cmdRotate;
  QPushButton* cmdPrint;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmbBumon_Click();
  void filterChanged();
  void cmbDVPT_Click(int index);
  void cmdSearch_Click();
  void cmdSearchCd_Click();
  void cmdDVEdit_Click();
  void cmdPrint_Click();
  void cmdRotate_Click();
  // The angle box as a whole number (a half to the even neighbour); none when it is no number.
  std::optional<int> angleOfBox() const;

  RunContext& m_ctx;
  bool m_loaded = false;  // MblnLoaded
  bool m_dvEdit = false;  // MblnDVEdit
  StatisticsData m_data;  // MobjData
  PieDrawing m_drawing;
  QString m_circleFile;  // MstrCircleFile
  QChart* m_chart = nullptr;
  bool m_unloaded = false;
};
