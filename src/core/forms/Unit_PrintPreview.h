#pragma once
#include "core/GridData.h"
#include "core/GridPrint.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QAction;
class ListGrid;

// "打印预览": preview and print of a grid with its title, header and footer
// lines, and the page margins of Set.ini [PT]. The caller sets the texts and
// the grid, then runs it.
class TForm_PrintPreview : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
    Q_PROPERTY(QString HeadText1 MEMBER HeadText1)
    Q_PROPERTY(QString HeadText2 MEMBER HeadText2)
    Q_PROPERTY(QString FootText1 MEMBER FootText1)
    Q_PROPERTY(QString FootText2 MEMBER FootText2)
public:
    explicit TForm_PrintPreview(QWidget *parent = nullptr);
    ~TForm_PrintPreview() override;

    QString ReportTitle;
    QString HeadText1 = QStringLiteral(" ");
    QString HeadText2 = QStringLiteral(" ");
    QString FootText1 = QStringLiteral(" ");
    QString FootText2;
    // The grid to print: its columns, names, footers and every row.
    void setPrintGrid(ListGrid *grid);
    void setPrintGrid(const GridSnapshot &snapshot);

    // Builds the preview (done when shown).
    void rebuild();
    int pageCount() const;
    int currentPage() const;
    QString statusText() const;
    // Prints pages to a PDF file (what "打印" does when the machine has no printer).
    bool printToPdf(const QString &file);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paint(QPrinter *printer);
    void updatePaging();
    void print();
    void pageSetup();
    void exportGrid();
    GridTexts texts() const;

    GridSnapshot m_grid;
    QPointer<ListGrid> m_source;
    GridPrintLayout::Options m_options;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
    QLabel *m_status;
    QAction *m_print, *m_setup, *m_prev, *m_next;
    bool m_built = false;
};

// The standard print of a list window: "店名：" + shop, the period or the
// print date, and "操作人员：" + user + the print date.
void PrintListGrid(ListGrid *grid, const QString &title, const QString &head2 = QString(), QWidget *parent = nullptr);
// The print of a grid with the header and footer lines a window sets itself.
void PrintListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent = nullptr);
