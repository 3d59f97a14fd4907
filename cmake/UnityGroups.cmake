# Most of a compile here is parsing Qt's headers: the libraries' files compile in batches, one
# parse of the headers for several files. -DPNX_UNITY_BUILD=OFF builds every file on its own.
# Behind a compiler cache it is off unless asked for (cmake/pnx.cmake). The tests, one file
# each, share precompiled headers instead (cmake/TestPch.cmake).
option(PNX_UNITY_BUILD "Compile the libraries' files in the batches of cmake/UnityGroups.cmake" ${PNX_PARSE_ONCE_DEFAULT})

# The libraries' unity batches: the files of one line compile as one file. No file of a line
# keeps a name at file scope (anonymous namespace, static, #define) that another file of the line
# also keeps or even names, so that no helper of one file meets or captures a call of another.
# A file on no line compiles on its own: a new file needs nothing here. A file that takes a new
# file-scope name that another file of its line has or calls is moved off its line.
set_property(GLOBAL PROPERTY PNX_UNITY_GROUP_COUNT 0)
function(pnx_unity_group)
  get_property(n GLOBAL PROPERTY PNX_UNITY_GROUP_COUNT)
  math(EXPR n "${n} + 1")
  set_property(GLOBAL PROPERTY PNX_UNITY_GROUP_COUNT ${n})
  foreach(f IN LISTS ARGN)
    set_property(GLOBAL PROPERTY PNX_UNITY_GROUP_${f} batch${n})
  endforeach()
endfunction()

