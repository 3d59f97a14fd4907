#pragma once

#include <QDialog>
#include <QPointer>

#include "core/Codes.h"
#include "platform/file/OutputTarget.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RunContext;
class SpreadGrid;

// CSV保存: saves the grid of a list screen as a list CSV file. The opener sets ctx.csvOutKind
// (the list: 顧客一覧, 案件一覧 or 分析一覧), opens the dialog registered as "frmCSVOut" with the
// grid in its property Spread and shows it modally:
//
//   m_ctx.csvOutKind = CSVOutKind::CSList;
//   PNX_ExecFormByName(m_ctx, this, "frmCSVOut", {{"Spread", QVariant::fromValue<QObject*>(spdList)}}, nullptr);
//
// The user picks the file (the list's title + ".csv" proposed) and saves; the dialog stays open
// for further saves until it is closed, and sets ctx.csvOutKind back to None then.
class frmCSVOut : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QObject* Spread READ spreadObject WRITE setSpread)

 public:
  explicit frmCSVOut(RunContext& ctx, QWidget* parent = nullptr);
  ~frmCSVOut() override;

  QObject* spreadObject() const;
  void setSpread(QObject* grid);

  // The folder of the file chosen last (the path's second value).
  QString folder() const { return m_folder; }

  QGroupBox* fmeExecute;
  QLabel* lblFileName_Title;
  QLineEdit* lblFileName;
  QToolButton* cmdFolder;
  QPushButton* cmdExecute;
  QPushButton* cmdClose;

 protected:
  void done(int result) override;

 private:
  void cmdFolder_Click();
  void cmdExecute_Click();
  void unload();

  RunContext& m_ctx;
  CSVOutKind m_kind;
  QString m_title;
  QPointer<SpreadGrid> m_grid;
  QString m_folder;
  OutputTarget m_target;  // the file chosen in the save dialog, as its name was resolved and checked
  bool m_unloaded = false;
};
