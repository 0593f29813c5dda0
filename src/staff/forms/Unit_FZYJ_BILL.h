#pragma once
#include "staff/forms/PerformanceWindow.h"

// "员工分组业绩报表": the performance of each employee group over the range.
class TForm_FZYJ_BILL : public PerformanceWindow
{
    Q_OBJECT
public:
    explicit TForm_FZYJ_BILL(QWidget *parent = nullptr);

    void runQuery() override;
};
