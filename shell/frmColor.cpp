#include "shell/frmColor.h"

#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "core/Colors.h"
#include "core/Log.h"
#include "core/MsgBox.h"
#include "core/RecordEdit.h"
#include "core/RunContext.h"
#include "platform/grid/SpreadGrid.h"
#include "platform/run/DialogRunner.h"
#include "platform/run/MessagePresenter.h"
#include "shell/GridServices.h"
#include "shell/HourGlass.h"
#include "shell/StoredDateBox.h"

namespace {

QString logName() { return QStringLiteral("色編集画面"); }
constexpr int kColName = 1;
constexpr int kColColor = 2;
constexpr int kColKey = 3;

QString trimEnd(const QString& s) {
  qsizetype n = s.size();
  while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
  return s.left(n);
}

QString tnnoText(int tnno) { return QStringLiteral("担当者No : ") + QString::number(tnno); }

const QString kDeleteUserColors =
    QStringLiteral("DELETE FROM M_OPTION WHERE TNNO = ? AND LEFT(KEY_VAL,5) = 'COLOR'");

// A row's colour and name as a save writes them (the name right-trimmed, Null when empty).
ColumnValues rowColumns(const QColor& color, const QString& name) {
  return {{"STR_VAL", PNX_ColorText(color)}, {"NOTES", nullIfEmpty(trimEnd(name))}};
}

}  // namespace

frmColor::frmColor(RunContext& ctx, QWidget* parent) : QDialog(parent), m_ctx(ctx) {
  HourGlass hourGlass;
  setObjectName(QStringLiteral("frmColor"));
  setWindowTitle(QStringLiteral("色設定"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  PNX_WriteLog(m_ctx, logName() + QStringLiteral(" LOAD"));

  spdList = new SpreadGrid(this);
  spdList->setObjectName(QStringLiteral("spdList"));
  PNX_GridLoadLayout(m_ctx, *spdList, QStringLiteral("frmColor"));
  // A selection would paint over the colour the user is looking at.
  spdList->setSelectionMode(QAbstractItemView::NoSelection);
  spdList->horizontalHeader()->setStretchLastSection(true);
  spdList->setToolTipProvider([](int col, int row) {
    return col == kColColor && row >= 1 ? QStringLiteral("ダブルクリックで色を選択します") : QString();
  });

  cmdDefault = new QPushButton(QStringLiteral("初期設定に戻す"), this);
  cmdDefault->setObjectName(QStringLiteral("cmdDefault"));
  cmdUpdate = new QPushButton(QStringLiteral("更新"), this);
  cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
  cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  for (QPushButton* b : {cmdUpdate, cmdCancel}) b->setMinimumWidth(96);
  cmdUpdate->setAutoDefault(false);
  cmdCancel->setAutoDefault(false);
  cmdDefault->setAutoDefault(false);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdDefault);
  buttons->addStretch();
  buttons->addWidget(cmdUpdate);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(spdList);
  layout->addLayout(buttons);
  resize(440, 620);

  connect(spdList, &SpreadGrid::dblClick, this, &frmColor::spdList_DblClick);
  connect(cmdUpdate, &QPushButton::clicked, this, &frmColor::cmdUpdate_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &frmColor::cmdCancel_Click);
  connect(cmdDefault, &QPushButton::clicked, this, &frmColor::cmdDefault_Click);

  frmColor_GetData();
}

frmColor::~frmColor() = default;

bool frmColor::frmColor_GetData() {
  UnshownValues unshown;
  const bool filled = fillGrid(unshown);
  // Said once the grid is filled: the colours the program cannot use show their default.
  PNX_WarnUnshownValues(m_ctx, unshown);
  return filled;
}

bool frmColor::fillGrid(UnshownValues& unshown) {
  HourGlass hourGlass;
  spdList->setMaxRows(0);
  struct Item {
    QString key;
    QString color;
    QVariant name;
    QString defaultColor;  // the TNNO 0 row's, for a colour of the user's the program cannot use
  };
  m_read.clear();
  QList<Item> items;
  // Keys as the database matches them (case counts, trailing blanks do not): what the table
  // holds as one key is one row here, so the save never writes a key twice.
  QHash<QString, qsizetype> byKey;
  try {
    Db& db = m_ctx.db();
    auto read = [&](int tnno) {
      QSqlQuery q = db.exec(QStringLiteral("SELECT KEY_VAL, STR_VAL, NOTES FROM M_OPTION"
                                           " WHERE TNNO = ? AND LEFT(KEY_VAL,5) = 'COLOR' ORDER BY KEY_VAL"),
                            {tnno});
      while (q.next()) {
        const QString key = q.value(0).toString();
        const QString color = q.value(1).toString();
        const QVariant name = q.value(2);
        // A user's row replaces the default's colour and name but keeps its place.
        auto it = byKey.constFind(PNX_OptionKey(key));
        if (it != byKey.constEnd()) {
          items[*it].color = color;
          items[*it].name = name;
        } else {
          byKey.insert(PNX_OptionKey(key), items.size());
          items.append(Item{key, color, name, tnno == 0 ? color : QString()});
        }
      }
    };
    read(0);
    read(m_ctx.login.tnno);

    spdList->setRedraw(false);
    for (const Item& item : items) {
      const QString key = PNX_OptionKey(item.key);
      const QString name = trimEnd(item.name.toString());
      int value = 0;
      const bool usable = PNX_ParseColorText(item.color, value);
      // A colour the program cannot use shows the one it is drawn in (the default row's, else
      // the built-in one) and is kept as stored unless the user chooses another.
      if (!usable && !PNX_ParseColorText(item.defaultColor, value)) {
        const int known = PNX_ColorItemOfKey(key);
        value = known >= 0 ? PNX_BuiltInColor(ColorTable::Item(known)) : PNX_RGB(255, 255, 255);
      }
      const QColor shown(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
      if (!usable)
        unshown.add(name.isEmpty() ? key : QStringLiteral("%1（%2）").arg(name, key), item.color, PNX_ColorText(shown));
      const int row = spdList->addRow();
      // The whole display name is kept: a "^" or "'" in it is part of the name.
      spdList->setText(kColName, row, name);
      spdList->setBackColor(kColColor, row, shown);
      spdList->setText(kColKey, row, key);
      m_read.append(ReadRow{item.color, item.name, shown});
    }
    spdList->setRedraw(true);
    return true;
  } catch (const std::exception& e) {
    spdList->setRedraw(true);
    unshown.clear();
    PNX_UnexpectedError(m_ctx, QStringLiteral("frmColor_GetData"), e);
    return false;
  }
}

void frmColor::spdList_DblClick(int col, int row) {
  if (col != kColColor || row < 1 || row > spdList->maxRows()) return;
  // A cancelled colour dialog gives no colour, and the cell keeps its own.
  const QColor chosen = m_ctx.dialogs.color(this, spdList->backColor(kColColor, row));
  if (chosen.isValid()) spdList->setBackColor(kColColor, row, chosen);
}

void frmColor::cmdUpdate_Click() {
  if (spdList->maxRows() == 0) return;
  const int tnno = m_ctx.login.tnno;
  try {
    {
      HourGlass hourGlass;
      Db& db = m_ctx.db();
      Transaction t(db);
      db.execute(kDeleteUserColors, {tnno});
      for (int row = 1; row <= spdList->maxRows(); ++row) {
        // Each row is written anew: a colour or name left as it showed goes back as stored, not
        // as this screen writes it.
        const ReadRow& read = m_read.at(row - 1);
        const ColumnValues stored{{"STR_VAL", read.colorText}, {"NOTES", read.name}};
        const ColumnValues kept = RecordEdit({}, rowColumns(read.shown, read.name.toString()))
                                      .kept(rowColumns(spdList->backColor(kColColor, row), spdList->text(kColName, row)), stored);
        db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES) VALUES (?, ?, ?, ?)"),
                   {tnno, trimEnd(spdList->text(kColKey, row)), kept.value("STR_VAL"), kept.value("NOTES")});
      }
      t.commit();
    }
    PNX_LoadColors(m_ctx);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("cmdUpdate_Click"), e);
    return;
  }
  reportChange();
  PNX_MsgBox(m_ctx, QStringLiteral("色設定を更新しました。"), MsgStyle::Information, QStringLiteral("確認"));
  PNX_WriteLog(m_ctx, QStringLiteral("【更新】") + tnnoText(tnno));
  accept();
}