# pnx_analysis
pnx_unity_group(analysis/AZListPrint.cpp analysis/AnalysisScreens.cpp analysis/NameBox.cpp analysis/PieChart.cpp analysis/frmAZCSearchEdit.cpp)
pnx_unity_group(analysis/AZPlanPrint.cpp analysis/StatisticsPrint.cpp analysis/frmAZListProgress.cpp)
# pnx_analysis_data
pnx_unity_group(analysis/AnalysisList.cpp analysis/CircleBook.cpp analysis/PlanBooking.cpp)
pnx_unity_group(analysis/AnalysisDetail.cpp analysis/NamedList.cpp analysis/PatternStore.cpp analysis/SearchConditionStore.cpp analysis/StatisticsQuery.cpp)
# pnx_calendar
pnx_unity_group(calendar/CalendarCommands.cpp calendar/CalendarData.cpp calendar/CalendarScreens.cpp calendar/DateLabel.cpp calendar/DayList.cpp calendar/LabelStrip.cpp calendar/PanelLabel.cpp calendar/WeekBlock.cpp)
pnx_unity_group(calendar/CalendarView.cpp calendar/FormCalls.cpp calendar/ReportPrint.cpp calendar/WeekStyle.cpp calendar/frmReport_M.cpp calendar/frmReport_W.cpp)
# pnx_core
pnx_unity_group(core/AdminRight.cpp core/ChoiceAsRead.cpp core/Codes.cpp core/Colors.cpp core/Connection.cpp core/CsvFile.cpp core/DateInput.cpp core/Exclusive.cpp)
pnx_unity_group(core/CsvReader.cpp core/FileDialogs.cpp core/ListOutput.cpp core/Log.cpp core/Lookups.cpp core/MsgBox.cpp core/OutputFile.cpp core/RunContext.cpp)
pnx_unity_group(core/LoginData.cpp core/Maintenance.cpp core/RowFingerprint.cpp core/Settings.cpp core/StoredDate.cpp core/SumOverflow.cpp core/TextUtil.cpp core/WorkFiles.cpp)
pnx_unity_group(core/Selection.cpp core/WorkFolder.cpp core/WorkProgress.cpp)
# pnx_csv_exchange
pnx_unity_group(csv_exchange/CsvScreens.cpp csv_exchange/GridCsv.cpp csv_exchange/frmCSV.cpp)
# pnx_csv_exchange_data
pnx_unity_group(csv_exchange/ListCsv.cpp csv_exchange/MasterCsv.cpp)
# pnx_customers_deals
pnx_unity_group(customers_deals/CustomersDealsPickers.cpp customers_deals/CustomersDealsScreens.cpp customers_deals/ListGridFill.cpp customers_deals/ListPrint.cpp customers_deals/ScreenParts.cpp customers_deals/frmAKEdit.cpp)
# pnx_customers_deals_data
pnx_unity_group(customers_deals/CustomerStore.cpp customers_deals/CustomerListQuery.cpp customers_deals/DealList.cpp customers_deals/PickSearch.cpp)
# pnx_schema
pnx_unity_group(db/Schema.cpp db/DatabaseSetup.cpp)
# pnx_estimates
pnx_unity_group(estimates/EstimatesScreens.cpp estimates/ExcelEstimate.cpp estimates/ReportESPrint.cpp)
# pnx_estimates_data
pnx_unity_group(estimates/EstimateCache.cpp estimates/EstimateFormat.cpp estimates/EstimateWorkbook.cpp estimates/ExcelHandOver.cpp estimates/EstimateSheetData.cpp estimates/EstimateRowData.cpp)
# pnx_masters
pnx_unity_group(masters/ManagePrint.cpp masters/MasterEdit.cpp masters/MasterScreens.cpp masters/frmBMList.cpp masters/frmCTEdit.cpp)
pnx_unity_group(masters/MasterList.cpp masters/frmBMEdit.cpp masters/frmBSEdit.cpp masters/frmBSList.cpp masters/frmDVEdit.cpp masters/frmFTEdit.cpp masters/frmHLEdit.cpp masters/frmTNEdit.cpp)
# pnx_masters_data
pnx_unity_group(masters/MasterWrite.cpp masters/DepartmentStore.cpp)
# pnx_db
pnx_unity_group(platform/db/Db.cpp platform/db/FirebirdEnv.cpp platform/db/FirebirdAdmin.cpp platform/db/FirebirdIcu.cpp platform/db/LikeSearch.cpp)
# pnx_grid
pnx_unity_group(platform/grid/CellFormat.cpp platform/grid/CellDateEdit.cpp platform/grid/DateCalendar.cpp platform/grid/GridLayout.cpp platform/grid/SpreadModel.cpp platform/grid/SpreadDelegate.cpp platform/grid/SpreadHeader.cpp platform/grid/SpreadGrid.cpp)
# pnx_ini
pnx_unity_group(platform/ini/IniFile.cpp platform/ini/Cipher.cpp platform/ini/PasswordHash.cpp)
# pnx_report
pnx_unity_group(platform/report/ReportBook.cpp platform/report/ReportPreview.cpp platform/report/PdfText.cpp)
# pnx_run
pnx_unity_group(platform/run/MessagePresenter.cpp platform/run/RunControl.cpp platform/run/InstanceGuard.cpp platform/run/DocumentLauncher.cpp)
# pnx_run_widgets
pnx_unity_group(platform/run/QtMessagePresenter.cpp platform/run/QtDialogRunner.cpp platform/run/NormalPointer.cpp platform/run/Automation.cpp platform/run/QtTranslations.cpp)
# pnx_text
pnx_unity_group(platform/text/Cp932.cpp platform/text/JapaneseEra.cpp platform/text/LengthValidator.cpp platform/text/TypedDate.cpp platform/text/TypedNumber.cpp)
# pnx_xl
pnx_unity_group(platform/xl/Workbook.cpp platform/xl/XlsxCommon.cpp platform/xl/NumberFormat.cpp)
# pnx_progress
pnx_unity_group(progress/ProgressChartView.cpp progress/ProgressPrint.cpp progress/ProgressScreens.cpp progress/frmAKProgress.cpp)
# pnx_progress_data
# pnx_schedule
pnx_unity_group(schedule/DayGrid.cpp schedule/DayGridModel.cpp schedule/DaySlots.cpp schedule/HistoryModel.cpp schedule/HistorySearch.cpp schedule/ReportOutputCall.cpp schedule/ScheduleChecks.cpp schedule/ScheduleScreens.cpp)
pnx_unity_group(schedule/HistoryGrid.cpp schedule/frmReport_D.cpp)
# pnx_schedule_data
pnx_unity_group(schedule/EntryStore.cpp schedule/DayReport.cpp schedule/clsReportMenu.cpp)
# pnx_shell
pnx_unity_group(shell/Codes.cpp shell/ComboFill.cpp shell/DateBox.cpp shell/DateInput.cpp shell/EscapeGuard.cpp shell/FormRegistry.cpp shell/GridServices.cpp shell/HourGlass.cpp)
pnx_unity_group(shell/ListOutput.cpp shell/MainFrame.cpp shell/MenuForm.cpp shell/RunEnd.cpp shell/ScreenManagement.cpp shell/Selection.cpp shell/StandardIcon.cpp shell/Startup.cpp)
pnx_unity_group(shell/SelectionBar.cpp shell/StatusProgress.cpp shell/StoredDateBox.cpp shell/TextRule.cpp shell/XlsReport.cpp shell/frmAbout.cpp shell/frmAnalyzeMenu.cpp shell/frmColor.cpp)
pnx_unity_group(shell/TextFit.cpp shell/frmDefult.cpp shell/frmHTList.cpp shell/frmLogin.cpp shell/frmMain.cpp shell/frmMainMenu.cpp shell/frmManageMenu.cpp shell/frmSupport.cpp)
