// pnxadmin: makes a new database, upgrades an older one in place, and enciphers values for
// the settings file.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "core/RunContext.h"
#include "core/Settings.h"
#include "db/DatabaseSetup.h"
#include "platform/db/Db.h"
#include "platform/db/FirebirdEnv.h"
#include "platform/ini/Cipher.h"
#include "platform/run/Clock.h"
#include "platform/run/MessagePresenter.h"
#include "platform/run/QtDialogRunner.h"
#include "platform/run/RunControl.h"

namespace {

// Function-local statics create one stream per standard stream on first use, so every piece of
// output goes through the same buffer.
QTextStream& out() {
  static QTextStream s(stdout);
  return s;
}
QTextStream& err() {
  static QTextStream s(stderr);
  return s;
}

// Messages of the shared routines (a malformed settings line, ...) go to standard error.
class ConsolePresenter : public MessagePresenter {
 public:
  // Line ends are reduced to LF for the console. No question is asked: defaultAnswer(style) is
  // returned as the user's choice.
  int show(const QString& text, int style, const QString& title) override {
    err() << title << ": " << QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")) << Qt::endl;
    return defaultAnswer(style);
  }
};

class ConsoleRunControl : public RunControl {
 public:
  // std::_Exit ends the process at once, without destructors or atexit handlers, so MadeFolders
  // does not clean up on this path.
  void endAbruptly(int status) override { std::_Exit(status); }
  // Does nothing, so only main's return value sets the exit status.
  void quit(int) override {}
};

// Exit status: 0 on success or --help, 1 when the work itself fails, 2 for bad arguments or
// answers.
void usage() {
  err() << "usage:\n"
           "  pnxadmin init-db [--dir FOLDER] [--user USERID] [--password-file FILE | --password PASSWORD]\n"
           "                   [--name NAME] [--if-missing]\n"
           "  pnxadmin upgrade-db [--dir FOLDER]\n"
           "  pnxadmin encrypt [--dir FOLDER] [VALUE]\n"
           "FOLDER is the program folder (default: the folder of pnxadmin). Without --user or a\n"
           "password option, init-db asks for them on standard input (answers may come through a\n"
           "pipe). --password-file takes the password from the first line of FILE, or of standard\n"
           "input when FILE is -; --password shows it to every user of the machine (process list).\n"
           "With --if-missing an existing database is no error. A failed init-db leaves nothing\n"
           "behind. encrypt reads VALUE from standard input when it is not given; the pass phrase\n"
           "comes from PNX_INI_PASSPHRASE or FOLDER/PNX_Setting.key.\n";
}

// One stream for every answer: a stream of its own per question would read ahead and lose
// the answers after the first when they come through a pipe. A null text: no answer (end
// of input).
QTextStream& input() {
  static QTextStream in(stdin);
  return in;
}

// The question goes to standard error, so standard output carries only results such as the
// encrypted value. Echo is turned off only for hidden answers on a terminal and restored
// afterwards. A newline is then printed because the typed Enter was not echoed.
QString prompt(const QString& question, bool hidden) {
  QTextStream& in = input();
  err() << question << Qt::flush;
  termios old{};
  const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
  if (hidden && tty) {
    termios quiet = old;
    quiet.c_lflag &= ~ECHO;
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  // A null text means end of input; an empty line gives an empty, non-null text, and callers tell
  // these apart.
  const QString line = in.readLine();
  if (hidden && tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    err() << Qt::endl;
  }
  return line;
}

// The first line of a file, or of standard input for "-"; a null text when there is none.
QString firstLine(const QString& file) {
  // "-" reads from the shared input stream, so a password piped in this way does not take later
  // prompt answers with it.
  if (file == QLatin1String("-")) return input().readLine();
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  QTextStream in(&f);
  const QString line = in.readLine();
  return line.isNull() ? QString() : line;
}

// Removes, when dropped, the engine and lock folders that did not exist when it was made,
// unless keep() was called: a failed init-db leaves the program folder as it found it.
class MadeFolders {
 public:
  // Only folders that are absent at this moment are recorded, so this must run before
  // prepareFirebirdEnvironment creates them; folders that already existed are never removed.
  explicit MadeFolders(const QStringList& folders) {
    for (const QString& f : folders)
      if (!QFileInfo::exists(f)) m_made << f;
  }
  ~MadeFolders() {
    if (m_keep) return;
    for (const QString& f : m_made) QDir(f).removeRecursively();
  }
  void keep() { m_keep = true; }

 private:
  QStringList m_made;
  bool m_keep = false;
};

// Accepts 1 to 8 characters, each a printable ASCII character from '!' to '~', so blanks, control
// characters and non-ASCII text are all rejected.
bool validId(const QString& id) {
  if (id.trimmed().isEmpty() || id.size() > 8) return false;
  for (QChar c : id)
    if (c.unicode() < 0x21 || c.unicode() > 0x7e) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args[0] == QLatin1String("--help") || args[0] == QLatin1String("-h")) {
    usage();
    return args.isEmpty() ? 2 : 0;
  }
  const QString command = args.takeFirst();
  QString dir = QCoreApplication::applicationDirPath();
  QString user, password, passwordFile, name;
  bool ifMissing = false;
  QStringList rest;
  // Options may come in any order after the command. Words that are not options are collected in
  // rest, and only encrypt uses them, as VALUE.
  for (int i = 0; i < args.size(); ++i) {
    const QString a = args[i];
    // An option given last without its value ends the program with status 2.
    auto next = [&]() -> QString {
      if (i + 1 >= args.size()) {
        err() << "pnxadmin: " << a << " needs a value" << Qt::endl;
        std::exit(2);
      }
      return args[++i];
    };
    if (a == QLatin1String("--dir")) dir = next();
    else if (a == QLatin1String("--user")) user = next();
    else if (a == QLatin1String("--password")) password = next();
    else if (a == QLatin1String("--password-file")) passwordFile = next();
    else if (a == QLatin1String("--name")) name = next();
    else if (a == QLatin1String("--if-missing")) ifMissing = true;
    else rest << a;
  }
  // Made absolute here so that every path later built from dir is independent of the current
  // directory.
  dir = QDir(dir).absolutePath();

  ConsolePresenter presenter;
  ConsoleRunControl run;
  SystemClock clock;
  QtDialogRunner dialogs;
  RunContext ctx(dir, presenter, run, clock, dialogs);
  ctx.ini.logLevel = 0;  // nothing of pnxadmin goes to the program's log

  // encrypt is handled before the settings are read, so it needs only the pass phrase and no
  // database configuration.
  if (command == QLatin1String("encrypt")) {
    const QString phrase = Cipher::passPhrase(dir);
    if (phrase.isEmpty()) {
      err() << "pnxadmin: no pass phrase: set PNX_INI_PASSPHRASE or write one line to "
            << QDir(dir).filePath(QStringLiteral("PNX_Setting.key")) << Qt::endl;
      return 1;
    }
    // Without a VALUE argument the value is read as a hidden answer; a null answer at end of input
    // is encrypted as given.
    const QString value = rest.isEmpty() ? prompt(QStringLiteral("value: "), true) : rest.first();
    out() << Cipher::encrypt(value, phrase) << Qt::endl;
    return 0;
  }

  mdlCommon_GetIniData(ctx);
  const DbConfig& cfg = ctx.ini.database;
  MadeFolders made(cfg.embedded() ? QStringList{firebirdConfigDir(dir), firebirdLockDir(cfg.file)} : QStringList{});
  // Only init-db may remove the folders it made; for every other command they are kept whatever
  // happens.
  if (command != QLatin1String("init-db")) made.keep();
  if (cfg.embedded()) {
    const QString problem = prepareFirebirdEnvironment(dir, cfg.file);
    if (!problem.isEmpty()) {
      err() << "pnxadmin: " << problem << Qt::endl;
      return 1;
    }
  }
  try {
    if (command == QLatin1String("init-db")) {
      // On a server the database exists when it can be opened; a server that cannot be reached
      // is reported by the creation below.
      const bool exists = cfg.embedded() ? QFileInfo::exists(cfg.file) : [&] {
        try {
          Db db(cfg);
          db.open();
          return true;
        } catch (const DbError&) {
          return false;
        }
      }();
      // With --if-missing an existing database is reported on standard output as success, and the
      // folders are kept. Without it the report goes to standard error, status 1 is returned, and
      // the destructor of made removes any folders made for this run.
      if (exists) {
        (ifMissing ? out() : err()) << (ifMissing ? "" : "pnxadmin: ") << cfg.connectName()
                                    << " already exists; nothing was changed" << Qt::endl;
        if (ifMissing) made.keep();
        return ifMissing ? 0 : 1;
      }
      DefaultRows::FirstAdmin admin;
      const auto noAnswer = [] {
        err() << "pnxadmin: no answer; nothing was changed" << Qt::endl;
        return 2;
      };
      admin.userId = user.isEmpty() ? prompt(QStringLiteral("first administrator's user ID (up to 8 characters): "), false)
                                    : user;
      if (admin.userId.isNull()) return noAnswer();
      if (!validId(admin.userId)) {
        err() << "pnxadmin: a user ID is 1 to 8 half-width characters without blanks" << Qt::endl;
        return 2;
      }
      // --password-file takes priority over --password. An unreadable file or an empty first line
      // stops with status 2 rather than falling back to a prompt.
      if (!passwordFile.isEmpty()) {
        password = firstLine(passwordFile);
        if (password.isEmpty()) {
          err() << "pnxadmin: no password in " << (passwordFile == QLatin1String("-") ? QStringLiteral("standard input") : passwordFile)
                << "; nothing was changed" << Qt::endl;
          return 2;
        }
      }
      // Both prompts are read before either answer is checked for null, so end of input after the
      // first prompt still gives the "no answer" message.
      if (password.isEmpty()) {
        password = prompt(QStringLiteral("password (up to 8 characters): "), true);
        const QString again = prompt(QStringLiteral("password again: "), true);
        if (password.isNull() || again.isNull()) return noAnswer();
        if (again != password) {
          err() << "pnxadmin: the two passwords differ" << Qt::endl;
          return 2;
        }
      }
      // The length limit applies to a password from any of the three sources.
      if (password.size() > 8) {
        err() << "pnxadmin: a password has at most 8 characters" << Qt::endl;
        return 2;
      }
      admin.password = password;
      if (!name.isEmpty()) admin.name = name;
      // If this throws, the catch below returns 1 and the destructor of made removes the new
      // folders; keep() is reached only on success.
      DatabaseSetup::initDatabase(cfg, admin);
      made.keep();
      out() << "created " << cfg.connectName() << " with administrator " << admin.userId.toUpper() << Qt::endl;
      return 0;
    }
    if (command == QLatin1String("upgrade-db")) {
      // The returned count of steps is reported; 0 means the database was already current and
      // nothing was changed.
      const int steps = DatabaseSetup::upgradeDatabase(cfg);
      if (steps == 0)
        out() << cfg.connectName() << " is already current; nothing was changed" << Qt::endl;
      else
        out() << "upgraded " << cfg.connectName() << " in " << steps << " step(s)" << Qt::endl;
      return 0;
    }
  } catch (const std::exception& e) {
    err() << "pnxadmin: " << QString::fromUtf8(e.what()) << Qt::endl;
    return 1;
  }
  // An unknown command reaches this point after the settings have been read, and returns status 2.
  usage();
  return 2;
}
