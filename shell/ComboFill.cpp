/*
 * Fills and selects entries of drop-down lists of master records, each entry's item data its
 * record key, with a blank entry of data 0 standing for no choice. Code selects only through
 * PNX_ComboSelect, which raises activated and textActivated by hand so a screen's handlers run as
 * for a user's choice; refills and kept-entry changes run under a QSignalBlocker so they raise
 * nothing. PNX_ComboAddKept marks entries with item roles, and PNX_ComboChoice and
 * PNX_ComboRemoveKept read those marks back. CoverFollower keeps read-only text boxes over the
 * department and staff lists, and a shared proxy style makes non-editable lists drop down below
 * the box.
 */
#include "shell/ComboFill.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyleFactory>
#include <QWidget>

#include "core/DeletedFlag.h"
#include "core/MsgBox.h"
#include "core/RunContext.h"
#include "platform/db/Db.h"

namespace {

// Marks the entries PNX_ComboAddKept added, with the record's name and deleted flag.
constexpr int kKeptRole = Qt::UserRole + 1;
constexpr int kKeptNameRole = Qt::UserRole + 2;
constexpr int kKeptDeletedRole = Qt::UserRole + 3;

// Refills a list from a query of (key, text) rows, the blank entry first when asked. The
// list's own signals stay quiet while it is refilled, and no entry is selected afterwards.
void fill(RunContext& ctx, QComboBox* cmb, bool withBlank, const QString& sql, const QVariantList& params) {
  const QSignalBlocker quiet(cmb);
  cmb->clear();
  // The blank entry's data 0 is what PNX_ComboChoice and PNX_ComboChosenText treat as no choice.
  if (withBlank) cmb->addItem(QString(), 0);
  // fill has no handler of its own; each caller wraps it in a try block that reports through
  // PNX_UnexpectedError.
  QSqlQuery q = ctx.db().exec(sql, params);
  while (q.next()) cmb->addItem(q.value(1).toString(), q.value(0).toInt());
  cmb->setCurrentIndex(-1);
}

// Leaves only the blank entry, with none selected and no signals raised.
void clearToBlank(QComboBox* cmb) {
  const QSignalBlocker quiet(cmb);
  cmb->clear();
  cmb->addItem(QString(), 0);
  cmb->setCurrentIndex(-1);
}

// Keeps a read-only text box laid exactly over its drop-down list while the list moves or
// is resized with its screen.
class CoverFollower : public QObject {
 public:
  // The cover owns the follower, so the filter goes with the cover; the object name lets
  // PNX_UserLblVisibleSet find an existing follower instead of installing a second one.
  CoverFollower(QWidget* cover, QComboBox* list) : QObject(cover), m_cover(cover), m_list(list) {
    setObjectName(QStringLiteral("pnxCoverFollower"));
    list->installEventFilter(this);
  }
  void place() {
    QWidget* parent = m_cover->parentWidget();
    // With a shared parent, or a cover without one, the list's pos is already in the cover's
    // coordinates; otherwise the position is mapped through global coordinates.
    const QPoint topLeft = m_list->parentWidget() == parent || !parent
                               ? m_list->pos()
                               : parent->mapFromGlobal(m_list->mapToGlobal(QPoint(0, 0)));
    m_cover->setGeometry(QRect(topLeft, m_list->size()));
    // Raised so the cover stays above the list it covers.
    m_cover->raise();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == m_list && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) place();
    // Returning false lets the list handle its own move and resize as usual.
    return false;
  }

 private:
  QWidget* m_cover;
  QComboBox* m_list;
};

