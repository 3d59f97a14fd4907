#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Code page 932 (Shift-JIS as Windows writes it): the files the program exchanges and the
// byte widths that screens, prints and notes are cut by. ASCII and half-width katakana take
// one byte, every other character two; a cut never splits a character.
namespace Cp932 {

// What a character that code page 932 cannot hold is written as.
inline constexpr char kSubstitute = '?';

// One byte for ASCII (CR and LF included) and half-width katakana U+FF61-U+FF9F, else two.
constexpr int charWidth(char32_t c) { return (c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F)) ? 1 : 2; }
// The width of a whole text, a character outside the basic plane counting once.
int byteWidth(const QString& text);

// The longest start of text that fits in maxBytes.
QString leftBytes(const QString& text, int maxBytes);
// text cut into pieces of at most width bytes each, front to back, no character split or
// lost; line breaks are ordinary bytes here. An empty text gives no pieces. A width below 2
// still moves on by one character per piece.
QStringList cutBytes(const QString& text, int width);

// The bytes of text. The JIS forms of 〜 − ‖ — ¢ £ ¬ are written as their Windows
// counterparts; any other character the code page cannot hold becomes kSubstitute.
QByteArray encode(const QString& text);
// Whether every character of text survives encode().
bool canEncode(const QString& text);
// The first character of text that encode() would replace (a surrogate pair whole), or an
// empty text when there is none.
QString firstUnencodable(const QString& text);
// The text of bytes in code page 932; bytes that form no character become U+FFFD.
QString decode(const QByteArray& bytes);
// The text as code page 932 gives it back: each character that encode() writes under another
// character's code (〜 as ～, − as －) replaced by that one, so that a value and a search for
// it survive the file round trip. Every road a text comes in by (typed, pasted, imported,
// searched) takes it so.
QString fold(const QString& text);

}  // namespace Cp932
