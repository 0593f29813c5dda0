/*
 * Fixes the record kind to Dye and leaves the rest to HairRecordsWindow.
 */
#pragma once
#include "care/forms/HairRecordsWindow.h"

// "染发资料管理": the dye records.
class TForm_RFZL : public HairRecordsWindow
{
    Q_OBJECT
public:
    explicit TForm_RFZL(QWidget *parent = nullptr) : HairRecordsWindow(HairRecords::Kind::Dye, parent) {}
};
