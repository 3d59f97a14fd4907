#pragma once

class QCoreApplication;

// Qt's own texts (standard buttons, file and colour dialogs) in Japanese, whatever the
// machine's language; and Japanese as the default locale of dates and calendars. False when
// Qt's Japanese translations are not installed.
bool PNX_InstallJapanese(QCoreApplication& app);
