// pnx_seed: makes the large benchmark database in a program folder.
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "Seeder.h"
#include "platform/db/FirebirdEnv.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout);
  // Without a folder argument, the program prints usage and exits with 2.
  if (args.isEmpty()) {
    out << "usage: pnx_seed FOLDER [--small]\n"
           "Makes FOLDER/PNX_MORVA.fdb: 100 staff, 10 years of entries (about 2 million), 20,000 customers,\n"
           "30,000 deals. --small makes a tenth of it for a quick try.\n";
    return 2;
  }
  const QString dir = QDir(args[0]).absolutePath();
  // mkpath creates the folder and its parents and succeeds if it already exists.
  QDir().mkpath(dir);
  SeedPlan plan;
  // --small may appear anywhere among the arguments. It lowers years, customers and deals, while
  // staff, postal codes and the other plan values stay at their defaults.
  if (args.contains(QStringLiteral("--small"))) {
    plan.years = 1;
    plan.customers = 2000;
    plan.deals = 3000;
  }
  DbConfig cfg;
  cfg.file = QDir(dir).filePath(QStringLiteral("PNX_MORVA.fdb"));
  // A non-empty string from prepareFirebirdEnvironment means the environment could not be
  // prepared, so the program prints it and stops before seeding.
  const QString problem = prepareFirebirdEnvironment(dir, cfg.file);
  if (!problem.isEmpty()) {
    out << problem << "\n";
    return 1;
  }
  try {
    // Each progress step is printed with endl, so it appears as soon as it is reported.
    const SeedCounts c = seedDatabase(cfg, plan, [&](const QString& s) { out << s << Qt::endl; });
    out << "entries " << c.entries << ", customers " << c.customers << ", deals " << c.deals << " (estimates " << c.estimates << ", documents "
        << c.documents << ", document lines " << c.documentLines << "), holidays "
        << c.holidays << Qt::endl;
  } catch (const std::exception& e) {
    out << "pnx_seed: " << e.what() << Qt::endl;
    return 1;
  }
  return 0;
}
