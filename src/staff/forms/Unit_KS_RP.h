#pragma once
#include "staff/Performance.h"
#include "staff/forms/PerformanceWindow.h"

// "员工客数统计报表": per employee in service and service category, the
// designated and undesignated performance and counts and the male and female
// customers served, eight columns per category.
class TForm_KS_RP : public PerformanceWindow
{
    Q_OBJECT
public:
    explicit TForm_KS_RP(QWidget *parent = nullptr);

    const QList<Performance::Category> &categories() const { return m_categories; }
    void runQuery() override;

private:
    QStringList fields() const;

    QList<Performance::Category> m_categories;
};
