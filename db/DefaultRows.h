#pragma once

#include <QString>

class Db;

// The rows a new database must hold before the program can be used: the settings items,
// the default colours, the common totalling pattern, one office and department, and the
// first administrator.
namespace DefaultRows {

struct FirstAdmin {
  QString userId;    // stored upper-cased
  QString password;  // stored as a hash
  QString name = QStringLiteral("管理者");
};

// The 32 colour items in the order of the colour table.
struct ColorItem {
  const char* item;  // key without "COLOR^"
  int r, g, b;
  const char* displayName;
};
extern const ColorItem kColors[32];

void insert(Db& db, const FirstAdmin& admin);

}  // namespace DefaultRows
