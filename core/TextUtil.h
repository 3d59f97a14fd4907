#pragma once

#include <QString>
#include <QStringList>

// Notes and contents are wrapped for the read-only grids and the daily print at this width
// (bytes of code page 932); the estimate print wraps at 100.
inline constexpr int kWrapBytesOS = 92;
inline constexpr int kWrapBytes100 = 100;

// Doubles every single quote. Only for a text that really is pasted into SQL (a LIKE
// pattern a screen builds); every other value goes in as a bound parameter.
QString PNX_ReplaceQuote(const QString& s);

// The blank trims of the masters' names: only U+0020 goes. QString::trimmed() would also take
// line breaks, tabs and the full-width blank, which a name may hold.
QString PNX_RTrim(const QString& s);
QString PNX_Trim(const QString& s);
// A text of nothing but blanks (half- or full-width), tabs and line breaks is no text: every
// check of a required text asks this, so "　　" is as empty as "  ". What is stored stays as typed.
bool PNX_IsBlank(const QString& s);

// Items fromIdx..toIdx (numbered from 1; toIdx -1 means fromIdx alone) of a text delimited
// by delim, joined with delim; empty when there are none.
QString PNX_GetDelimitedItems(const QString& s, const QString& delim, int fromIdx, int toIdx = -1);
// Makes item n (from 1) of s the value, adding empty items up to n.
void PNX_SetDelimitedItem(QString& s, const QString& value, const QString& delim, int n);

// Cuts text into lines of at most width bytes (code page 932) and splits it at its CR LF
// line breaks too; no character is split or lost. An empty text gives one empty line.
QStringList PNX_TextWrap(const QString& text, int width);
// The same at the width of notes on the grids and the daily print (kWrapBytesOS).
QStringList PNX_TextWrapOS(const QString& text);
// The same at 100 bytes (the estimate print).
QStringList PNX_TextWrap100(const QString& text);
