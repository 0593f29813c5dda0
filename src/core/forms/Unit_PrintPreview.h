#pragma once
#include "core/GridData.h"
#include "core/GridPrint.h"

#include <QDialog>
#include <QPageLayout>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QAction;
class QScrollArea;
class ListGrid;

// The page setup of a preview: the options of its layout.
struct PreviewSetup
{
    GridPrintLayout::Options options;
};

// "打印设置": the page setup of a preview, filled from its options and
// printer. Its "打印机设置(&P)" works on the dialog's own copy of the printer
// settings, so the preview takes a paper or orientation only from "确定(&O)".
// "字体(&N)" shows the print font by its name, installed or not; only a font
// chosen with its "..." changes the print font.
class TfPrnDBGridEhSetupDialog : public QDialog
{
    Q_OBJECT
public:
    TfPrnDBGridEhSetupDialog(const GridPrintLayout::Options &options, const QPrinter &printer,
                             QWidget *parent = nullptr);
    ~TfPrnDBGridEhSetupDialog() override;

    // After "确定(&O)": the four margins as typed (top, bottom, left, right),
    // the options with the chosen font and switches, and the printer settings.
    QStringList marginTexts() const;
    GridPrintLayout::Options options() const;
    const QPrinter &printer() const { return *m_printer; }

    // "打印机设置(&P)": the system's printer setup on the copy.
    void printerSetup();
    // "...": the font dialog; the font chosen there becomes the print font
    // (family, size and style).
    void chooseFont();
    // Runs the system's page setup on a printer; true when it was accepted.
    // Tests replace it.
    static inline std::function<bool(QPrinter &printer, QWidget *parent)> PrinterDialog;
    // Runs the font dialog from `font`; true with the choice in it when it
    // was accepted. Tests replace it.
    static inline std::function<bool(QFont &font, QWidget *parent)> FontDialog;

private:
    void confirm();

    GridPrintLayout::Options m_options;
    std::unique_ptr<QPrinter> m_printer;
    QLineEdit *m_top, *m_bottom, *m_left, *m_right;
    QLineEdit *m_font;
    QCheckBox *m_stretch, *m_colour, *m_fit, *m_optimal;
    QRadioButton *m_scale, *m_widths;
};

// The pages of a laid-out grid on screen, one at a time: a page is painted
// when it is shown, at the zoom chosen, from the layout's page breaks (no
// page is recorded), so the preview takes the same memory for any number
// of pages. It sits in a scroll area, whose viewport the fitting zooms fill.
class PagePreview : public QWidget
{
    Q_OBJECT
public:
    enum class Fit { Zoom, Width, Page };
    explicit PagePreview(QScrollArea *area);

    // The layout, paginated on `device`, whose pages are shown; page 1.
    void setDocument(GridPrintLayout *layout, const QPagedPaintDevice *device);
    int pageCount() const { return m_layout ? m_layout->pageCount() : 0; }
    int currentPage() const { return m_page; }
    void setCurrentPage(int page);
    // A zoom factor (1 for 100%), or a fitting to the viewport.
    void setZoom(double factor);
    void setFit(Fit fit);
    // The distinct pages painted since the document was set.
    int pagesPainted() const { return int(m_painted.size()); }

Q_SIGNALS:
    void pageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The page's size on screen in pixels.
    QSize pageSize() const;
    void updateSize();

    QScrollArea *m_area;
    GridPrintLayout *m_layout = nullptr;
    const QPagedPaintDevice *m_device = nullptr;
    int m_page = 0;
    double m_zoom = 1;
    Fit m_fit = Fit::Zoom;
    QSet<int> m_painted;
};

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

    // Lays the grid out for the page and shows its first page (done when
    // shown); the pages are painted as they are shown.
    void rebuild();
    int pageCount() const;
    int currentPage() const;
    void setCurrentPage(int page);
    // The distinct pages painted since the last rebuild.
    int pagesPainted() const;
    QString statusText() const;
    // Prints every page to a PDF file, as 打印 does (its progress shown).
    bool printToPdf(const QString &file);
    // "打印" on a machine without a printer: every page into a new PDF file in
    // the shop folder's Prints, and a message that names it. The file, empty
    // when it could not be written or the print was cancelled. The file
    // takes its name only when it is whole.
    QString printWithoutPrinter();
    // The progress window's text while pages are printed.
    static QString ProgressText(int printed, int total);
    // The page setup in force ("设置" changes it).
    PreviewSetup &setup() { return m_setup; }
    // The page the preview shows and "打印" starts from.
    QPageLayout pageLayout() const;
    // Takes what the page setup's "确定(&O)" left in the dialog: the margins
    // into Set.ini, the options, the printer settings; rebuilds the preview.
    void applySetup(const TfPrnDBGridEhSetupDialog &dialog);

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Printing { Done, Cancelled, Failed };
    // Paints pages from..to (0: the last) on `printer` a slice at a time,
    // with the progress window shown and the windows kept drawn; the
    // progress window's "取消" stops it.
    Printing printPages(QPrinter &printer, int fromPage = 1, int toPage = 0);
    void setUpPdf(QPrinter &pdf, const QString &file) const;
    void updatePaging();
    void print();
    void pageSetup();
    void exportGrid();
    GridTexts texts() const;

    GridSnapshot m_grid;
    QPointer<ListGrid> m_source;
    PreviewSetup m_setup;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<GridPrintLayout> m_layout;
    QScrollArea *m_scroll;
    PagePreview *m_preview;
    QLabel *m_status;
    QAction *m_print, *m_setupAction, *m_prev, *m_next;
    bool m_built = false;
};

// The standard print of a list window: "店名：" + shop, the period or the
// print date, and "操作人员：" + user + the print date.
void PrintListGrid(ListGrid *grid, const QString &title, const QString &head2 = QString(), QWidget *parent = nullptr);
// The print of a grid with the header and footer lines a window sets itself.
void PrintListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent = nullptr);
