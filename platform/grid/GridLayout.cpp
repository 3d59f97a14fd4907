/*
 * Writes a grid's layout as indented JSON and reads it back. toJson writes the version, the
 * columns with their per-type formats, the row and header settings and the colours. fromJson
 * checks the version, fills a default for each missing key, and throws GridLayoutError for bad
 * JSON, an unknown version, an unknown cell type or an unreadable colour. load reads a file,
 * parses it through fromJson and keeps each parsed layout by absolute path, reusing it while the
 * file's bytes stay the same. save writes toJson's text through QSaveFile.
 */
#include "platform/grid/GridLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <limits>

namespace {

// Every name is centred vertically; only the horizontal part differs.
struct AlignName {
  Qt::Alignment align;
  const char* name;
};
const AlignName kAlignNames[] = {
    {Qt::AlignLeft | Qt::AlignVCenter, "left"},
    {Qt::AlignRight | Qt::AlignVCenter, "right"},
    {Qt::AlignHCenter | Qt::AlignVCenter, "center"},
};

// Written as "#rrggbb".
QString colorName(const QColor& c) { return c.isValid() ? c.name(QColor::HexRgb) : QString(); }

QColor colorFrom(const QJsonValue& v, const QString& what, const QString& source) {
  // A missing, null or empty colour means none; any other text that is not a colour throws, naming
  // the key.
  if (v.isUndefined() || v.isNull() || v.toString().isEmpty()) return {};
  QColor c = QColor::fromString(v.toString());
  if (!c.isValid())
    throw GridLayoutError(QStringLiteral("レイアウトファイルの色が正しくありません。(%1: %2)").arg(source, what));
  return c;
}

// A limit in ten-thousandths as the file writes it: a whole number as a JSON number, one with
// places as its decimal text, which a JSON number (a double) would not keep exactly.
QJsonValue limitToJson(qint64 limit) {
  // 12340000 ten-thousandths is a whole 1234 and is written as the JSON number 1234; 12345 has
  // places and is written as its decimal text.
  if (limit % kNumberScale == 0) return QJsonValue(limit / kNumberScale);
  return QJsonValue(PNX_NumberText(limit));
}

// A limit of the file in ten-thousandths: a decimal text, or a JSON number, whose text with
// four places is the decimal a person wrote (99999999.9) as long as it has at most fifteen
// digits.
qint64 limitFromJson(const QJsonValue& v, qint64 missing) {
  // The widest range, with the most places, so only the text's form decides and no cell's range.
  constexpr NumberRule kAny{kNumberMaxPlaces, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
  QString text;
  if (v.isString()) {
    text = v.toString();
  } else if (v.isDouble()) {
    // toInteger gives the min sentinel for a double with a fraction. The sentinel is tested before
    // qAbs, which would overflow on min, and the bound keeps the product from overflowing: 100
    // becomes 100 * kNumberScale exactly.
    const qint64 whole = v.toInteger(std::numeric_limits<qint64>::min());
    if (whole != std::numeric_limits<qint64>::min() && qAbs(whole) <= std::numeric_limits<qint64>::max() / kNumberScale)
      return whole * kNumberScale;
    // A number with a fraction, such as 99999999.9, is read from its text with four places rather
    // than scaled as a double.
    text = QString::number(v.toDouble(), 'f', kNumberMaxPlaces);
  }
  const TypedNumber n = PNX_ReadNumber(text, kAny);
  // A value that does not read, reads as empty, or is neither string nor number (missing, bool,
  // array) gives the default limit passed in.
  return n.ok() && !n.empty ? n.value : missing;
}

QJsonObject formatToJson(const CellFormat& f) {
  const CellFormat d;
  QJsonObject o;
  // Each type writes only its own keys; a text column writes its range only when numeric, and a
  // zero maxLength or maxDrop is left out.
  switch (f.type) {
    case CellType::Text:
      if (f.maxLength) o[QStringLiteral("maxLength")] = f.maxLength;
      if (f.numeric) {
        o[QStringLiteral("numeric")] = true;
        o[QStringLiteral("decimals")] = f.decimals;
        o[QStringLiteral("min")] = limitToJson(f.minimum);
        o[QStringLiteral("max")] = limitToJson(f.maximum);
      }
      break;
    case CellType::Number:
      o[QStringLiteral("decimals")] = f.decimals;
      o[QStringLiteral("min")] = limitToJson(f.minimum);
      o[QStringLiteral("max")] = limitToJson(f.maximum);
      o[QStringLiteral("separator")] = f.separator;
      break;
    case CellType::Date:
      o[QStringLiteral("dateFormat")] = f.dateFormat;
      break;
    case CellType::Combo:
      o[QStringLiteral("items")] = QJsonArray::fromStringList(f.items);
      o[QStringLiteral("editable")] = f.editable;
      if (f.maxLength) o[QStringLiteral("maxLength")] = f.maxLength;
      if (f.maxDrop) o[QStringLiteral("maxDrop")] = f.maxDrop;
      break;
    case CellType::CheckBox:
    case CellType::Button:
      // A check box and a button write a caption only when it is not empty.
      if (!f.caption.isEmpty()) o[QStringLiteral("caption")] = f.caption;
      break;
  }
  return o;
}

CellFormat formatFromJson(CellType type, const QJsonObject& o) {
  CellFormat f;
  f.type = type;
  // Every key is read whatever the type, so a key of another type in the file still lands in the
  // format; only numeric is kept to text columns.
  f.maxLength = o.value(QStringLiteral("maxLength")).toInt(f.maxLength);
  f.numeric = type == CellType::Text && o.value(QStringLiteral("numeric")).toBool(false);
  f.decimals = o.value(QStringLiteral("decimals")).toInt(f.decimals);
  f.minimum = limitFromJson(o.value(QStringLiteral("min")), f.minimum);
  f.maximum = limitFromJson(o.value(QStringLiteral("max")), f.maximum);
  f.separator = o.value(QStringLiteral("separator")).toBool(f.separator);
  f.dateFormat = o.value(QStringLiteral("dateFormat")).toString(f.dateFormat);
  // An entry that is not a string becomes an empty string.
  for (const QJsonValue& v : o.value(QStringLiteral("items")).toArray()) f.items << v.toString();
  f.editable = o.value(QStringLiteral("editable")).toBool(f.editable);
  f.maxDrop = o.value(QStringLiteral("maxDrop")).toInt(f.maxDrop);
  f.caption = o.value(QStringLiteral("caption")).toString(f.caption);
  return f;
}

}  // namespace

QString alignmentName(Qt::Alignment a) {
  // Right is tested before centre, so a mask with both writes "right"; anything else writes
  // "left".
  if (a & Qt::AlignRight) return QStringLiteral("right");
  if (a & Qt::AlignHCenter) return QStringLiteral("center");
  return QStringLiteral("left");
}

Qt::Alignment alignmentFromName(const QString& name) {
  for (const auto& n : kAlignNames)
    if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.align;
  // An unknown or missing name reads as left.
  return Qt::AlignLeft | Qt::AlignVCenter;
}

QByteArray GridLayout::toJson() const {
  QJsonObject root;
  root[QStringLiteral("version")] = kVersion;
  QJsonArray cols;
  for (const ColumnLayout& c : columns) {
    QJsonObject o;
    o[QStringLiteral("header")] = c.header;
    o[QStringLiteral("width")] = c.width;
    o[QStringLiteral("type")] = cellTypeName(c.format.type);
    o[QStringLiteral("align")] = alignmentName(c.alignment);
    o[QStringLiteral("locked")] = c.locked;
    o[QStringLiteral("hidden")] = c.hidden;
    QJsonObject f = formatToJson(c.format);
    if (!f.isEmpty()) o[QStringLiteral("format")] = f;
    cols.append(o);
  }
  root[QStringLiteral("columns")] = cols;
  root[QStringLiteral("rows")] = rowCount;
  // The row height is written only when set; rows and header rows are always written.
  if (rowHeight > 0) root[QStringLiteral("rowHeight")] = rowHeight;
  root[QStringLiteral("headerRows")] = headerRows;
  if (!upperHeaders.isEmpty()) {
    QJsonArray a;
    for (const QStringList& r : upperHeaders) a.append(QJsonArray::fromStringList(r));
    root[QStringLiteral("upperHeaders")] = a;
  }
  if (!headerSpans.isEmpty()) {
    QJsonArray a;
    for (const HeaderSpan& s : headerSpans)
      a.append(QJsonObject{{QStringLiteral("col"), s.col},
                           {QStringLiteral("headerRow"), s.headerRow},
                           {QStringLiteral("cols"), s.cols},
                           {QStringLiteral("rows"), s.rows}});
    root[QStringLiteral("headerSpans")] = a;
  }
  root[QStringLiteral("rowHeader")] =
      QJsonObject{{QStringLiteral("visible"), rowHeaderVisible}, {QStringLiteral("width"), rowHeaderWidth}};
  root[QStringLiteral("editable")] = editable;
  root[QStringLiteral("rowSelect")] = rowSelect;
  QJsonObject colors;
  auto putColor = [&](const char* key, const QColor& c) {
    // Only valid colours are written, and the colors object only when it holds one.
    if (c.isValid()) colors[QLatin1String(key)] = colorName(c);
  };
  putColor("oddBack", oddBack);
  putColor("oddFore", oddFore);
  putColor("evenBack", evenBack);
  putColor("evenFore", evenFore);
  putColor("lockBack", lockBack);
  if (!colors.isEmpty()) root[QStringLiteral("colors")] = colors;
  return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

GridLayout GridLayout::fromJson(const QByteArray& json, const QString& source) {
  QJsonParseError err{};
  QJsonDocument doc = QJsonDocument::fromJson(json, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject())
    throw GridLayoutError(QStringLiteral("レイアウトファイルの形式が正しくありません。(%1: %2)").arg(source, err.errorString()));
  const QJsonObject root = doc.object();
  // A missing version reads as 0 and is refused like any version outside 1 to kVersion.
  const int version = root.value(QStringLiteral("version")).toInt(0);
  if (version < 1 || version > kVersion)
    throw GridLayoutError(QStringLiteral("レイアウトファイルの版が正しくありません。(%1: %2)").arg(source).arg(version));

  GridLayout l;
  const QJsonArray cols = root.value(QStringLiteral("columns")).toArray();
  for (int i = 0; i < cols.size(); ++i) {
    const QJsonObject o = cols.at(i).toObject();
    ColumnLayout c;
    c.header = o.value(QStringLiteral("header")).toString();
    c.width = o.value(QStringLiteral("width")).toDouble(c.width);
    bool ok = true;
    // A column without a type reads as text; an unknown type throws naming the column, counted
    // from 1.
    const QString type = o.value(QStringLiteral("type")).toString(QStringLiteral("text"));
    CellType t = cellTypeFromName(type, &ok);
    if (!ok)
      throw GridLayoutError(
          QStringLiteral("レイアウトファイルのセル型が正しくありません。(%1: %2列 %3)").arg(source).arg(i + 1).arg(type));
    // A column without a format object gets the defaults of its type.
    c.format = formatFromJson(t, o.value(QStringLiteral("format")).toObject());
    c.alignment = alignmentFromName(o.value(QStringLiteral("align")).toString());
    c.locked = o.value(QStringLiteral("locked")).toBool(false);
    c.hidden = o.value(QStringLiteral("hidden")).toBool(false);
    l.columns << c;
  }
  // Negative row counts read as 0, and there is at least one header row.
  l.rowCount = qMax(0, root.value(QStringLiteral("rows")).toInt(0));
  l.rowHeight = root.value(QStringLiteral("rowHeight")).toDouble(0);
  l.headerRows = qMax(1, root.value(QStringLiteral("headerRows")).toInt(1));
  for (const QJsonValue& r : root.value(QStringLiteral("upperHeaders")).toArray()) {
    QStringList texts;
    for (const QJsonValue& t : r.toArray()) texts << t.toString();
    l.upperHeaders << texts;
  }
  for (const QJsonValue& v : root.value(QStringLiteral("headerSpans")).toArray()) {
    const QJsonObject o = v.toObject();
    // A span field that is missing reads as 1.
    l.headerSpans << HeaderSpan{o.value(QStringLiteral("col")).toInt(1), o.value(QStringLiteral("headerRow")).toInt(1),
                                o.value(QStringLiteral("cols")).toInt(1), o.value(QStringLiteral("rows")).toInt(1)};
  }
  const QJsonObject rh = root.value(QStringLiteral("rowHeader")).toObject();
  l.rowHeaderVisible = rh.value(QStringLiteral("visible")).toBool(false);
  l.rowHeaderWidth = rh.value(QStringLiteral("width")).toDouble(l.rowHeaderWidth);
  // A file without the key is editable; the row header is hidden unless it says visible.
  l.editable = root.value(QStringLiteral("editable")).toBool(true);
  l.rowSelect = root.value(QStringLiteral("rowSelect")).toBool(false);
  const QJsonObject colors = root.value(QStringLiteral("colors")).toObject();
  l.oddBack = colorFrom(colors.value(QStringLiteral("oddBack")), QStringLiteral("oddBack"), source);
  l.oddFore = colorFrom(colors.value(QStringLiteral("oddFore")), QStringLiteral("oddFore"), source);
  l.evenBack = colorFrom(colors.value(QStringLiteral("evenBack")), QStringLiteral("evenBack"), source);
  l.evenFore = colorFrom(colors.value(QStringLiteral("evenFore")), QStringLiteral("evenFore"), source);
  l.lockBack = colorFrom(colors.value(QStringLiteral("lockBack")), QStringLiteral("lockBack"), source);
  return l;
}

// The whole file is read each time, since the cache compares bytes, not times. The lock is held
// only around the cache lookup and the insert, so the parse runs unlocked; two threads loading the
// same file may both parse it, and the later insert stays. A parse that throws caches nothing, and
// each caller gets its own copy of the layout.
GridLayout GridLayout::load(const QString& path) {
  QFile f(path);
  if (!f.exists()) throw GridLayoutError(QStringLiteral("レイアウトファイルが見つかりません。(%1)").arg(path));
  if (!f.open(QIODevice::ReadOnly))
    throw GridLayoutError(QStringLiteral("レイアウトファイルを開けません。(%1: %2)").arg(path, f.errorString()));
  const QByteArray content = f.readAll();
  // A screen reads its layout each time it opens: a file that reads as it did last time is
  // not parsed again.
  struct Parsed {
    QByteArray content;
    GridLayout layout;
  };
  static QHash<QString, Parsed> parsed;
  static QMutex parsedLock;
  const QString key = QFileInfo(path).absoluteFilePath();
  {
    const QMutexLocker lock(&parsedLock);
    const auto known = parsed.constFind(key);
    if (known != parsed.constEnd() && known->content == content) return known->layout;
  }
  // Errors name the file by its name alone, not its path.
  GridLayout layout = fromJson(content, QFileInfo(path).fileName());
  const QMutexLocker lock(&parsedLock);
  parsed.insert(key, Parsed{content, layout});
  return layout;
}

void GridLayout::save(const QString& path) const {
  // QSaveFile replaces the file only on commit, so a failed open, write or commit leaves the old
  // file in place and throws with the save file's error text.
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(toJson()) < 0 || !f.commit())
    throw GridLayoutError(QStringLiteral("レイアウトファイルを書き込めません。(%1: %2)").arg(path, f.errorString()));
}
