#pragma once

#include <QList>
#include <QWidget>
#include <optional>

class QPushButton;
class QStatusBar;
class RunContext;
class SpreadGrid;

// The lock list: a working screen of the management menu that shows every edit lock and
// frees the one the user is on. Columns: holder's name, locked staff member's name, screen
// number, screen name, then (hidden) the holder's and the locked staff member's numbers.
class frmHTList : public QWidget {
  Q_OBJECT
 public:
  explicit frmHTList(RunContext& ctx, QWidget* parent = nullptr);
  ~frmHTList() override;

  // Applies the grid colours again after the colour settings changed.
  Q_INVOKABLE void RefreshData();

  void frmHTList_InitialGrid();
  void frmHTList_Indication();
  // False when refused or failed (told here); `released` tells whether the lock was still there.
  bool frmHTList_HaitaDelete(int extnno, int wrtnno, int dispno, bool* released = nullptr,
                             std::optional<qint64> session = std::nullopt);

  SpreadGrid* spdList;
  QPushButton* cmdNew;
  QPushButton* cmdDelete;
  QStatusBar* stsMain;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void cmdDelete_Click();

  RunContext& m_ctx;
  bool m_found = false;  // whether the last fill found any lock
  QList<qint64> m_sessions;  // each listed lock's holding run, by row
  bool m_unloaded = false;
};