// Styles that open a non-editable list as a pop-up over the current entry (Fusion among
// them) size it to the screen and ignore maxVisibleItems; this one opens a drop-down list
// below the box instead, which honours it. One instance serves every list.
class DropDownListStyle : public QProxyStyle {
 public:
  explicit DropDownListStyle(QStyle* base) : QProxyStyle(base) {}
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    // 0 for this hint is what opens the list below the box rather than over the current entry.
    if (hint == SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

QStyle* dropDownListStyle() {
  // The QPointer turns null if the style is deleted; the style is rebuilt when the application
  // style's name changes, and parenting it to qApp keeps it to the end of the run.
  static QPointer<QStyle> style;
  const QString appStyle = QApplication::style()->name();
  if (!style || style->property("pnxBase").toString() != appStyle) {
    style = new DropDownListStyle(QStyleFactory::create(appStyle));
    style->setProperty("pnxBase", appStyle);
    style->setParent(qApp);
  }
  return style;
}

// Compares the values as numbers read from their text: int 7 matches "7" and " 7 ", but an invalid
// QVariant reads as an empty text, fails to parse and matches nothing, not even 0.
bool sameNumber(const QVariant& a, const QVariant& b) {
  bool okA = false, okB = false;
  const double x = a.toString().trimmed().toDouble(&okA);
  const double y = b.toString().trimmed().toDouble(&okB);
  return okA && okB && x == y;
}

}  // namespace

void PNX_ComboSelect(QComboBox* cmb, int index) {
  if (!cmb || index < 0 || index >= cmb->count()) return;
  // The index is set before the signals so handlers that read currentIndex see the new entry.
  cmb->setCurrentIndex(index);
  emit cmb->activated(index);
  emit cmb->textActivated(cmb->itemText(index));
}

void PNX_ComboSet_Bumon(RunContext& ctx, QComboBox* cmb, bool bWithDeleted, int bsno) {
  try {
    if (bsno < 0) bsno = ctx.login.bsno;
    // The filter from PNX_LiveSql is joined with AND only when deleted rows are not wanted.
    fill(ctx, cmb, true,
         QStringLiteral("SELECT BMNO, BMNAME FROM M_BM WHERE BSNO = ?%1 ORDER BY BMNO")
             .arg(bWithDeleted ? QString() : QStringLiteral(" AND ") + PNX_LiveSql()),
         {bsno});
  } catch (const std::exception& e) {
    // The list keeps whatever the failed fill left in it.
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_Bumon"), e);
  }
}

void PNX_ComboSet_Tanto(RunContext& ctx, QComboBox* cmbTanto, QComboBox* cmbBumon, bool bWithDeleted) {
  try {
    // A department list showing no text leaves the staff list with just its blank entry.
    if (cmbBumon->currentText().trimmed().isEmpty()) {
      clearToBlank(cmbTanto);
      return;
    }
    // Only a real entry is remembered; index 0 is the blank one.
    const QVariant chosen = cmbTanto->currentIndex() > 0 ? cmbTanto->currentData() : QVariant();
    fill(ctx, cmbTanto, true,
         QStringLiteral("SELECT TNNO, TNNAME FROM M_TN WHERE BMNO = ?%1 ORDER BY TNNO")
             .arg(bWithDeleted ? QString() : QStringLiteral(" AND ") + PNX_LiveSql()),
         {cmbBumon->currentData().toInt()});
    // A refill that still holds the chosen staff member (deleted ones shown or hidden) keeps
    // the choice; it is no new choice, so no selection event.
    if (chosen.isValid()) {
      const QSignalBlocker quiet(cmbTanto);
      // A staff member the new list lacks leaves no entry selected; the blocker keeps even
      // currentIndexChanged quiet.
      cmbTanto->setCurrentIndex(qMax(-1, cmbTanto->findData(chosen)));
    }
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_Tanto"), e);
  }
}

void PNX_ComboSet_DVPT(RunContext& ctx, QComboBox* cmb, int tnno) {
  try {
    fill(ctx, cmb, false, QStringLiteral("SELECT A.PSEQ, A.PNAME FROM T_TNDVNM A WHERE A.TNNO = ? ORDER BY A.DSPSEQ"),
         {tnno});
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_DVPT"), e);
  }
}

void PNX_ComboSet_cmbAZCSearchC(RunContext& ctx, QComboBox* cmb, int tnno) {
  try {
    fill(ctx, cmb, true, QStringLiteral("SELECT A.SCID, A.SCNAME FROM T_AZC_SC A WHERE A.TNNO = ? ORDER BY A.DSPSEQ"),
         {tnno});
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_cmbAZCSearchC"), e);
  }
}

void PNX_ComboSet_BSName(RunContext& ctx, QComboBox* cmb, bool bWithDeleted) {
  try {
    fill(ctx, cmb, true,
         QStringLiteral("SELECT BS.BSNO, BS.BSNAME FROM M_BS BS%1 ORDER BY BS.BSNO")
             .arg(bWithDeleted ? QString() : QStringLiteral(" WHERE ") + PNX_LiveSql(u"BS")),
         {});
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_BSName"), e);
  }
}

void PNX_ComboSet_CTName(RunContext& ctx, QComboBox* cmb, bool bWithDeleted) {
  try {
    fill(ctx, cmb, true,
         QStringLiteral("SELECT CT.CTNO, CT.CTNAME FROM M_CT CT%1 ORDER BY CT.CTNO")
             .arg(bWithDeleted ? QString() : QStringLiteral(" WHERE ") + PNX_LiveSql(u"CT")),
         {});
  } catch (const std::exception& e) {
    PNX_UnexpectedError(ctx, QStringLiteral("PNX_ComboSet_CTName"), e);
  }
}

// Scans from index 1, past the blank entry, for the first key above the new one and inserts before
// it, else at the end: keys 0, 3, 8 and key 5 give index 2. The order holds only if the list is
// sorted by key.
int PNX_ComboAddKept(QComboBox* cmb, const QString& name, int key, bool deleted) {
  int at = cmb->count();
  for (int i = 1; i < cmb->count(); ++i) {
    if (cmb->itemData(i).toInt() > key) {
      at = i;
      break;
    }
  }
  const QSignalBlocker quiet(cmb);
  // The shown text carries the deleted mark; the plain name is kept in its own role for
  // PNX_ComboChoice.
  cmb->insertItem(at, deleted ? PNX_DeletedName(name) : name, key);
  cmb->setItemData(at, true, kKeptRole);
  cmb->setItemData(at, name, kKeptNameRole);
  cmb->setItemData(at, deleted, kKeptDeletedRole);
  return at;
}

std::optional<ChoiceAsRead> PNX_ComboChoice(const QComboBox* cmb, const ChoiceKind& kind, const QVariantList& keyBefore) {
  const int i = cmb->currentIndex();
  // No selection, or the blank entry with key 0, is no choice.
  if (i < 0 || cmb->itemData(i).toInt() == 0) return std::nullopt;
  const bool kept = cmb->itemData(i, kKeptRole).toBool();
  // The key is keyBefore with the entry's key appended: keyBefore {4} and key 12 give {4, 12}. A
  // kept entry reports its stored name and deleted flag; any other entry reports its text and
  // false.
  return ChoiceAsRead{&kind, QVariantList(keyBefore) << cmb->itemData(i).toInt(),
                      kept ? cmb->itemData(i, kKeptNameRole).toString() : cmb->itemText(i),
                      kept && cmb->itemData(i, kKeptDeletedRole).toBool()};
}

QString PNX_ComboChosenText(const QComboBox* cmb) {
  const int i = cmb->currentIndex();
  return i >= 0 && cmb->itemData(i).toInt() != 0 ? cmb->itemText(i) : QString();
}

void PNX_ComboRechoose(QComboBox* cmb, const std::function<void()>& fill, const std::optional<QString>& shown) {
  // The text is taken before fill, because fill clears the list.
  const QString text = shown ? *shown : PNX_ComboChosenText(cmb);
  fill();
  // Choosing by text finds the record under whatever key it has now; index 0 is the fallback, and
  // both paths raise the selection event once.
  if (text.isEmpty() || PNX_ComboBoxSelectText(cmb, text) < 0) PNX_ComboSelect(cmb, 0);
}

void PNX_ComboRemoveKept(QComboBox* cmb) {
  const QSignalBlocker quiet(cmb);
  // Walks backwards so a removal does not shift the entries still to be checked.
  for (int i = cmb->count() - 1; i >= 0; --i)
    if (cmb->itemData(i, kKeptRole).toBool()) cmb->removeItem(i);
}

QString PNX_DeletedName(const QString& name) { return name + QStringLiteral("（削除）"); }

QString PNX_StoredChoiceText(Db& db, const ChoiceKind& kind, const QVariantList& key) {
  // The kind's query takes the key as its parameters; column 0 is the name and column 1 the
  // deleted flag.
  QSqlQuery q = db.exec(QString::fromUtf8(kind.sql), key);
  // A row whose name is null counts as no record.
  if (q.next() && !q.value(0).isNull()) {
    const QString name = q.value(0).toString();
    return PNX_IsDeleted(q.value(1)) ? PNX_DeletedName(name) : name;
  }
  Db::checkFetch(q);
  // An empty key gives the word and № alone.
  return QString::fromUtf8(kind.word) + QStringLiteral("№") + (key.isEmpty() ? QString() : key.last().toString());
}

void PNX_ComboBoxSelect(QComboBox* cmb, const QVariant& value) {
  // An empty list stays untouched; with no match, entry 0 is selected, which is the first pattern
  // in the totalling-pattern list, since that list has no blank entry.
  if (!cmb || cmb->count() == 0) return;
  for (int i = 0; i < cmb->count(); ++i) {
    if (sameNumber(cmb->itemData(i), value)) {
      PNX_ComboSelect(cmb, i);
      return;
    }
  }
  PNX_ComboSelect(cmb, 0);
}

int PNX_ComboBoxSelectText(QComboBox* cmb, const QString& text) {
  if (!cmb) return -1;
  for (int i = 0; i < cmb->count(); ++i) {
    // Matching is exact, so a kept deleted entry, whose text carries the mark, is not found by its
    // plain name.
    if (cmb->itemText(i) == text) {
      PNX_ComboSelect(cmb, i);
      return i;
    }
  }
  return -1;
}

void PNX_UserLblVisibleSet(RunContext& ctx, QWidget* frm) {
  // Only reference mode 0 limits; in other modes the lists are never re-enabled here.
  const bool limited = ctx.referMode == 0;
  for (const char* name : {"Bumon", "Tanto"}) {
    auto* cmb = frm->findChild<QComboBox*>(QStringLiteral("cmb") + QLatin1String(name));
    // Each pair is skipped independently when its list or its cover box is missing.
    if (!cmb) continue;
    auto* txt = frm->findChild<QLineEdit*>(QStringLiteral("txt") + QLatin1String(name));
    if (!txt) continue;
    txt->setText(cmb->currentText());
    txt->setReadOnly(true);
    // The lookup is by object name among direct children, so repeated calls reuse one follower.
    auto* follower = static_cast<CoverFollower*>(
        txt->findChild<QObject*>(QStringLiteral("pnxCoverFollower"), Qt::FindDirectChildrenOnly));
    if (!follower) follower = new CoverFollower(txt, cmb);
    follower->place();
    txt->setVisible(limited);
    if (limited) cmb->setEnabled(false);
  }
}

QLineEdit* PNX_NewCoverBox(QWidget* parent, const char* name) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QLatin1String(name));
  t->setReadOnly(true);
  t->hide();
  return t;
}

void PNX_Combo_ChangeHeight(QWidget* frm) {
  // findChildren searches recursively, so lists inside nested widgets are included.
  for (QComboBox* cmb : frm->findChildren<QComboBox*>()) PNX_ComboListPlus(frm, cmb);
}

void PNX_ComboListPlus(QWidget*, QComboBox* cmb) {
  if (!cmb) return;
  // Editable lists keep their style; the comparison avoids setting the shared style again on each
  // call.
  if (!cmb->isEditable() && cmb->style() != dropDownListStyle()) cmb->setStyle(dropDownListStyle());
  cmb->setMaxVisibleItems(kComboDropDownRows);
}