void frmColor::cmdCancel_Click() { reject(); }

void frmColor::cmdDefault_Click() {
  if (PNX_MsgBox(m_ctx, QStringLiteral("色設定を初期設定に戻します。\r\nよろしいですか？"),
                 MsgStyle::YesNo | MsgStyle::Question | MsgStyle::DefaultButton2,
                 QStringLiteral("質問")) != MsgAnswer::Yes)
    return;
  HourGlass hourGlass;
  if (!resetToDefaults()) return;
  try {
    PNX_LoadColors(m_ctx);
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("cmdDefault_Click"), e);
    return;
  }
  reportChange();
  frmColor_GetData();
  PNX_MsgBox(m_ctx, QStringLiteral("色設定を初期設定に戻しました。"), MsgStyle::Information, QStringLiteral("確認"));
}

bool frmColor::resetToDefaults() {
  const int tnno = m_ctx.login.tnno;
  // For staff number 0 the default rows are the user's rows: deleting them would lose them.
  if (tnno == 0) return true;
  try {
    Db& db = m_ctx.db();
    Transaction t(db);
    db.execute(kDeleteUserColors, {tnno});
    db.execute(QStringLiteral("INSERT INTO M_OPTION (TNNO, KEY_VAL, STR_VAL, NOTES)"
                              " SELECT CAST(? AS INTEGER), KEY_VAL, STR_VAL, NOTES FROM M_OPTION"
                              " WHERE TNNO = 0 AND LEFT(KEY_VAL,5) = 'COLOR'"),
               {tnno});
    t.commit();
    // Logged once written: a failed reset leaves no line of it.
    PNX_WriteLog(m_ctx, QStringLiteral("【削除】") + tnnoText(tnno));
    PNX_WriteLog(m_ctx, QStringLiteral("【追加】") + tnnoText(tnno));
    return true;
  } catch (const std::exception& e) {
    PNX_UnexpectedError(m_ctx, QStringLiteral("cmdDefault_Click"), e);
    return false;
  }
}

void frmColor::reportChange() {
  m_changed = true;
  // Only the three menus carry Result; they redraw the open screen when it is set.
  if (m_parentForm) {
    const QString type = QString::fromLatin1(m_parentForm->metaObject()->className());
    const QString name = m_parentForm->objectName();
    for (const char* menu : {"frmMainMenu", "frmManageMenu", "frmAnalyzeMenu"})
      if (type == QLatin1String(menu) || name == QLatin1String(menu)) m_parentForm->setProperty("Result", true);
  }
  emit colorsChanged();
}

void frmColor::done(int result) {
  if (!m_unloaded) {
    m_unloaded = true;
    PNX_WriteLog(m_ctx, logName() + QStringLiteral(" UNLOAD"));
  }
  QDialog::done(result);
}
