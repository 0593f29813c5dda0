/*
 * Opens the shared hair records window with its kind fixed to Perm.
 */
#pragma once
#include "care/forms/HairRecordsWindow.h"

// "烫发资料管理": the perm records.
class TForm_TFZL : public HairRecordsWindow
{
    Q_OBJECT
public:
    explicit TForm_TFZL(QWidget *parent = nullptr) : HairRecordsWindow(HairRecords::Kind::Perm, parent) {}
};
