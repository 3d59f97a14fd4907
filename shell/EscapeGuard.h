#pragma once

#include <QObject>

class QDialog;
class QWidget;

// Esc in a dialog closes it as キャンセル does only while nothing has been typed or chosen in
// it since its data was last loaded; with changes Esc does nothing. Japanese users press Esc
// to leave a conversion and must not lose what they typed.
//
//   ...build the controls, load the data into them...
//   EscapeGuard::loaded(this);           // after every load
class EscapeGuard : public QObject {
  Q_OBJECT
 public:
  // The dialog's data has just been loaded: its guard (made on the first call, watching the
  // controls the dialog holds then) starts afresh.
  static void loaded(QDialog* dialog);

  // Watches the input widgets the dialog holds now.
  explicit EscapeGuard(QDialog* dialog);
  // What the dialog shows now is loaded, not typed: nothing to keep.
  void markClean() { m_changed = false; }
  bool changed() const { return m_changed; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);
  void setChanged() { m_changed = true; }

  bool m_changed = false;
};
