#include "core/Colors.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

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

int PNX_ColorItemOfKey(const QString& key) {
  if (!key.startsWith(QLatin1String("COLOR^"))) return -1;
  const QString name = key.mid(6);
  for (int i = 0; i < ColorTable::kItemCount; ++i)
    if (name == QLatin1String(kNames[i])) return i;
  return -1;
}

int PNX_RGB(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

QString PNX_ColorText(const QColor& color) {
  return QStringLiteral("%1^%2^%3").arg(color.red()).arg(color.green()).arg(color.blue());
}

bool PNX_ParseColorText(const QString& text, int& value) {
  const QStringList parts = text.split(u'^');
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
  QSqlQuery q = ctx.db().exec(
      QStringLiteral("SELECT KEY_VAL, STR_VAL FROM M_OPTION WHERE TNNO = ? AND LEFT(KEY_VAL,5) = 'COLOR'"), {tnno});
  while (q.next()) {
    const int item = PNX_ColorItemOfKey(q.value(0).toString());
    int value = 0;
    if (item < 0 || !PNX_ParseColorText(q.value(1).toString(), value)) continue;
    ctx.colors.values[item] = value;
  }
}
