#pragma once

#include <QByteArray>
#include <QList>

class Db;
class EstimateCache;

// The estimate documents in the database: headers in T_AKES_D, lines in T_AKESBR, both
// addressed by AKESNO and AKNO. The deal editor's cache (EstimateCache) is filled from here
// and stored through here inside the deal save's transaction. Errors are thrown (DbError);
// the deal save then rolls back whole, so the cache must be a copy the caller can drop.

// Loads document akesno of deal akno into the cache, unless its header is cached already
// (the edits made since the first load stay). A stored document gets the state Stored and the
// fingerprint of what was read; lines are read even when the header row is missing.
void mdlReport_ES_GetES(Db& db, EstimateCache& cache, int akno, int akesno);

// Stores the cached document `key`: a New one is inserted under a new number, a Stored one
// rewritten unless it is as read (the caller has confirmed its fingerprint); a key without a
// state (not opened since the editor opened) is left alone.
// Returns the number the document is stored under (the new number for a New one, else key),
// which then holds the fingerprint of what was stored. Runs in the caller's transaction.
int mdlReport_ES_GetData(Db& db, EstimateCache& cache, int akno, int key);

// Inserts the cached document `key` under MAX(AKESNO) + 1 with every cached line, and re-keys
// the cache: the number holds the document (state Stored), the temporary key stays with
// state Stored. Returns the new number.
int mdlReport_ES_SetData_Insert(Db& db, EstimateCache& cache, int akno, int key);

// Rewrites stored document akesno from the cache: header updated, lines replaced by every
// cached line. A header row gone meanwhile is inserted again under its number.
void mdlReport_ES_SetData_Update(Db& db, EstimateCache& cache, int akno, int akesno);

// The fingerprint of document akesno of deal akno as the database holds it now (header and
// lines, a missing header included), to compare with EstimateCache::storedPrint.
QByteArray PNX_EstimateFingerprint(Db& db, int akno, int akesno);

// Deletes the documents of deal akno (headers and lines) whose number is not in `kept`; every
// document of the deal when `kept` is empty.
void PNX_DeleteUnreferencedEstimates(Db& db, int akno, const QList<int>& kept);
