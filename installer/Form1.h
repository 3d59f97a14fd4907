#pragma once

#include <QWidget>

#include "FileList.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

// What the installer says when it stops; a message box in the installer, a record in a test.
class InstallerMessages {
 public:
  virtual ~InstallerMessages() = default;
  virtual void stopped(QWidget* parent, const QString& text) = 0;
};

// The SHA-256 digests the build compiled into the installer: the file list's and the two
// programs' it runs.
struct DeliveryDigests {
  QString list;
  QString installRuntime;
  QString setup;
};

// The installer's window: the usage agreement, and on agreement the two programs beside it,
// install-runtime and then setup, each checked against the digests before it starts and
// run to its end while the window keeps repainting and shows their output.
class Form1 : public QWidget {
  Q_OBJECT
 public:
  Form1(const QString& folder, const DeliveryDigests& digests, InstallerMessages& messages,
        QWidget* parent = nullptr);

  // 0 when the installation ended, or the user declined or cancelled setup; 1 when it stopped
  // on a failure.
  int status() const { return m_status; }
  bool running() const { return m_running; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Payload {
    QString name;
    QString what;
    QString digest;
  };
  void Form_Load();
  void Command1_Click();
  void Command2_Click();
  QString checkDelivery();
  QString checkPayload(const Payload& p) const;
  bool runPayload(const Payload& p);
  void stop(const QString& text);
  void appendOutput(const QString& text);

  QString m_folder;
  DeliveryDigests m_digests;
  InstallerMessages& m_messages;
  FileList m_list;
  int m_status = 0;
  bool m_running = false;

  QLabel* Label1 = nullptr;
  QPlainTextEdit* Text1 = nullptr;
  QPushButton* Command1 = nullptr;
  QPushButton* Command2 = nullptr;
  QWidget* fraRun = nullptr;
  QLabel* lblRunning = nullptr;
  QPlainTextEdit* txtOutput = nullptr;
};
