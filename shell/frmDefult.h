#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QMenu;
class QAction;
class QStatusBar;
class RunContext;

// The standby picture (待受画面): fills the area below the menu while no working screen is
// open. It shows img/Defult.<ext> of the program folder, which the right-button menu changes:
// 背景変更 copies a chosen picture there (one the program can show, never one of its own
// files), 標準 copies img/DefultBack.bmp, 背景なし removes it.
// One picture serves every user of the program folder.
class frmDefult : public QWidget {
  Q_OBJECT
 public:
  explicit frmDefult(RunContext& ctx, QWidget* parent = nullptr);

  // The menu below which the picture places itself when it loads.
  void setFORMMENU(QWidget* menu) { m_formMenu = menu; }
  // Places the window below FORMMENU and shows the current picture.
  void Form_Load();
  // The file name (without folder) of the picture found or written; empty when none.
  QString pictureName() const { return m_pictureName; }

  void mnuPictrueChange_Click();
  void mnuPictrueDefult_Click();
  void mnuPictrueNoting_Click();

  QLabel* WaitImage;
  QFrame* linTopLine;
  QStatusBar* stsMain;
  QMenu* mnuOption;
  QAction* mnuPictrueChange;
  QAction* mnuPictrueDefult;
  QAction* mnuPictrueNoting;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString imgFolder() const;
  void showPicture(const QString& file);

  RunContext& m_ctx;
  QWidget* m_formMenu = nullptr;
  QString m_pictureName;
};
