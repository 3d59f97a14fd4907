#pragma once

#include <QColor>
#include <QString>

#include "core/RunContext.h"

// The colour table: the 32 colours of the grids, calendars, charts and the day view, loaded
// from M_OPTION into ctx.colors (the defaults of TNNO 0, then the login user's own rows).
// Screens draw with ctx.colors.color(ColorTable::GRID01) and the like.

// The item's name as its key in M_OPTION carries it after "COLOR^" ("GRID01").
QString PNX_ColorName(ColorTable::Item item);
// A key of M_OPTION as the database compares it: trailing blanks do not count, letter case does.
QString PNX_OptionKey(const QString& key);
// The item of a key such as "COLOR^GRID01", compared as the database compares keys (case
// counts, trailing blanks do not); -1 for no item.
int PNX_ColorItemOfKey(const QString& key);
// The item's colour in a new database (its default row), red + 256 green + 65536 blue.
int PNX_BuiltInColor(ColorTable::Item item);
// Red + 256 green + 65536 blue, the stored form of a colour in the table.
int PNX_RGB(int red, int green, int blue);
// The stored text "r^g^b" of a colour (as M_OPTION.STR_VAL holds it) and back; false for a
// text that is not three whole numbers 0-255 joined by "^" (parts after the third are ignored).
QString PNX_ColorText(const QColor& color);
bool PNX_ParseColorText(const QString& text, int& value);

// Loads the table for the login user: the TNNO 0 rows, then the user's own over them.
// Errors reach the caller; items already read keep their new values.
void PNX_LoadColors(RunContext& ctx);
// Applies the COLOR rows of one staff number. A row whose key names no item is skipped. A row
// whose value is no colour draws its item in the default without a word (the colour settings
// name it when they open): the TNNO 0 row's colour, else the built-in one.
void PNX_LoadColorOption(RunContext& ctx, int tnno);
