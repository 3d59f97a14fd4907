#include "platform/grid/SpreadDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <optional>

#include "platform/grid/CellDateEdit.h"
#include "platform/grid/SpreadModel.h"
#include "platform/text/LengthValidator.h"
#include "platform/text/TypedNumber.h"

namespace {

const CellFormat& formatOf(const QModelIndex& index) {
  static const CellFormat none;
  auto* m = qobject_cast<const SpreadModel*>(index.model());
  return m ? m->format(index.column() + 1, index.row() + 1) : none;
}

bool acceptsClick(const QModelIndex& index) {
  auto* m = qobject_cast<const SpreadModel*>(index.model());
  return m && m->isEditable() && !m->isLocked(index.column() + 1, index.row() + 1);
}

// Typing into a number cell: full-width digits, signs, point and commas turn half-width as
// they come in. Nothing else is stopped key by key, where a dropped key would change the
// number typed ("1e3" into 13): the model judges the whole text when the edit ends, refuses
// what its cell does not take and the screen says so, the stored value staying.
class NumberValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    input = PNX_HalfWidthNumber(input);
    return Acceptable;
  }
};

}  // namespace

// The text rule of every text cell and typed combo entry: one line, no control character,
// within the column's length, only what code page 932 writes; a refused character is told.
void SpreadDelegate::holdText(QLineEdit* e, const CellFormat& f, const QModelIndex& index) const {
  auto* v = new LengthValidator(f.maxLength, LengthValidator::Unit::Characters, e);
  e->setValidator(v);
  const QPersistentModelIndex at(index);
  connect(e, &QLineEdit::inputRejected, this, [this, v, at] {
    if (!v->refusedCharacter().isEmpty() && at.isValid()) emit const_cast<SpreadDelegate*>(this)->textRefused(at, v->refusedCharacter());
  });
}

SpreadDelegate::SpreadDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

// A cell of one line that fits, neither selected nor focused nor being edited, drawn as the
// style draws it: its background by the style, its text laid out once. The style's own item
// drawing lays the text out three times over to place it and to see whether it needs eliding,
// which in a grid of a few hundred cells is most of the time spent painting.
bool SpreadDelegate::paintPlain(QPainter* painter, const QStyleOptionViewItem& option, QStyle* style) const {
  constexpr QStyle::State kNotPlain = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Editing;
  constexpr QStyleOptionViewItem::ViewItemFeatures kNotPlainFeatures =
      QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
  if (option.state & kNotPlain || option.features & kNotPlainFeatures || option.direction != Qt::LeftToRight)
    return false;
  const QWidget* widget = option.widget;
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
  const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
  std::optional<QTextLayout> layout;
  if (!option.text.isEmpty()) {
    if (option.text.contains(QChar::LineSeparator) || option.text.contains(u'\n')) return false;
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    layout.emplace(option.text, option.font);
    layout->setTextOption(textOption);
    layout->setCacheEnabled(true);  // the glyphs of the layout serve the drawing too
    layout->beginLayout();
    QTextLine line = layout->createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout->createLine().isValid();
    layout->endLayout();
    // A text that would be elided goes the style's way.
    if (!oneLine || line.naturalTextWidth() > textRect.width()) return false;
  }
  painter->save();
  painter->setClipRegion(painter->hasClipping() ? painter->clipRegion() & option.rect : QRegion(option.rect));
  style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
  if (layout) {
    QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
    painter->setPen(option.palette.color(group, QPalette::Text));
    const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                             layout->boundingRect().size().toSize(), textRect);
    layout->draw(painter, QPointF(textRect.x(), placed.top()));
  }
  painter->restore();
  return true;
}

void SpreadDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto type = CellType(index.data(SpreadModel::CellTypeRole).toInt());
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  if (type != CellType::CheckBox && type != CellType::Button) {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (!paintPlain(painter, opt, style)) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    return;
  }
  QStyledItemDelegate::paint(painter, option, index);
  if (type == CellType::CheckBox) {
    QStyleOptionButton box;
    box.state = QStyle::State_Enabled;
    box.state |= index.data(SpreadModel::ValueRole).toInt() == 1 ? QStyle::State_On : QStyle::State_Off;
    const QSize sz(style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, option.widget),
                   style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, option.widget));
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, sz, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, option.widget);
  } else {
    QStyleOptionButton button;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.rect = option.rect.adjusted(1, 1, -1, -1);
    button.text = index.data(SpreadModel::CaptionRole).toString();
    button.fontMetrics = option.fontMetrics;
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
  }
}

