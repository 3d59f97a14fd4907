#pragma once

#include <QDialog>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

#include "core/RecordEdit.h"
#include "core/RowFingerprint.h"
#include "core/StoredDate.h"
#include "masters/MasterList.h"

enum class SaveActionResult;
struct ChoiceKind;

class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class RunContext;

// The modal editor of the master screen frame: the master's fields, 更新 (追加 in add mode),
// 削除 and ｷｬﾝｾﾙ. A master's editor is a small subclass that adds its fields with addField(),
// calls finishLayout(), and supplies its mode, load, checks and writes:
//
//   list:  frmBMEdit e(ctx, this); e.setBSNO(2); e.setBMNO(15); e.setParentList(list);
//          e.Initialize(); ctx.dialogs.exec(e);
//
// What the frame does: logs "<screen> LOAD" when made and "<screen> UNLOAD" when closed (every
// way), and resets the keys then; Initialize chooses the mode by the main key (add: caption 追加,
// 削除 off; update: the record loaded, 削除 off for the user's own or a deleted record); 更新 runs
// the input check, then the store's save, which checks the name and writes in one transaction;
// 削除 runs the store's delete. After a save or a delete: the list's update flag, the message
// "<entity>情報を<mode>しました。", the log line "【<mode>】<keys>", and the editor closes. A
// refusal (duplicate name, no right, a clash) is a warning and the editor stays open with its
// input. A save finding the record changed since it was read (m_asRead) is refused with a
// warning naming it, and the editor reads it again; one finding it deleted closes the editor
// (the list searches again). Text boxes select their whole text when they get the focus.
//
// An update writes only what the user changed (core/RecordEdit.h): once loadRecord has filled
// the boxes, the frame takes boxColumns() as m_edit's columns shown, and the save passes
// boxColumns() as they are then. A column whose box still shows what it showed keeps its
// stored value exactly, also one the box could not show (named in the opening warning).
class MasterEdit : public QDialog {
  Q_OBJECT
 public:
  ~MasterEdit() override;

  void setParentList(MasterList* list) { m_list = list; }
  // Chooses the mode and loads the record.
  void Initialize();
  // The mode word: 追加 or 更新.
  QString modeWord() const;

  QPushButton* cmdUpdate;
  QPushButton* cmdDelete;
  QPushButton* cmdCancel;

 protected:
  // screen: the name of the log lines ("部門編集画面"); caption: the window caption ("部門編集");
  // entity: the word of the messages ("部門").
  MasterEdit(RunContext& ctx, const QString& formName, const QString& screen, const QString& caption,
             const QString& entity, QWidget* parent);

  // A labelled field, in screen order; a field that does not stretch keeps its own width.
  QLabel* addField(const char* labelName, const QString& label, QWidget* field, bool stretch = true);
  void finishLayout();

  // Add mode: the main key is below 1 (0 for the office).
  virtual bool isAddMode() const = 0;
  // Fills the editor's boxes and, in add mode, selects what the list passed.
  virtual void fillBoxes() {}
  // Loads the record of the keys passed (update mode) and notes it in m_asRead (one read
  // transaction holds both); a missing record leaves the boxes as they are. Returns whether
  // the record shows as deleted (PNX_ShowStoredDeleted, which names a flag it cannot show).
  // Errors are shown here. A stored value a box cannot show goes into m_unshown (a date by
  // PNX_ShowStoredDate, a choice by showStoredChoice; a one-line text the frame notes itself),
  // which the frame says once after the load.
  virtual bool loadRecord() = 0;
  // The columns an update writes, by their stored names, computed from the boxes exactly as
  // the save computes them (the store's own columns function): taken once after loadRecord as
  // what the boxes showed, and at the save as what they show.
  virtual ColumnValues boxColumns() const = 0;
  // The login user's own record, which may not be deleted.
  virtual bool isOwnRecord() const { return false; }
  // The checks of the fields in screen order: the first failure shows its warning, takes the
  // focus and gives false.
  virtual bool inputCheck() = 0;
  // Writes the record (insert or update by the mode) through the store, an update confirming
  // m_asRead; throws StoreRefusal for what the user is told. Sets the keys the log line names.
  virtual void save(bool adding) = 0;
  // Flags the record deleted through the store.
  virtual void remove() = 0;
  // After a save refused for a choice gone or renumbered (core/ChoiceAsRead.h): the editor
  // reads its choice box again, rereadBox below.
  virtual void rereadChoices() {}
  // The keys of the log line ("事業所No : 2 部門No : 15").
  virtual QString keyText() const = 0;
  // The keys passed in go back to 0 (cancel and closing).
  virtual void resetKeys() = 0;
  // After the input check, before the write: a question of the master's own may stop the save
  // quietly (false) or turn it into another mode (the mode word of the message and log line).
  virtual bool confirmSave(QString& /*mode*/) { return true; }
  // The information message after a save.
  virtual QString savedText(const QString& mode) const;
  // Asked before the delete runs; false leaves everything as it is.
  virtual bool confirmDelete() { return true; }
  // The keys of the delete's log line.
  virtual QString deletedKeyText() const { return keyText(); }

  // The login state is read again after every update (staff, department and office editors).
  void setReloadLoginAfterUpdate(bool on) { m_reloadLogin = on; }
  // Fills cmb again by fill and chooses the entry of the name shown before, where it is still
  // offered; the blank entry otherwise.
  static void rereadBox(QComboBox* cmb, const std::function<void()>& fill);
  // The procedure a step's unexpected error names: "<form>_<step>".
  QString procedure(const char* step) const;

  // Chooses the entry of a choice box whose item data is the stored key (the blank entry for
  // 0). A key the box does not offer (a deleted record, another office's, none under that
  // number) leaves the blank entry chosen and is named in the opening warning as `storedText`;
  // an update keeps it while the box is left so (keepsStored). Returns whether the box shows it.
  bool showStoredChoice(QComboBox* cmb, const char* column, int stored, const QString& storedText);
  // A stored key as that warning names it (PNX_StoredChoiceText). Read in the load's
  // transaction.
  QString storedChoiceText(const ChoiceKind& kind, int key);
  // Whether the column holds a stored value its box could not show, and the box still shows
  // what it showed: the save keeps the stored value, so a box left blank is no missing input.
  bool keepsStored(const char* column) const;

  void done(int result) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

  RunContext& m_ctx;
  // The record as loadRecord read it.
  RecordAsRead m_asRead;
  // The record as read and as its boxes showed it, taken after loadRecord: an update writes
  // the columns of boxColumns() the user changed since. Empty in add mode.
  RecordEdit m_edit;
  // What loadRecord could not show as stored.
  UnshownValues m_unshown;

 private:
  void cmdUpdate_Click();
  void cmdDelete_Click();
  bool written(SaveActionResult result);
  void cmdCancel_Click();
  void unload();

  // The columns whose stored value a box could not show (showStoredChoice).
  QSet<QByteArray> m_unshownColumns;
  QString m_screen;
  QString m_entity;
  QGridLayout* m_fields;
  QPointer<MasterList> m_list;
  bool m_reloadLogin = false;
  bool m_unloaded = false;
};
