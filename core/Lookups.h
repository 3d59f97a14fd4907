#pragma once

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

class Db;
class RunContext;

// Small lookups on the shared connection. Each reports a failure with the unexpected-error
// message naming itself and returns what it had got so far. Every value is bound.

// KBN1, "^", KBN2 of a category ("0^0" when there is none; a Null code leaves its side empty).
QString PNX_GetKBN(RunContext& ctx, int ctno);
// The DVNO of the row of the same purpose with another STATUS (1 planned, 2 done, 3
// cancelled): by key (PNX_PurposeRowsByKey), else by the same category and name; 0 when there
// is none.
int PNX_GetSTATUS(RunContext& ctx, int dvctno, int dvno, int status);
// The rows (STATUS 1, 2, 3) of the purpose that row `dvno` of category `dvctno` belongs to,
// found by key: a purpose is stored as three consecutive numbers, STATUS 1, 2 and 3, so its
// rows are found whatever their names hold (a tab another tool wrote into one of them). None
// when the rows about `dvno` are not laid out so (an import's own numbers): the caller finds
// them by name then.
std::optional<std::array<int, 3>> PNX_PurposeRowsByKey(Db& db, int dvctno, int dvno);
// One column of a staff member's row (the number 0 when there is none). The column must be
// one of TNNO, TNNAME, BMNO, USERID, ADMIN_FLG, DEL_FLG; the password is never handed out.
QVariant PNX_GetDB_Tanto(RunContext& ctx, const QString& column, int tnno);
// One column of a customer's row (the number 0 when there is none); any column of M_CS.
QVariant PNX_GetDB_Customer(RunContext& ctx, const QString& column, int csno);

// Whether the staff member is flagged deleted (PNX_IsDeleted; false when there is no such row).
bool PNX_TantoDelChk(RunContext& ctx, int tnno);
// Reads a deal's stored likelihood into oldKakudo (0 when Null; unchanged without the deal).
bool PNX_KakudoChangeCheck(RunContext& ctx, int akno, int newKakudo, int& oldKakudo);
// The next DRSEQ of a staff member's day: the highest plus one, 0 for a day without entries.
bool PNX_GetScheduleSEQMaxNo(RunContext& ctx, int tnno, const QString& drymd, int& seq);
// The customer name of one entry (unchanged when the entry or its customer is missing).
bool PNX_GetScheduleCSName(RunContext& ctx, int tnno, const QString& drymd, int drseq, QString& csname);
