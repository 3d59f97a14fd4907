#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <cstdio>

#include "DeliveryDigests.h"
#include "Form1.h"

namespace {

class BoxMessages : public InstallerMessages {
 public:
  void stopped(QWidget* parent, const QString& text) override {
    QMessageBox::critical(parent, QStringLiteral("インストーラ"), text);
  }
};

// A test drives the program through PNX_INSTALLER_ANSWER (agree, decline or close); its
// messages then go to the output, as no one is there to close a box.
class PrintedMessages : public InstallerMessages {
 public:
  void stopped(QWidget*, const QString& text) override {
    std::printf("INSTALLER-MSG|%s\n", text.toUtf8().constData());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  // Japanese texts of Qt's own buttons, from the translations carried beside the installer.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  const QString answer = qEnvironmentVariable("PNX_INSTALLER_ANSWER");
  BoxMessages boxes;
  PrintedMessages printed;
  InstallerMessages& messages = answer.isEmpty() ? static_cast<InstallerMessages&>(boxes) : printed;
  const DeliveryDigests digests{QString::fromLatin1(kDigestList), QString::fromLatin1(kDigestInstallRuntime),
                                QString::fromLatin1(kDigestSetup)};
  Form1 form(QCoreApplication::applicationDirPath(), digests, messages);
  form.show();
  if (!answer.isEmpty()) {
    QTimer::singleShot(0, &form, [&form, answer] {
      if (answer == QLatin1String("agree"))
        form.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
      else if (answer == QLatin1String("decline"))
        form.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
      else
        form.close();
    });
  }
  app.exec();
  return form.status();
}
