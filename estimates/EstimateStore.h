#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QVariant>
#include <optional>

#include "core/RecordEdit.h"

class Db;
class EstimateCache;
struct EstimateHeader;
struct EstimateLine;

// The estimate documents in the database: headers in T_AKES_D, lines in T_AKESBR, both
// addressed by AKESNO and AKNO. The deal editor's cache (EstimateCache) is filled from here
// and stored through here inside the deal save's transaction. Errors are thrown (DbError);
// the deal save then rolls back whole, so the cache must be a copy the caller can drop.

// Loads document akesno of deal akno into the cache, unless its header is cached already
// (the edits made since the first load stay). A stored document gets the state Stored, the
// fingerprint of what was read and its rows as read (EstimateCache::storedHeader); its texts
// are cached as stored, blanks included, and its rates with every decimal. Lines are read even
// when the header row is missing.
void mdlReport_ES_GetES(Db& db, EstimateCache& cache, int akno, int akesno);

// Stores the cached document `key`: a New one is inserted under a new number; of a Stored one
// the values the user changed since it was read are written, and one as read is not written at
// all (the caller has confirmed its fingerprint); a key without a state (not opened since the
// editor opened) is left alone. `customer`: the deal's customer when the user changed it, which
// the documents written then take (CSNO); without it a stored document keeps its own.
// Returns the number the document is stored under (the new number for a New one, else key),
// which then holds the fingerprint of what was stored. Runs in the caller's transaction.
int mdlReport_ES_GetData(Db& db, EstimateCache& cache, int akno, int key,
                         const std::optional<QVariant>& customer = std::nullopt);

// Inserts the cached document `key` under MAX(AKESNO) + 1 with every cached line, and re-keys
// the cache: the number holds the document (state Stored), the temporary key stays with
// state Stored. Returns the new number.
int mdlReport_ES_SetData_Insert(Db& db, EstimateCache& cache, int akno, int key,
                                const std::optional<QVariant>& customer = std::nullopt);

// Writes stored document akesno from the cache, through the one update of changed columns
// (core/RecordEdit.h): the header's columns the user changed; of each line still under the
// number it was read as, its cells the user changed; a line moved to another number, or added,
// is written there anew, a moved one with every value the user left alone as stored
// (RecordEdit::kept); a stored line no longer in the cache goes. A header row gone meanwhile is
// inserted again under its number.
void mdlReport_ES_SetData_Update(Db& db, EstimateCache& cache, int akno, int akesno,
                                 const std::optional<QVariant>& customer = std::nullopt);

// The columns of a document's header and of one of its lines as the store writes them from the
// cache's texts (the customer, CSNO, aside): texts trimmed, the header's Null when empty, rates
// as the numbers their texts hold, figures as whole yen.
ColumnValues PNX_EstimateHeaderColumns(const EstimateHeader& h);
ColumnValues PNX_EstimateLineColumns(const EstimateLine& l);

// What the cached document `key` still keeps as stored: for each column of its header (of its
// line `line`, wherever the line has moved) whose value is as read, the value stored. Empty
// for a document the cache did not read, and for a line added since: the opening of the sheet
// names from it the stored values its boxes and cells cannot show.
ColumnValues PNX_EstimateKeptHeader(const EstimateCache& cache, int key);
ColumnValues PNX_EstimateKeptLine(const EstimateCache& cache, int key, int line);

// The 金額 that the lines of the cached document `key` show in place of their 数量 × 単価, by
// line number: the stored MONEY of each line whose 数量, 単価 and 金額 are as read. A line whose
// 数量 or 単価 the user changed, a line added since and the lines of a document the cache did
// not read are left out: their amounts are reckoned.
QMap<int, qint64> PNX_EstimateKeptAmounts(const EstimateCache& cache, int key);

// A stored number (a rate of DOUBLE PRECISION, as the driver gives it) as plain decimal text,
// every digit kept ("1.23456789", "1000000"); empty for Null.
QString PNX_StoredNumberText(const QVariant& v);

// The fingerprint of document akesno of deal akno as the database holds it now (header and
// lines, a missing header included), to compare with EstimateCache::storedPrint.
QByteArray PNX_EstimateFingerprint(Db& db, int akno, int akesno);

// Deletes the documents of deal akno (headers and lines) whose number is not in `kept`; every
// document of the deal when `kept` is empty.
void PNX_DeleteUnreferencedEstimates(Db& db, int akno, const QList<int>& kept);
// The same after a road that replaces every deal's estimate list (the deal import): deletes
// each document that no row of its deal names now, as the deal save does for its deal.
void PNX_DeleteEstimatesNoRowNames(Db& db);
