#pragma once

#include <QString>

class RunContext;

// Asked by a list screen at the start of its print or CSV command; false stops the output.
// An empty grid is refused ("出力するデータを表示してください。"); while a lock of the screen
// number exists (anyone's, the caller's own too) the user is asked whether to go on, with No
// as the default. The form that takes the grid itself is in shell/ListOutput.h.
bool PNX_OutputCheck(RunContext& ctx, int rowCount, int dispno);

// Marks of the lists, prints and CSV files: "×" for a set deletion flag, "○" for a set
// administrator flag, empty when unset; read back from a CSV file as "1" or "0".
QString PNX_BoolToCross(bool b);
QString PNX_CrossToFlag(const QString& s);
QString PNX_BoolToCircle(bool b);
QString PNX_CircleToFlag(const QString& s);
