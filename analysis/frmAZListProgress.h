#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class ReportGrid;
class RunContext;

// 分析一覧詳細: the schedule entries behind one line of the analysis list, newest first, each as
// a block of at least three grid lines (date and times, customer and minutes, deal; the notes
// cut into display lines down the last column), blocks alternating in colour. Reads only.
//
// The analysis list sets the line's texts and keys and its days (yyyymmdd as numbers), calls
// Initialize and shows the dialog modally.
class frmAZListProgress : public QDialog {
  Q_OBJECT
  Q_PROPERTY(int TNNO READ TNNO WRITE setTNNO)
  Q_PROPERTY(int CSNO READ CSNO WRITE setCSNO)
  Q_PROPERTY(int AKNO READ AKNO WRITE setAKNO)
  Q_PROPERTY(int DVCTNO READ DVCTNO WRITE setDVCTNO)
  Q_PROPERTY(int DVNO READ DVNO WRITE setDVNO)
  Q_PROPERTY(QString TNNAME READ TNNAME WRITE setTNNAME)
  Q_PROPERTY(QString CSNAME READ CSNAME WRITE setCSNAME)
  Q_PROPERTY(QString AKNAME READ AKNAME WRITE setAKNAME)
  Q_PROPERTY(QString DVCTNAME READ DVCTNAME WRITE setDVCTNAME)
  Q_PROPERTY(QString DVNAME READ DVNAME WRITE setDVNAME)
  Q_PROPERTY(QString TIME READ TIME WRITE setTIME)
  Q_PROPERTY(int FROMYMD READ FROMYMD WRITE setFROMYMD)
  Q_PROPERTY(int TOYMD READ TOYMD WRITE setTOYMD)

 public:
  explicit frmAZListProgress(RunContext& ctx, QWidget* parent = nullptr);
  ~frmAZListProgress() override;

  int TNNO() const { return m_tnno; }
  void setTNNO(int v) { m_tnno = v; }
  int CSNO() const { return m_csno; }
  void setCSNO(int v) { m_csno = v; }
  int AKNO() const { return m_akno; }
  void setAKNO(int v) { m_akno = v; }
  int DVCTNO() const { return m_dvctno; }
  void setDVCTNO(int v) { m_dvctno = v; }
  int DVNO() const { return m_dvno; }
  void setDVNO(int v) { m_dvno = v; }
  QString TNNAME() const;
  void setTNNAME(const QString& v);
  QString CSNAME() const;
  void setCSNAME(const QString& v);
  QString AKNAME() const;
  void setAKNAME(const QString& v);
  QString DVCTNAME() const;
  void setDVCTNAME(const QString& v);
  QString DVNAME() const;
  void setDVNAME(const QString& v);
  QString TIME() const;
  void setTIME(const QString& v);
  int FROMYMD() const { return m_fromYmd; }
  void setFROMYMD(int v) { m_fromYmd = v; }
  int TOYMD() const { return m_toYmd; }
  void setTOYMD(int v) { m_toYmd = v; }

  // The grid set-up, then the search.
  Q_INVOKABLE void Initialize();

  QLabel* lblChargeName;
  QLineEdit* txtTanto;
  QLabel* lblCustomer_Title;
  QLineEdit* txtCustomer;
  QLabel* lblAnkenName;
  QLineEdit* txtAKName;
  QLabel* lblDVCT;
  QLineEdit* txtDVCT;
  QLabel* lblDV;
  QLineEdit* txtDV;
  QLabel* lblTime;
  QLineEdit* txtTime;
  QPushButton* cmdClose;
  QStatusBar* stsMain;
  ReportGrid* mfgMain;

 protected:
  void done(int result) override;

 private:
  void frmAZListProgress_InitializeGrid();
  void frmAZListProgress_GetData();
  void unload();

  RunContext& m_ctx;
  int m_tnno = 0;
  int m_csno = 0;
  int m_akno = 0;
  int m_dvctno = 0;
  int m_dvno = 0;
  int m_fromYmd = 0;
  int m_toYmd = 0;
  bool m_unloaded = false;
};
