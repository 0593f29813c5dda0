#pragma once
#include "core/GridData.h"
#include "core/GridPrint.h"

#include <QDialog>
#include <QPageLayout>
#include <QPointer>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QRadioButton;
class QPrintPreviewWidget;
class QAction;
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
    // Prints every page to a PDF file.
    bool printToPdf(const QString &file);
    // "打印" on a machine without a printer: every page into a new PDF file in
    // the shop folder's Prints, and a message that names it. The file, empty
    // when it could not be written.
    QString printWithoutPrinter();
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
    void paint(QPrinter *printer);
    void updatePaging();
    void print();
    void pageSetup();
    void exportGrid();
    GridTexts texts() const;

    GridSnapshot m_grid;
    QPointer<ListGrid> m_source;
    PreviewSetup m_setup;
    std::unique_ptr<QPrinter> m_printer;
    QPrintPreviewWidget *m_preview;
    QLabel *m_status;
    QAction *m_print, *m_setupAction, *m_prev, *m_next;
    bool m_built = false;
};

// The standard print of a list window: "店名：" + shop, the period or the
// print date, and "操作人员：" + user + the print date.
void PrintListGrid(ListGrid *grid, const QString &title, const QString &head2 = QString(), QWidget *parent = nullptr);
// The print of a grid with the header and footer lines a window sets itself.
void PrintListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent = nullptr);
