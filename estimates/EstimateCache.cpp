/*
 * Keeps, per estimate key, a working header and lines, the snapshot markAsRead takes of them,
 * stored column values, a stored print and a state, so unchangedSinceRead can compare the working
 * copy with the snapshot. Setters create the entry on first use. Getters on an unknown key return
 * an empty value, null or the given line number, and create no entry.
 */
#include "estimates/EstimateCache.h"

const EstimateHeader* EstimateCache::header(int key) const {
  const auto it = m_entries.constFind(key);
  // The pointer is null both for an unknown key and for an entry whose header was never set.
  return it != m_entries.cend() && it->header ? &*it->header : nullptr;
}

void EstimateCache::setHeader(int key, const EstimateHeader& header) { m_entries[key].header = header; }

QMap<int, EstimateLine> EstimateCache::lines(int key) const { return m_entries.value(key).lines; }

void EstimateCache::setLines(int key, const QMap<int, EstimateLine>& lines, const QMap<int, int>& readAs) {
  Entry& e = m_entries[key];
  e.lines = lines;
  e.readAs.clear();
  // Only renumbered lines are kept: readAs {1:1, 2:5} stores just {2:5}, and lineReadAs falls back
  // to the line's own number for the rest.
  for (auto it = readAs.cbegin(); it != readAs.cend(); ++it)
    if (it.key() != it.value()) e.readAs.insert(it.key(), it.value());
}

void EstimateCache::setLine(int key, int lineNo, const EstimateLine& line) { m_entries[key].lines.insert(lineNo, line); }

int EstimateCache::lineReadAs(int key, int lineNo) const {
  const auto it = m_entries.constFind(key);
  return it == m_entries.cend() ? lineNo : it->readAs.value(lineNo, lineNo);
}

std::optional<EstimateState> EstimateCache::state(int key) const {
  const auto it = m_entries.constFind(key);
  return it != m_entries.cend() ? it->state : std::nullopt;
}

void EstimateCache::setState(int key, EstimateState state) { m_entries[key].state = state; }

QByteArray EstimateCache::storedPrint(int key) const { return m_entries.value(key).storedPrint; }

void EstimateCache::setStoredPrint(int key, const QByteArray& print) { m_entries[key].storedPrint = print; }

ColumnValues EstimateCache::storedHeader(int key) const { return m_entries.value(key).storedHeader; }

QMap<int, ColumnValues> EstimateCache::storedLines(int key) const { return m_entries.value(key).storedLines; }

void EstimateCache::setStored(int key, const ColumnValues& header, const QMap<int, ColumnValues>& lines) {
  Entry& e = m_entries[key];
  e.storedHeader = header;
  e.storedLines = lines;
}

// Takes the current header and lines as the read snapshot and drops all renumbering, which
// unchangedSinceRead requires to be empty.
void EstimateCache::markAsRead(int key) {
  Entry& e = m_entries[key];
  e.readHeader = e.header;
  e.readLines = e.lines;
  e.readAs.clear();
}

bool EstimateCache::unchangedSinceRead(int key) const {
  const auto it = m_entries.constFind(key);
  if (it == m_entries.cend() || !it->readHeader || !it->header || !it->readAs.isEmpty()) return false;
  EstimateHeader now = *it->header;
  // issueYmd and csno are copied from the snapshot, so a change to them alone still counts as
  // unchanged.
  now.issueYmd = it->readHeader->issueYmd;
  now.csno = it->readHeader->csno;
  return now == *it->readHeader && it->lines == it->readLines;
}

const EstimateHeader* EstimateCache::readHeader(int key) const {
  const auto it = m_entries.constFind(key);
  return it != m_entries.cend() && it->readHeader ? &*it->readHeader : nullptr;
}

QMap<int, EstimateLine> EstimateCache::readLines(int key) const { return m_entries.value(key).readLines; }

// Counts down from -1 to the first key without a header: with headers at -1 and -2 the result is
// -3.
int EstimateCache::newTemporaryKey() const {
  int key = -1;
  while (hasHeader(key)) --key;
  return key;
}

bool EstimateCache::contains(int key) const { return m_entries.contains(key); }

QList<int> EstimateCache::keys() const { return m_entries.keys(); }

void EstimateCache::remove(int key) { m_entries.remove(key); }

void EstimateCache::clear() { m_entries.clear(); }
