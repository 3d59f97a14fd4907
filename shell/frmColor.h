#pragma once

#include <QColor>
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QVariant>

class QPushButton;
class RunContext;
class SpreadGrid;
class UnshownValues;

// The colour settings dialog (色設定): the user's own colours of the colour table, one row
// per item with its display name and its colour; a double-click on a colour opens the colour
// dialog. 更新 rewrites the user's COLOR rows of M_OPTION, 初期設定に戻す copies the defaults
// of TNNO 0 over them; both reload the colour table and set Result on the calling menu.
class frmColor : public QDialog {
  Q_OBJECT
  Q_PROPERTY(QObject* ParentForm READ ParentForm WRITE setParentForm)
 public:
  explicit frmColor(RunContext& ctx, QWidget* parent = nullptr);
  ~frmColor() override;

  // The menu that opened the dialog; it gets Result = true after a change.
  QObject* ParentForm() const { return m_parentForm; }
  void setParentForm(QObject* form) { m_parentForm = form; }
  // Whether the user's colours were saved or reset while the dialog was open.
  bool changed() const { return m_changed; }

  // Fills the grid: the default items in key order with the user's colours over them, then
  // items only the user has. A stored colour the program cannot use shows the colour it is
  // drawn in and is named in one warning.
  bool frmColor_GetData();

  QPushButton* cmdUpdate;
  QPushButton* cmdCancel;
  QPushButton* cmdDefault;
  SpreadGrid* spdList;

 signals:
  // The colours were saved or reset and the colour table reloaded: the open screen redraws.
  void colorsChanged();

 protected:
  void done(int result) override;

 private:
  bool fillGrid(UnshownValues& unshown);
  void spdList_DblClick(int col, int row);
  void cmdUpdate_Click();
  void cmdCancel_Click();
  void cmdDefault_Click();
  bool resetToDefaults();
  void reportChange();

  RunContext& m_ctx;
  QPointer<QObject> m_parentForm;
  bool m_changed = false;
  bool m_unloaded = false;
  // Each grid row as read: the stored colour text and name, and the colour shown. A save writes
  // the stored texts back for what the user left as shown.
  struct ReadRow {
    QString colorText;
    QVariant name;
    QColor shown;
  };
  QList<ReadRow> m_read;
};
