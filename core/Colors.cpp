/*
 * Colour options live in M_OPTION under keys "COLOR^" plus an item name, with "r^g^b" texts;
 * kNames gives each ColorTable item its name in item order. Colours are packed as red + 256 ×
 * green + 65536 × blue. Loading reads the shared rows (TNNO 0) first and then the logged-in
 * user's, so a readable user row overrides the shared one. A value that cannot be read falls back
 * to the shared row, else to the built-in default.
 */
#include "core/Colors.h"

#include <QSqlQuery>
#include <QStringList>

#include "core/TextUtil.h"
#include "db/DefaultRows.h"

namespace {

// Indexed by ColorTable::Item, as DefaultRows::kColors is; the two must stay in the same order.
const char* const kNames[ColorTable::kItemCount] = {
    "GRID01",        "GRID02",        "LOCK",          "LVNEW",         "LVHL",          "LVHLDATE",
    "LVNORMAL",      "LVNOVISIT",     "LVLOCAL",       "LVPLAN",        "LVCANCEL",      "LINEGRAPHBACK",
    "LINEGRAPH01",   "LINEGRAPH02",   "LINEGRAPH03",   "LINEGRAPH04",   "CIRGRAPHBACK",  "CIRCLEGRAPH01",
    "CIRCLEGRAPH02", "CIRCLEGRAPH03", "CIRCLEGRAPH04", "CIRCLEGRAPH05", "CIRCLEGRAPH06", "CIRCLEGRAPH07",
    "CIRCLEGRAPH08", "CIRCLEGRAPH09", "CIRCLEGRAPH10", "DRMOVE",        "DROUT",         "DRIN",
    "DRPLAN",        "DRHOLIDAY",
};

}  // namespace

QString PNX_ColorName(ColorTable::Item item) {
  return item >= 0 && item < ColorTable::kItemCount ? QString::fromLatin1(kNames[item]) : QString();
}

QString PNX_OptionKey(const QString& key) { return PNX_RTrim(key); }

int PNX_ColorItemOfKey(const QString& stored) {
  const QString key = PNX_OptionKey(stored);
  // 6 is the length of "COLOR^"; a key without it gives -1.
  if (!key.startsWith(QLatin1String("COLOR^"))) return -1;
  const QString name = key.mid(6);
  for (int i = 0; i < ColorTable::kItemCount; ++i)
    if (name == QLatin1String(kNames[i])) return i;
  return -1;
}

// (255, 0, 0) gives 255 and (0, 0, 255) gives 16711680.
int PNX_RGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

int PNX_BuiltInColor(ColorTable::Item item) {
  if (item < 0 || item >= ColorTable::kItemCount) return 0;
  const DefaultRows::ColorItem& c = DefaultRows::kColors[item];
  return PNX_RGB(c.r, c.g, c.b);
}

QString PNX_ColorText(const QColor& color) {
  return QStringLiteral("%1^%2^%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

bool PNX_ParseColorText(const QString& text, int& value) {
  const QStringList parts = text.split(u'^');
  // Parts after the third are ignored, so "10^20^30^x" reads as (10, 20, 30).
  if (parts.size() < 3) return false;
  int rgb[3];
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    rgb[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || rgb[i] < 0 || rgb[i] > 255) return false;
  }
  value = PNX_RGB(rgb[0], rgb[1], rgb[2]);
  return true;
}

void PNX_LoadColors(RunContext& ctx) {
  PNX_LoadColorOption(ctx, 0);
  PNX_LoadColorOption(ctx, ctx.login.tnno);
}

void PNX_LoadColorOption(RunContext& ctx, int tnno) {
  QList<int> unusable;
  {
    QSqlQuery q = ctx.db().exec(
        QStringLiteral("SELECT KEY_VAL, STR_VAL FROM M_OPTION WHERE TNNO = ? AND LEFT(KEY_VAL,5) = 'COLOR'"), {tnno});
    while (q.next()) {
      const int item = PNX_ColorItemOfKey(q.value(0).toString());
      // An unknown name leaves every current value untouched.
      if (item < 0) continue;
      int value = 0;
      if (PNX_ParseColorText(q.value(1).toString(), value))
        ctx.colors.values[item] = value;
      else
        unusable << item;
    }
  }
  // Black or another user's colour for a value the program cannot read would hide what the
  // item colours (the figures of locked cells): the default stands in for it.
  for (const int item : unusable) {
    int value = PNX_BuiltInColor(ColorTable::Item(item));
    // For the shared rows themselves the built-in default is used at once; for a user the shared
    // row is tried first.
    if (tnno != 0) {
      int stored = 0;
      const QVariant defaultRow = ctx.db().scalar(
          QStringLiteral("SELECT STR_VAL FROM M_OPTION WHERE TNNO = 0 AND KEY_VAL = ?"),
          {QStringLiteral("COLOR^") + PNX_ColorName(ColorTable::Item(item))});
      if (PNX_ParseColorText(defaultRow.toString(), stored)) value = stored;
    }
    ctx.colors.values[item] = value;
  }
}
