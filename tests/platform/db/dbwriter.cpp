// A second process for the shared-database test: inserts its rows one commit at a time,
// then waits until it sees every row of the other writer.
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "platform/db/Db.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() != 5) return 2;
  DbConfig cfg;
  cfg.file = a[1];
  const int me = a[2].toInt(), other = a[3].toInt(), count = a[4].toInt();
  try {
    Db db(cfg);
    db.open();
    for (int n = 1; n <= count; ++n) {
      Transaction tx(db);
      db.execute(QStringLiteral("INSERT INTO TWO (WHO, N, NOTE) VALUES (?, ?, ?)"), {me, n, QStringLiteral("書込み")});
      tx.commit();
    }
    for (int i = 0; i < 600; ++i) {
      if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM TWO WHERE WHO=?"), {other}).toInt() == count) {
        std::printf("saw %d\n", count);
        return 0;
      }
      QThread::msleep(50);
    }
    std::printf("saw only %d\n", db.scalar(QStringLiteral("SELECT COUNT(*) FROM TWO WHERE WHO=?"), {other}).toInt());
    return 1;
  } catch (const std::exception& e) {
    std::printf("error: %s\n", e.what());
    return 3;
  }
}