QWidget* SpreadDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
  const CellFormat& f = formatOf(index);
  switch (f.type) {
    case CellType::Number: {
      auto* e = new QLineEdit(parent);
      e->setValidator(new NumberValidator(e));
      e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      e->setFrame(false);
      return e;
    }
    case CellType::Date: {
      auto* e = new CellDateEdit(f, parent);
      e->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter);
      const QPersistentModelIndex at(index);
      connect(e, &DateTextEdit::pasteRefused, this, [this, at] {
        if (at.isValid()) emit const_cast<SpreadDelegate*>(this)->dateRefused(at);
      });
      return e;
    }
    case CellType::Combo: {
      auto* e = new QComboBox(parent);
      e->addItems(f.items);
      e->setEditable(f.editable);
      e->setMaxVisibleItems(f.maxDrop > 0 ? f.maxDrop : 15);
      if (f.editable) holdText(e->lineEdit(), f, index);
      return e;
    }
    case CellType::Text: {
      auto* e = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
      if (e && f.numeric) {
        e->setValidator(new NumberValidator(e));
        e->setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) | Qt::AlignVCenter);
      }
      else if (e)
        holdText(e, f, index);
      return e;
    }
    case CellType::CheckBox:
    case CellType::Button:
      return nullptr;
  }
  return nullptr;
}

void SpreadDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
  auto* date = qobject_cast<CellDateEdit*>(editor);
  if (!date) {
    QStyledItemDelegate::updateEditorGeometry(editor, option, index);
    return;
  }
  // A narrow column still shows the whole date beside the calendar button: the editor
  // reaches over the next cell, as a spreadsheet's does.
  QRect r = option.rect;
  r.setWidth(qMax(r.width(), date->sizeHint().width()));
  editor->setGeometry(r);
}

// A cell's format may change while its editor is open (a grid set up anew under the edit): an
// editor of another kind than the format now gives is left as it is, never taken for that kind.
void SpreadDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const CellFormat& f = formatOf(index);
  const QVariant value = index.data(SpreadModel::ValueRole);
  switch (f.type) {
    case CellType::Number:
      if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(f.plain(value));
      return;
    case CellType::Date:
      if (auto* e = qobject_cast<CellDateEdit*>(editor)) e->setStoredValue(value);
      return;
    case CellType::Combo: {
      auto* c = qobject_cast<QComboBox*>(editor);
      if (!c) return;
      const int i = c->findText(value.toString());
      if (i >= 0)
        c->setCurrentIndex(i);
      else if (c->isEditable())
        c->setEditText(value.toString());
      else
        c->setCurrentIndex(-1);
      return;
    }
    case CellType::Text:
      if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(value.toString());
      return;
    case CellType::CheckBox:
    case CellType::Button:
      return;
  }
}

// Numbers and dates reach the model as typed: the model refuses a text its cell does not take
// (a number out of range or half typed, a day that does not exist) and keeps the old value.
void SpreadDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const {
  const CellFormat& f = formatOf(index);
  switch (f.type) {
    case CellType::Number:
    case CellType::Date:
      if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text().trimmed(), Qt::EditRole);
      return;
    case CellType::Combo: {
      // A list that shows no entry (the cell's text is not one of them) was left unchosen:
      // the cell keeps its text.
      auto* c = qobject_cast<QComboBox*>(editor);
      if (!c || (!c->isEditable() && c->currentIndex() < 0)) return;
      model->setData(index, c->currentText(), Qt::EditRole);
      return;
    }
    case CellType::Text:
      if (auto* e = qobject_cast<QLineEdit*>(editor)) model->setData(index, e->text(), Qt::EditRole);
      return;
    case CellType::CheckBox:
    case CellType::Button:
      return;
  }
}

bool SpreadDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  const auto type = CellType(index.data(SpreadModel::CellTypeRole).toInt());
  if (type != CellType::CheckBox && type != CellType::Button)
    return QStyledItemDelegate::editorEvent(event, model, option, index);
  bool hit = false;
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* me = static_cast<QMouseEvent*>(event);
    hit = me->button() == Qt::LeftButton && option.rect.contains(me->position().toPoint());
  } else if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    hit = ke->key() == Qt::Key_Space || ke->key() == Qt::Key_Select;
  }
  if (!hit || !acceptsClick(index)) return false;
  if (type == CellType::CheckBox) {
    const int next = index.data(SpreadModel::ValueRole).toInt() == 1 ? 0 : 1;
    if (!model->setData(index, next, Qt::EditRole)) return false;
    emit buttonClicked(index, next);
  } else {
    emit buttonClicked(index, 0);
  }
  return true;
}
