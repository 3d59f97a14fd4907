#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

#include "shell/FormRegistry.h"

class QObject;
class QWidget;
class RunContext;

// The calendars open the dialogs of other areas (the entry editor, the customer picker, the
// day-report list, the activity history, the report output) by their form names through the
// form registry, the way those dialogs are opened everywhere: load, set the public properties
// in order, call the initialiser, show modally through the dialog runner.

// PNX_ExecFormByName and FormProperty: shell/FormRegistry.h.

// The schedule-entry editor frmSchedule on one entry of a staff member's day (SEQNo 0, or one
// above the day's highest DRSEQ: a new entry). updateFLG narrows the edit right when set.
struct EntryEditorCall {
  QObject* parentForm = nullptr;  // the calendar: the editor calls its RefreshData after a save
  int bumonNo = 0;
  int tantoNo = 0;
  QString drymd;  // yyyymmdd
  int seqNo = 0;
  QDate startDate;
  std::optional<bool> updateFLG;
  int customerNo = 0;  // above 0: a new entry starts with this customer
};
int PNX_OpenEntryEditor(RunContext& ctx, QWidget* caller, const EntryEditorCall& call);

// The customer picker (schedule/EntryPickers.h) as a calendar opens it: a customer chosen
// there becomes a new entry of that staff member's day. The choice is accepted only once the
// calendar's lock (TantoNo, 1 monthly or 2 weekly) is taken; refused, the picker stays open.
// The entry editor then opens on the new entry with that customer, and the lock is released
// when the editor closes. Returns the editor's result; 0 when no customer was chosen, -1 when
// no picker is offered.
struct CustomerPickerCall {
  QObject* parentForm = nullptr;
  int tantoNo = 0;
  QString drymd;
  QDate startDate;
  int exclusiveDispNo = 0;
  int bumonNo = 0;
  QString csName;  // the clicked entry's customer; empty gives the picker's own default filter
};
int PNX_OpenCustomerPicker(RunContext& ctx, QWidget* caller, const CustomerPickerCall& call);

// The day-report list frmReport_List of one staff member's day (yyyymmdd as a number).
int PNX_OpenDayReportList(RunContext& ctx, QWidget* caller, int tnno, int ymd);
// The activity history frmSLHistory on a customer and a deal (0: none), with the calendar's
// department and staff member (0: none).
int PNX_OpenActivityHistory(RunContext& ctx, QWidget* caller, int bmno, int tnno, int csno, int akno);
// The report output frmPRReport: report 0 daily, 1 weekly; the properties in the order
// REPORTNO, SelectDate, BumonNo, TantoNo.
int PNX_OpenReportOutput(RunContext& ctx, QWidget* caller, int reportNo, const QDate& selectDate, int bumonNo,
                         int tantoNo);
