#pragma once

#include <QColor>
#include <QLabel>

// A caption of the calendars as a label of its own (the staff member's name of a weekly
// block): its text on a back colour inside a thin grey border, as the strips' cells look.
class PanelLabel : public QLabel {
  Q_OBJECT
 public:
  explicit PanelLabel(QWidget* parent = nullptr);
  explicit PanelLabel(const QString& text, QWidget* parent = nullptr);

  QColor backColor() const { return m_back; }
  void setBackColor(const QColor& color);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct Hints {
    QSize size;
    QSize minimum;
  };
  const Hints& hints() const;

  QColor m_back = Qt::white;
};
