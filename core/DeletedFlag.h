#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

class Db;

// The one reading of a record's deleted flag (DEL_FLG) for every screen, list, choice, delete
// and total: a record is deleted when its flag is 1, and live otherwise (0, Null, or a value
// the program never writes, such as 2 or 9 from another tool). A value the editors cannot show
// is named when they open (PNX_ShowStoredDeleted) and kept by their saves.

// Whether a stored flag marks its record deleted.
bool PNX_IsDeleted(const QVariant& delFlg);

// The SQL condition that the record of `alias` (its alias or table name in the statement;
// empty: the one table of the statement) is deleted, or live. For a table joined with LEFT
// JOIN, a missing row reads as live: a reader that must not see it tests its key as well.
QString PNX_DeletedSql(QStringView alias = {});
QString PNX_LiveSql(QStringView alias = {});

// The delete of every list and editor, inside the caller's transaction: stores DEL_FLG 1 on
// the record of `table` that `where` (with `key` bound) selects, unless it is deleted already.
// Returns the rows written: 0 when the record is gone or already deleted.
int PNX_MarkDeleted(Db& db, const char* table, const char* where, const QVariantList& key);
