/*
 * Makes Japanese the default locale, then loads Qt's qtbase Japanese catalogue from Qt's
 * translations folder and installs it; the locale is set even when loading fails.
 */
#include "platform/run/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool PNX_InstallJapanese(QCoreApplication& app) {
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  // Static because the application keeps only a pointer: the translator must outlive this call.
  static QTranslator qtTranslations;
  if (!qtTranslations.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  app.installTranslator(&qtTranslations);
  return true;
}
