/*
 * Converts between the model's line and alignment enums and the names the xlsx style part uses. It
 * also maps built-in number format ids to codes and back, and turns indexed and theme colour
 * references into 0xAARRGGBB values. The tables are fixed and only read. Name lookups index tables
 * whose order matches the enum values, so the enums and tables must stay in step. Colour lookups
 * make the result opaque and give 0 for an index outside their table.
 */
#include "platform/xl/XlsxCommon.h"

#include <QColor>
#include <array>

namespace {
// Position i holds the name of XlLine(i): xlLineName indexes by the enum value, and xlLineFromName
// casts the found position back, so this order must match the enum.
const std::array<const char*, 14> kLineNames = {"none",         "thin",          "medium",     "dashed",
                                                 "dotted",       "thick",         "double",     "hair",
                                                 "mediumDashed", "dashDot",       "mediumDashDot", "dashDotDot",
                                                 "mediumDashDotDot", "slantDashDot"};
// Ordered like XlHAlign, as kVAlignNames is like XlVAlign, since both directions convert by
// position.
const std::array<const char*, 8> kHAlignNames = {"general", "left",    "center",           "right",
                                                  "fill",    "justify", "centerContinuous", "distributed"};
const std::array<const char*, 5> kVAlignNames = {"bottom", "center", "top", "justify", "distributed"};

struct BuiltinFormat {
  int id;
  const char* code;
};
// The ids a spreadsheet program knows without a <numFmt>; dates as a Japanese installation shows them.
const BuiltinFormat kBuiltinFormats[] = {
    {0, "General"},    {1, "0"},           {2, "0.00"},      {3, "#,##0"},         {4, "#,##0.00"},
    {9, "0%"},         {10, "0.00%"},      {11, "0.00E+00"}, {12, "# ?/?"},        {13, "# ?\?/?\?"},
    {14, "yyyy/m/d"},  {15, "d-mmm-yy"},   {16, "d-mmm"},    {17, "mmm-yy"},       {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"}, {20, "h:mm"},   {21, "h:mm:ss"},  {22, "yyyy/m/d h:mm"}, {37, "#,##0 ;(#,##0)"},
    {38, "#,##0 ;[Red](#,##0)"}, {39, "#,##0.00;(#,##0.00)"}, {40, "#,##0.00;[Red](#,##0.00)"},
    {45, "mm:ss"},     {46, "[h]:mm:ss"},  {47, "mmss.0"},   {48, "##0.0E+0"},     {49, "@"},
};

// Entries are 0xRRGGBB with no alpha byte; xlIndexedColor adds the opaque alpha.
const quint32 kIndexed[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x000000, 0xFFFFFF, 0xFF0000,
    0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080,
    0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080,
    0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99,
    0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99, 0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699,
    0x969696, 0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// lt1, dk1, lt2, dk2 and the six accents of the standard office theme, in the order the
// style part numbers them.
const quint32 kTheme[10] = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4,
                            0xED7D31, 0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47};
}  // namespace

// An enum value past the table falls back to "thin" instead of reading beyond it.
const char* xlLineName(XlLine line) {
  const size_t i = size_t(line);
  return i < kLineNames.size() ? kLineNames[i] : "thin";
}

// The match ignores case, so "Thin" gives XlLine::Thin; an empty or unknown name gives None, which
// the reader treats as no line on that side.
XlLine xlLineFromName(const QString& name) {
  for (size_t i = 0; i < kLineNames.size(); ++i)
    if (name.compare(QLatin1String(kLineNames[i]), Qt::CaseInsensitive) == 0) return XlLine(i);
  return XlLine::None;
}

const char* xlHAlignName(XlHAlign a) { return kHAlignNames[size_t(a)]; }

// An empty or unknown name gives General, the model's default.
XlHAlign xlHAlignFromName(const QString& name) {
  for (size_t i = 0; i < kHAlignNames.size(); ++i)
    if (name.compare(QLatin1String(kHAlignNames[i]), Qt::CaseInsensitive) == 0) return XlHAlign(i);
  return XlHAlign::General;
}

const char* xlVAlignName(XlVAlign a) { return kVAlignNames[size_t(a)]; }

// An empty or unknown name gives Bottom, the model's default.
XlVAlign xlVAlignFromName(const QString& name) {
  for (size_t i = 0; i < kVAlignNames.size(); ++i)
    if (name.compare(QLatin1String(kVAlignNames[i]), Qt::CaseInsensitive) == 0) return XlVAlign(i);
  return XlVAlign::Bottom;
}

// The table is tried first, then the East Asian ranges. For example, id 30 gives "yyyy/m/d" and id
// 5 gives an empty text.
QString xlBuiltinFormat(int id) {
  for (const BuiltinFormat& f : kBuiltinFormats)
    if (f.id == id) return QString::fromLatin1(f.code);
  // Ids 27-36 and 50-58 are East Asian date forms.
  if ((id >= 27 && id <= 36) || (id >= 50 && id <= 58)) return QStringLiteral("yyyy/m/d");
  return {};
}

// The match is exact and case-sensitive, so "general" gives -1. "yyyy/m/d" maps back to 14 only,
// since 27-36 are not in the table.
int xlBuiltinFormatId(const QString& code) {
  for (const BuiltinFormat& f : kBuiltinFormats)
    if (code == QLatin1String(f.code)) return f.id;
  return -1;
}

// Negative indexes and 64 and up, the automatic 64 and 65 among them, give 0.
XlColor xlIndexedColor(int index) {
  if (index < 0 || index >= 64) return 0;
  return 0xFF000000u | kIndexed[index];
}

// Tint moves HSL lightness: a negative tint scales it toward 0, and a positive one moves it toward
// 1. With lightness 0.5, tint 0.4 gives 0.5*0.6+0.4 = 0.7, and tint -0.25 gives 0.375. Zero
// returns c untouched; otherwise the alpha is forced opaque.
XlColor xlApplyTint(XlColor c, double tint) {
  if (tint == 0) return c;
  QColor q = QColor::fromRgb(c);
  float h, s, l;
  q.getHslF(&h, &s, &l);
  l = tint < 0 ? l * float(1 + tint) : l * float(1 - tint) + float(tint);
  q.setHslF(h, s, std::clamp(l, 0.0f, 1.0f));
  return 0xFF000000u | (q.rgb() & 0xFFFFFFu);
}

// An index outside 0..9 gives 0 (automatic) without applying the tint.
XlColor xlThemeColor(int index, double tint) {
  if (index < 0 || index >= 10) return 0;
  return xlApplyTint(0xFF000000u | kTheme[index], tint);
}
