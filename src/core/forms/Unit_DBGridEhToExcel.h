#pragma once
#include "core/GridData.h"

#include <QString>
#include <functional>

class ListGrid;
class QWidget;

// Exports a grid to an .xlsx workbook: asks for the file (proposed name
// TitleName + "_" + YYMMDD), shows the progress window, writes, and opens the
// file with the desktop's program for it.
class TDBGridEhToExcel
{
public:
    ListGrid *DBGridEh = nullptr;
    QString TitleName;
    QString SubTitle1;
    QString SubTitle2;
    QString FooterText;
    QString UserName;
    bool ShowProgress = true;
    bool ShowOpenExcel = true;

    // Exports this snapshot instead of DBGridEh's rows.
    void setSnapshot(const GridSnapshot &snapshot) { m_snapshot = snapshot; m_hasSnapshot = true; }
    // Returns the written file, empty when cancelled or failed (message shown).
    QString ExportToExcel(QWidget *parent = nullptr);

    // Chooses the file; the default shows the save dialog. Tests replace it.
    static inline std::function<QString(QWidget *parent, const QString &proposed)> ChooseFile;
    // Opens the written file; the default uses the desktop. Tests replace it.
    static inline std::function<void(const QString &file)> OpenFile;

private:
    GridSnapshot m_snapshot;
    bool m_hasSnapshot = false;
};

// The standard export of a list window: "店名：" + shop, the period or the
// print date, and "制表人：" + user + the print date.
void ExportListGrid(ListGrid *grid, const QString &title, const QString &subTitle2 = QString(),
                    QWidget *parent = nullptr);
// The export of a grid with the lines a window sets itself: the title, head1
// and head2 as the subtitles, foot1 as the footer line.
void ExportListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent = nullptr);
