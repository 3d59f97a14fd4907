#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

#include "core/ChoiceAsRead.h"

class Db;
class QComboBox;
class QLineEdit;
class QWidget;
class RunContext;

// Drop-down lists of departments, staff, offices, categories, totalling patterns and saved
// search conditions. Each entry carries its record's key as item data (an int); every list
// but the totalling patterns starts with a blank entry (empty text, item data 0).
//
// THE SELECTION EVENT. A screen's handler for "the user chose an entry" is connected to
// QComboBox::activated(int), and only to that signal (never to currentIndexChanged, which
// also fires while a list is refilled). Qt emits activated once per choice of the user, also
// when the chosen entry was already the current one, but not when code sets the index.
// Code therefore selects through PNX_ComboSelect (or PNX_ComboBoxSelect /
// PNX_ComboBoxSelectText, which use it): it sets the current index and then emits
// activated(index) and textActivated(text) exactly once, whether or not the index changed,
// so the screen's own handler runs as if the user had chosen the entry. For example,
// selecting the remembered department fills the staff list through the department
// list's handler. Selecting index -1 (or in an empty list) emits nothing.

// Selects entry `index` and raises the selection event once (see above).
void PNX_ComboSelect(QComboBox* cmb, int index);

// Departments of an office (a negative bsno: the login user's office), ordered by BMNO.
void PNX_ComboSet_Bumon(RunContext& ctx, QComboBox* cmb, bool bWithDeleted, int bsno = -1);
// Staff of the department selected in cmbBumon, ordered by TNNO; only the blank entry when
// cmbBumon shows no department. The chosen staff member stays chosen when the new list holds
// him, without a selection event.
void PNX_ComboSet_Tanto(RunContext& ctx, QComboBox* cmbTanto, QComboBox* cmbBumon, bool bWithDeleted);
// Totalling patterns of a staff member, in their display order; no blank entry.
void PNX_ComboSet_DVPT(RunContext& ctx, QComboBox* cmb, int tnno);
// Saved search conditions of a staff member, in their display order.
void PNX_ComboSet_cmbAZCSearchC(RunContext& ctx, QComboBox* cmb, int tnno);
// Offices, ordered by BSNO.
void PNX_ComboSet_BSName(RunContext& ctx, QComboBox* cmb, bool bWithDeleted);
// Activity categories, ordered by CTNO.
void PNX_ComboSet_CTName(RunContext& ctx, QComboBox* cmb, bool bWithDeleted);

// A record that a list leaves out (deleted) but that the record a screen shows still names:
// the list offers it all the same, so that the screen shows what is stored and a save keeps
// it. Its entry stands in the order of the keys after the blank entry; a deleted record's
// text carries the mark PNX_DeletedName gives. Returns the entry's index.
int PNX_ComboAddKept(QComboBox* cmb, const QString& name, int key, bool deleted);
// Takes the entries PNX_ComboAddKept added out of the list again.
void PNX_ComboRemoveKept(QComboBox* cmb);
// A deleted record's name as a list offers it: "訪問（削除）".
QString PNX_DeletedName(const QString& name);
// A stored key of a choice as the opening warning names it (core/StoredDate.h): the record's
// name (PNX_DeletedName when deleted), or the kind's word and the key's last value ("案件№99")
// when no record has it, an import having left it out.
QString PNX_StoredChoiceText(Db& db, const ChoiceKind& kind, const QVariantList& key);
// The selected entry as a choice a save finds again (core/ChoiceAsRead.h): its key after
// `keyBefore`, its name without the deleted mark, deleted for a kept deleted record. None for
// no entry or the blank one (key 0).
std::optional<ChoiceAsRead> PNX_ComboChoice(const QComboBox* cmb, const ChoiceKind& kind, const QVariantList& keyBefore = {});

// After a save was refused over a choice (ChoiceChangedRefusal): refills the list with `fill`
// and chooses again, by the name it showed, the record it showed, under whatever number that
// record has now; the blank entry when the list no longer offers that name (gone, deleted,
// renamed). Never the record that now holds the old number. Raises the selection event once.
// `shown`, when given, is the text the list showed before (taken before another list's
// refill changed it): empty for no choice.
void PNX_ComboRechoose(QComboBox* cmb, const std::function<void()>& fill,
                       const std::optional<QString>& shown = std::nullopt);
// The text of the chosen entry; empty for none and for the blank entry.
QString PNX_ComboChosenText(const QComboBox* cmb);

// Selects the first entry whose item data equals value as a number (a text of digits
// matches that number); the blank entry 0 when none does. An empty list stays as it is.
// Raises the selection event once.
void PNX_ComboBoxSelect(QComboBox* cmb, const QVariant& value);
// Selects the first entry whose text equals text exactly (case counts) and returns its
// index, raising the selection event; -1 and nothing changed when there is none.
int PNX_ComboBoxSelectText(QComboBox* cmb, const QString& text);

// Reference mode 0 holds the user to the department and staff the screen selected: the
// read-only text boxes txtBumon / txtTanto of frm are laid exactly over cmbBumon / cmbTanto,
// show their current text and are shown, and the lists are switched off. In any other mode
// the text boxes are hidden and the lists keep their state. Run it after selecting.
void PNX_UserLblVisibleSet(RunContext& ctx, QWidget* frm);
// A read-only cover box (txtBumon / txtTanto), hidden until PNX_UserLblVisibleSet shows it.
QLineEdit* PNX_NewCoverBox(QWidget* parent, const char* name);

// Drop-down lists open 15 entries deep.
inline constexpr int kComboDropDownRows = 15;
// Applies PNX_ComboListPlus to every drop-down list of frm.
void PNX_Combo_ChangeHeight(QWidget* frm);
void PNX_ComboListPlus(QWidget* frm, QComboBox* cmb);
