// setup: lays out the program folder from the delivery folder, makes the database with the
// installed pnxadmin and installs a desktop launcher.
//   setup                                  asks in a dialog of its own
//   setup --prefix FOLDER [--user ID --password-file FILE] [--name NAME]
// The password file's first line is the first administrator's password. A test answers the
// dialog through the file that PNX_SETUP_ANSWERS names (see SetupDialog::answerFrom).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <memory>

#include "SetupDialog.h"
#include "SetupWork.h"
#include "installer/SetupExit.h"

namespace {

void say(const QString& text) {
  std::printf("%s\n", text.toUtf8().constData());
  std::fflush(stdout);
}

int refuse(const QString& text, int code) {
  std::fprintf(stderr, "%s\n", text.toUtf8().constData());
  return code;
}

// The user's own choice: said as it is, and ended with a code the installer does not take for
// a failure.
int cancelled() {
  say(QStringLiteral("セットアップを取り消しました。"));
  return kSetupCancelled;
}

void usage() {
  std::fprintf(stderr,
               "使い方: setup [--prefix FOLDER [--user ID --password-file FILE] [--name NAME]]\n"
               "--prefix がなければ、フォルダと管理者をダイアログで尋ねます。\n");
}

}  // namespace

int main(int argc, char** argv) {
  QString prefix, user, passwordFile, name;
  bool cli = false;
  for (int i = 1; i < argc; ++i) {
    const QString a = QString::fromLocal8Bit(argv[i]);
    auto next = [&](QString& to) {
      if (i + 1 >= argc) return false;
      to = QString::fromLocal8Bit(argv[++i]);
      return true;
    };
    bool ok = false;
    if (a == QLatin1String("--prefix")) {
      ok = next(prefix);
      cli = true;
    } else if (a == QLatin1String("--user")) {
      ok = next(user);
    } else if (a == QLatin1String("--password-file")) {
      ok = next(passwordFile);
    } else if (a == QLatin1String("--name")) {
      ok = next(name);
    } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
      usage();
      return 0;
    }
    if (!ok) {
      usage();
      return 2;
    }
  }

  SetupRequest request;
  std::unique_ptr<QCoreApplication> app;
  if (cli) {
    app = std::make_unique<QCoreApplication>(argc, argv);
    if (prefix.isEmpty()) {
      usage();
      return 2;
    }
    if (user.isEmpty() != passwordFile.isEmpty()) return refuse(QStringLiteral("--user と --password-file は一緒に指定してください。"), 2);
    request.prefix = prefix;
    request.userId = user;
    request.name = name;
    if (!passwordFile.isEmpty()) {
      QFile f(passwordFile);
      if (!f.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("パスワードファイル %1 を読めません。").arg(passwordFile), 2);
      request.password = QString::fromUtf8(f.readLine()).remove(u'\n').remove(u'\r');
      if (QString p = SetupWork::checkAdministrator(user, request.password); !p.isEmpty()) return refuse(p, 2);
    }
  } else {
    auto* gui = new QApplication(argc, argv);
    app.reset(gui);
    QApplication::setStyle(QStringLiteral("Fusion"));
    auto* qtTexts = new QTranslator(gui);
    if (qtTexts->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QApplication::installTranslator(qtTexts);
    SetupDialog dlg;
    const QString answers = qEnvironmentVariable("PNX_SETUP_ANSWERS");
    if (!answers.isEmpty()) {
      dlg.show();
      QString error;
      if (!dlg.answerFrom(answers, &error)) return refuse(error, 2);
      if (dlg.result() != QDialog::Accepted) return cancelled();
    } else if (dlg.exec() != QDialog::Accepted) {
      return cancelled();
    }
    request = dlg.request();
  }
  request.prefix = QDir::cleanPath(QDir(request.prefix).absolutePath());
  if (QString p = SetupWork::checkFolder(request.prefix); !p.isEmpty()) return refuse(p, 2);

  SetupWork work(QCoreApplication::applicationDirPath(), say);
  QString problem = work.copyProgram(request.prefix);
  if (problem.isEmpty()) problem = work.makeDatabase(request);
  if (problem.isEmpty()) problem = work.writeLauncher(request.prefix);
  if (!problem.isEmpty()) {
    // A setup that stops leaves the machine as it found it.
    refuse(problem, 1);
    work.removeMade();
    return 1;
  }
  say(QStringLiteral("セットアップが完了しました: %1").arg(request.prefix));
  return 0;
}
