/*
 * Builds the selection bar over a working screen. Each add method makes its controls with fixed
 * object names and hands them to the private Layout as one horizontal group, returning the
 * pointers through reference parameters. addCommand puts every command into a single group that is
 * kept apart from the flow. The Layout keeps groups and line-break markers in order and wraps
 * groups whenever a line's width runs out. It also gives a height for a given width, which the
 * bar's height-for-width size policy uses.
 */
#include "shell/SelectionBar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "shell/ComboFill.h"
#include "shell/StandardIcon.h"

namespace {

// These gaps are used both when measuring and when placing, so heightForWidth and setGeometry
// agree.
constexpr int kGroupGap = 14;    // between the groups of a line
constexpr int kInGroupGap = 4;   // between a caption and its boxes
constexpr int kLineGap = 6;      // between the lines
constexpr int kDepartmentWidth = 170;
constexpr int kStaffWidth = 150;

}  // namespace

// The rule of the bar: groups at their natural sizes, left to right, wrapped to the next line
// where the width ends; the commands at the right end of the first line with room for them.
class SelectionBar::Layout : public QLayout {
 public:
  explicit Layout(QWidget* bar) : QLayout(bar) { setContentsMargins(0, 0, 0, 0); }
  // takeAt hands back the commands group after the last group, so this loop deletes it too.
  ~Layout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }

  QHBoxLayout* newGroup() {
    auto* group = new QHBoxLayout;
    group->setSpacing(kInGroupGap);
    addChildLayout(group);
    m_items.append({group, false});
    return group;
  }
  QHBoxLayout* commands() {
    // The commands group is made on first use and is not stored in m_items, so arrange places it
    // separately from the wrapping groups.
    if (!m_commands) {
      m_commands = new QHBoxLayout;
      m_commands->setSpacing(kInGroupGap + 2);
      addChildLayout(m_commands);
    }
    return m_commands;
  }
  // A marker carries no item, and arrange ignores it when the current line is still empty, so two
  // markers in a row give one break.
  void newLine() { m_items.append({nullptr, true}); }

  void addItem(QLayoutItem* item) override { m_items.append({item, false}); }
  // Markers are not items. For example, three groups, one marker and the commands group count as
  // 4.
  int count() const override {
    int n = m_commands ? 1 : 0;
    for (const Item& i : m_items) n += i.item ? 1 : 0;
    return n;
  }
  // Indexes skip markers, and the commands group follows the last group: with three groups, index
  // 3 is the commands group.
  QLayoutItem* itemAt(int index) const override {
    for (const Item& i : m_items) {
      if (!i.item) continue;
      if (index-- == 0) return i.item;
    }
    return index == 0 ? m_commands : nullptr;
  }
  QLayoutItem* takeAt(int index) override {
    for (qsizetype k = 0; k < m_items.size(); ++k) {
      if (!m_items[k].item) continue;
      if (index-- == 0) return m_items.takeAt(k).item;
    }
    // Clearing m_commands lets a later commands() call start a new group.
    if (index == 0 && m_commands) return std::exchange(m_commands, nullptr);
    return nullptr;
  }

  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // This is a dry run of arrange with apply false; only the width of the rect is used.
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  // All shown groups are measured on one line with gaps; groups of 200 and 150 give a width of
  // 364.
  QSize sizeHint() const override {
    int width = 0, height = 0;
    for (QLayoutItem* item : shownItems()) {
      width += (width ? kGroupGap : 0) + item->sizeHint().width();
      height = qMax(height, item->sizeHint().height());
    }
    return {width, height};
  }
  // As narrow as the widest group: below that a group would have to be squeezed.
  QSize minimumSize() const override {
    int width = 0;
    for (QLayoutItem* item : shownItems()) width = qMax(width, item->sizeHint().width());
    // The height is that of the bar arranged at this narrowest width.
    return {width, heightForWidth(width)};
  }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    arrange(rect, true);
  }

 private:
  struct Item {
    QLayoutItem* item;
    bool lineBreak;
  };

  // A group whose widgets are all hidden reports itself empty and is left out of the measurements.
  QList<QLayoutItem*> shownItems() const {
    QList<QLayoutItem*> items;
    for (const Item& i : m_items)
      if (i.item && !i.item->isEmpty()) items << i.item;
    if (m_commands && !m_commands->isEmpty()) items << m_commands;
    return items;
  }

  // Places the groups in `rect` (when `apply`) and gives the height they take.
  int arrange(const QRect& rect, bool apply) const {
    QList<QList<QLayoutItem*>> lines(1);
    QList<int> used{0};
    for (const Item& i : m_items) {
      if (i.lineBreak) {
        // A marker opens a line only after a non-empty one, so a marker at the start or a repeated
        // marker adds nothing.
        if (!lines.last().isEmpty()) {
          lines.append(QList<QLayoutItem*>());
          used.append(0);
        }
        continue;
      }
      if (i.item->isEmpty()) continue;
      const int w = i.item->sizeHint().width();
      // A group that would pass the right edge starts a new line, but the first group of a line
      // always stays. For example, at width 500 with 300 used, a 200-wide group needs
      // 300+14+200=514 and wraps.
      if (!lines.last().isEmpty() && used.last() + kGroupGap + w > rect.width()) {
        lines.append(QList<QLayoutItem*>());
        used.append(0);
      }
      used.last() += (lines.last().isEmpty() ? 0 : kGroupGap) + w;
      lines.last().append(i.item);
    }
    // A trailing marker leaves an empty last line, which is dropped unless it is the only line.
    if (lines.last().isEmpty() && lines.size() > 1) {
      lines.removeLast();
      used.removeLast();
    }
    int commandLine = -1;
    if (m_commands && !m_commands->isEmpty()) {
      const int w = m_commands->sizeHint().width();
      // The commands take the first line where used width, a gap (none on an empty line) and their
      // own width fit.
      for (int k = 0; k < lines.size() && commandLine < 0; ++k)
        if (used[k] + (used[k] ? kGroupGap : 0) + w <= rect.width()) commandLine = k;
      // When no line has room, the commands get a line of their own at the bottom.
      if (commandLine < 0) {
        lines.append(QList<QLayoutItem*>());
        commandLine = int(lines.size()) - 1;
      }
    }
    int y = rect.y();
    for (int k = 0; k < lines.size(); ++k) {
      int height = 0;
      for (QLayoutItem* item : lines[k]) height = qMax(height, item->sizeHint().height());
      if (k == commandLine) height = qMax(height, m_commands->sizeHint().height());
      if (apply) {
        int x = rect.x();
        for (QLayoutItem* item : lines[k]) {
          const QSize size = item->sizeHint();
          item->setGeometry(QRect(QPoint(x, y + (height - size.height()) / 2), size));
          x += size.width() + kGroupGap;
        }
        if (k == commandLine) {
          const QSize size = m_commands->sizeHint();
          // rect.right() is the last pixel inside the rect, so adding 1 puts the commands' right
          // edge on the rect's edge.
          m_commands->setGeometry(
              QRect(QPoint(rect.right() + 1 - size.width(), y + (height - size.height()) / 2), size));
        }
      }
      // No gap follows the last line, so the total is the line heights plus the gaps between
      // lines.
      y += height + (k + 1 < lines.size() ? kLineGap : 0);
    }
    return y - rect.y();
  }

  QList<Item> m_items;
  QHBoxLayout* m_commands = nullptr;
};

