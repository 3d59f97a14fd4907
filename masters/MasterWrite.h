#pragma once

#include <QString>
#include <QVariantList>
#include <functional>

class ColumnValues;
class Db;
class QSqlQuery;
class RecordEdit;
class RunContext;

// What the writes of every master store share: the administrator flag is checked where the
// write runs, each save or delete is one transaction, and a clash with another workstation's
// write (a new number it took meanwhile, a row it holds) is tried once more on fresh data.
//
//   PNX_MasterWrite(ctx, [&](Db& db) {
//     if (nameTaken(db, ...)) throw StoreRefusal(PNX_MasterDuplicateText(...));
//     const int no = db.scalar("SELECT COALESCE(MAX(BMNO), 0) FROM M_BM").toInt() + 1;
//     db.execute("INSERT INTO M_BM ...", {...});
//   });
//
// Refusals (StoreRefusal of schedule/EntryStore.h) carry the user's message; anything else is
// unexpected.

// The warning of a write that clashed with another workstation's twice.
extern const char* const kMasterBusyText;

// Runs work in one transaction on the run's connection. A user without the administrator
// flag is refused before anything is read; so is a run whose management-menu lock another
// administrator has forced free (core/Exclusive.h PNX_ExclusiveConfirm). A duplicate key or
// lock conflict rolls back and runs work once more; a second one is refused with
// kMasterBusyText.
void PNX_MasterWrite(RunContext& ctx, const std::function<void(Db&)>& work);

// "同一" + entity + "名があるため" + mode word + "できません。"
QString PNX_MasterDuplicateText(const QString& entity, const QString& modeWord);

// The mode words of the editors: what the update button says, and what the messages and log
// lines of a save say.
inline const QString kModeAdd = QStringLiteral("追加");
inline const QString kModeUpdate = QStringLiteral("更新");

// The one update of a master record's save, inside PNX_MasterWrite: the columns the user
// changed (RecordEdit::changed) and, when `revive` and the record is stored deleted (DEL_FLG 1,
// which its editor shows as deleted), DEL_FLG 0, as saving a deleted record revives it. Any
// other flag stays as stored: a live record, and one whose flag the editor cannot show (named
// when it opened); with nothing changed they get no write at all. Returns the rows `where`
// selects with `key` (0: the record is gone).
int PNX_MasterUpdate(Db& db, const char* table, const ColumnValues& changed, const char* where, const QVariantList& key,
                     bool revive = true);

// The duplicate check of a name: whether one of the names the query gives (its first column;
// the query leaves out the record itself) is the same as `name` once the blanks the required
// check ignores are gone (PNX_IsBlank's blanks, half- or full-width), so that "　部門" and
// "部門" are one name.
bool PNX_MasterNameTaken(Db& db, const QString& sql, const QVariantList& params, const QString& name);

// The value a column of one record holds once an update has written the columns of `now` the
// user changed (core/RecordEdit.h): the user's value where the column changed, else the stored
// one, read by `where` with `key` inside the save's transaction after the record was confirmed
// as read. The checks of a save (a used name) look at what the record will hold.
QVariant PNX_ValueAfterSave(Db& db, const RecordEdit& edit, const ColumnValues& now, const char* column,
                            const char* table, const char* where, const QVariantList& key);

// Throws the error a result met while it was read forward, if any.
void PNX_CheckFetch(const QSqlQuery& q);
