#pragma once

#include <QStyledItemDelegate>

class QLineEdit;
struct CellFormat;

// Draws and edits a grid cell by its cell type: check boxes and buttons are drawn in the
// cell and answer a click; numbers, dates and combo entries get an editor of their kind.
class SpreadDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit SpreadDelegate(QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

 signals:
  // A check box was ticked or cleared (value 1 or 0), or a button pressed (value 0).
  void buttonClicked(const QModelIndex& index, int value);
  // A text put into the cell's editor held a character that code page 932 cannot write; the
  // editor refused it and stayed as it was.
  void textRefused(const QModelIndex& index, const QString& character);
  // A paste into a date cell's editor held no date of the cell's form; the editor refused it
  // whole and stayed as it was.
  void dateRefused(const QModelIndex& index);
 private:
  bool paintPlain(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const;
  void holdText(QLineEdit* e, const CellFormat& f, const QModelIndex& index) const;
};
