#pragma once

#include <QByteArray>

// The text layer of the PDFs the program writes. Qt writes each font's ToUnicode map from the
// font's own character map, taking for a glyph the lowest code point that draws it. The
// Japanese face draws many kanji with the very glyph of a Kangxi or CJK radical (U+2F00-2FDF,
// U+2E80-2EFF), and some Japanese punctuation with the glyph of a lower code point (・ with
// U+2027, ～ with U+301C), so the text layer said ⽇ for 日, ⼀ for 一 and ‧ for ・: a viewer's
// search for 日報 found nothing and copied text was garbled. These routines give such a glyph
// the character the program's text means by it.

// The PDF with its ToUnicode maps mended; the bytes as they were when no map needed it, or
// when the file is not laid out as Qt writes one.
QByteArray PNX_SearchablePdf(const QByteArray& pdf);

// The character that Japanese text means by the glyph the face draws for `c`, when the face
// draws `c` with the glyph of another character: the ideograph for a radical, the Japanese
// or full-width form for punctuation. `c` itself otherwise.
char32_t PNX_MeantCharacter(char32_t c);
