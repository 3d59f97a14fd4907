#pragma once

// The rows of each area, in a file of its own beside the area's kind of screens; a new row
// goes into its area's function. pnx_bench.cpp runs them in the order below.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <vector>

#include "BenchRunner.h"
#include "shell/DateBox.h"
#include "shell/frmMain.h"

void addCalendarRows(Bench& b, std::vector<Op>& ops);
void addScheduleRows(Bench& b, std::vector<Op>& ops);
void addCustomersDealsRows(Bench& b, std::vector<Op>& ops);
void addEstimateRows(Bench& b, std::vector<Op>& ops);
void addAnalysisRows(Bench& b, std::vector<Op>& ops);
void addMasterRows(Bench& b, std::vector<Op>& ops);
void addProgressRows(Bench& b, std::vector<Op>& ops);
void addShellRows(Bench& b, std::vector<Op>& ops);

// The schedule's saves write to the copy of the database: the day of the save holds 19
// entries there (the save makes the 20th).
void prepareSaveDay(RunContext& c);
// The child run of --history-memory: the unfiltered history open, then scrolled; prints the
// peak memory of each.
int historyMemory(Bench& b);
