#pragma once

#include <QString>
#include <QWidget>
#include <optional>

#include "estimates/EstimateCache.h"
#include "estimates/EstimateSeams.h"

// The deal editor as the estimate sheet sees it, for tests of the sheet's own roads: one row,
// active, holding `activeEstimate` (none: a new estimate), and a save that never stores.
class DealHostStandIn : public DealEstimateHost {
 public:
  DealHostStandIn(int dealNo = 0, const QString& dealName = {}, std::optional<int> activeEstimate = std::nullopt)
      : m_dealNo(dealNo), m_dealName(dealName), m_active(activeEstimate) {}
  QWidget* hostWidget() override { return &widget; }
  int dealNo() const override { return m_dealNo; }
  QString dealName() const override { return m_dealName; }
  int customerNo() const override { return 0; }
  QString customerName() const override { return {}; }
  int rowCount() const override { return 1; }
  int activeRow() const override { return 1; }
  QString cellText(int, int) const override { return {}; }
  std::optional<int> activeEstimateNo() const override { return m_active; }
  void setActiveEstimateNo(int) override {}
  void writeActiveTotals(qint64, qint64, qint64) override {}
  EstimateCache& estimateCache() override { return cache; }
  DealSaveOutcome saveWithoutClosing() override { return DealSaveOutcome::Refused; }
  void excelInit(const QList<ReturnedEstimateRow>&) override {}

  QWidget widget;
  EstimateCache cache;

 private:
  int m_dealNo;
  QString m_dealName;
  std::optional<int> m_active;
};