SelectionBar::SelectionBar(QWidget* screen) : QWidget(screen), m_layout(new Layout(this)) {
  setObjectName(QStringLiteral("selectionBar"));
  // A fixed vertical policy with height-for-width makes the parent give the bar exactly the height
  // arrange returns for its width.
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

SelectionBar::~SelectionBar() = default;

namespace {

QLabel* caption(QWidget* bar, const char* name, const QString& text) {
  auto* l = new QLabel(text, bar);
  l->setObjectName(QLatin1String(name));
  return l;
}

QComboBox* list(QWidget* bar, const char* name, int width) {
  auto* c = new QComboBox(bar);
  c->setObjectName(QLatin1String(name));
  c->setMinimumWidth(width);
  return c;
}

}  // namespace

void SelectionBar::addDepartment(QLabel*& label, QComboBox*& combo, QLineEdit*& coverBox) {
  label = caption(this, "lblSection", QStringLiteral("部門名"));
  combo = list(this, "cmbBumon", kDepartmentWidth);
  // The cover box is not added to the group, so this layout does not place it.
  coverBox = PNX_NewCoverBox(this, "txtBumon");
  addGroup({label, combo});
}

void SelectionBar::addStaff(QLabel*& label, QComboBox*& combo, QLineEdit*& coverBox) {
  label = caption(this, "lblCharge", QStringLiteral("担当者名"));
  combo = list(this, "cmbTanto", kStaffWidth);
  coverBox = PNX_NewCoverBox(this, "txtTanto");
  addGroup({label, combo});
}

DateBox* SelectionBar::addDate(QLabel*& label, const QString& text, DateBox::Unit unit, const char* name) {
  label = caption(this, "lblYMD", text);
  auto* box = new DateBox(unit, this);
  box->setObjectName(QLatin1String(name));
  addGroup({label, box});
  return box;
}

DateBox* SelectionBar::addSteppedMonth(QLabel*& label, QPushButton*& back, QPushButton*& next) {
  label = caption(this, "lblYMD", QStringLiteral("年月"));
  auto* box = new DateBox(DateBox::Month, this);
  box->setObjectName(QStringLiteral("dtpYMD"));
  const auto arrow = [this](const char* name, QStyle::StandardPixmap icon, const QString& tip) {
    auto* b = new QPushButton(PNX_StandardIcon(icon), QString(), this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    // The arrows do not become the default button when they take focus.
    b->setAutoDefault(false);
    b->setFixedSize(36, 28);
    return b;
  };
  back = arrow("cmdBack", QStyle::SP_ArrowLeft, QStringLiteral("前月"));
  next = arrow("cmdNext", QStyle::SP_ArrowRight, QStringLiteral("翌月"));
  addGroup({label, back, box, next});
  return box;
}

void SelectionBar::addPeriod(QLabel*& label, const QString& text, DateBox::Unit unit, DateBox*& from, QLabel*& mark,
                             const char* markName, DateBox*& to) {
  label = caption(this, "lblYMD", text);
  from = new DateBox(unit, this);
  from->setObjectName(QStringLiteral("dtpFrom"));
  mark = caption(this, markName, QStringLiteral("～"));
  to = new DateBox(unit, this);
  to->setObjectName(QStringLiteral("dtpTo"));
  addGroup({label, from, mark, to});
}

void SelectionBar::addGroup(std::initializer_list<QWidget*> widgets) { addGroup(QList<QWidget*>(widgets)); }

void SelectionBar::addGroup(const QList<QWidget*>& widgets) {
  QHBoxLayout* group = m_layout->newGroup();
  for (QWidget* w : widgets) group->addWidget(w);
}

QPushButton* SelectionBar::addSearch() {
  auto* b = new QPushButton(QStringLiteral("検索"), this);
  b->setObjectName(QStringLiteral("cmdSearch"));
  b->setAutoDefault(false);
  b->setMinimumWidth(80);
  addGroup({b});
  return b;
}

// All commands share one group, so they move to another line together and are never split.
void SelectionBar::addCommand(QWidget* command) { m_layout->commands()->addWidget(command); }

void SelectionBar::newLine() { m_layout->newLine(); }
