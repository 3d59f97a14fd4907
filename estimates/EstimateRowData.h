#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

#include "estimates/EstimateWorkbook.h"

class Db;

// What is stored for one row of a deal's estimate list under the row's number (AKNO, AKESSEQ)
// rather than under the estimate's own number: the cells of its estimate workbook (T_AKEXCEL).
// They follow the row: every road that rewrites a deal's estimate list (the deal save, the
// deal import, the workbook's return) calls these in its own transaction, so that a row that
// moves up takes its cells along and a deleted row's cells go with it.
//
// The rows staged for the user's workbooks (T_AKESTMP, estimates/ExcelHandOver.h) are keyed by
// the row's number too and follow it the same way, so that a workbook's return finds its row
// (by the mark of its hand-over) under the number the row has now, or learns that it was
// deleted.
//
// Each set of cells carries a stamp (field code kEstimateRowStamp): the row's stored columns
// as they were when the cells were last written or carried. A set whose stamp no longer
// matches the row now under its number is never used to fill a workbook.

// The field code of the stamp; the workbook's own codes start at 1.
inline constexpr int kEstimateRowStamp = 0;

// After a deal's estimate list was rewritten: `origins[i]` is the number that the row now
// numbered i + 1 had before (none for a row added since). Cells of a row that no row came
// from are deleted, the others renumbered and stamped with their row as it is stored now.
void PNX_FollowEstimateRows(Db& db, int akno, const QList<std::optional<int>>& origins);

// The same with an explicit mapping old number -> new number (a list whose numbers are not
// 1..n, as an import may store them).
void PNX_MoveEstimateRowCells(Db& db, int akno, const QHash<int, int>& newOf);

// The rows that hold cells or a staged row, with every row of their deals as stamped, read
// before a road that replaces estimate lists wholesale (the deal import).
struct HeldEstimateRows {
  QHash<int, QSet<int>> held;              // deal -> the row numbers that hold something
  QHash<int, QHash<int, QString>> stamps;  // deal -> (row number -> stamp of the row stored there)
};
HeldEstimateRows PNX_HeldEstimateRows(Db& db);

// After such a road, each earlier row of those deals is found among the rows now stored, and
// what its number held (cells, staged rows) goes with it: a row stored with the very same
// columns under its number stayed; else the only row of the deal now stored with its columns
// and not taken is where it moved (rows swapped, or renumbered around a deleted one); else the
// row now under its number, not taken, is the row changed in place, as the deal editor finds
// a row by its number (its cells stay and the next 起動 asks which lines to start from). What
// a row found nowhere held is deleted, as with a row the deal editor deletes.
void PNX_FollowReplacedEstimateRows(Db& db, const HeldEstimateRows& before);

// Replaces the cells of one row (the workbook's return) and stamps them with the row as it is
// stored now; the row is written first.
void PNX_StoreEstimateRowCells(Db& db, int akno, int akesseq, const QList<EstimateCellValue>& cells);

// The cells stored for the row now at (akno, akesseq), by field code in AKLINE order; empty
// when none are stored or their stamp names another estimate than the row now there. A set
// stored before stamps existed has none and is taken as it is.
QHash<int, QStringList> PNX_EstimateRowCells(Db& db, int akno, int akesseq);

// The stamp of the row as stored now; empty when there is no such row.
QString PNX_EstimateRowStamp(Db& db, int akno, int akesseq);
