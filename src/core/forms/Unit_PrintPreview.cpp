/*
 * Turns a grid's rows into pages, shows them one at a time at a chosen zoom, and prints them,
 * saves them as PDF or exports them to Excel. The caller sets the texts and the grid first. The
 * first showing then paginates against the preview's own printer and hands the layout and that
 * printer to the page widget, which keeps bare pointers to both. Page changes come back as a
 * signal that refreshes the paging buttons and the status line. The setup dialog works on copies
 * of the options and the printer; accepting it saves the margins and lays everything out again.
 */
#include "core/forms/Unit_PrintPreview.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/ShopFolder.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_DBGridEhToExcel.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Judges only the form of the text, in the C locale whatever the system's language: " 12.5 " and
// "-3" pass, while "" and "12mm" fail.
bool isNumberText(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

// A printer with the settings of another: its name and page.
void copySettings(const QPrinter &from, QPrinter &to)
{
    // An empty name is not passed on, because QPrinter answers an empty printer name by switching
    // its output to PDF. The page layout is set after the name, so that it has the last word if
    // choosing the printer alters the page.
    if (!from.printerName().isEmpty()) to.setPrinterName(from.printerName());
    to.setPageLayout(from.pageLayout());
}
} // namespace

// Options and printer are both copied here, so the caller's stay untouched until it reads
// options(), marginTexts() and printer() after the dialog is accepted. The margin boxes are filled
// from the options, not from the printer's page layout.
TfPrnDBGridEhSetupDialog::TfPrnDBGridEhSetupDialog(const GridPrintLayout::Options &options, const QPrinter &printer,
                                                   QWidget *parent)
    : QDialog(parent), m_options(options), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    copySettings(printer, *m_printer);
    setWindowTitle(QStringLiteral("打印设置"));
    auto *layout = new QVBoxLayout(this);
    auto *marginBox = new QGroupBox(QStringLiteral("页边距(&M)"), this);
    auto *form = new QFormLayout(marginBox);
    const QMarginsF m = options.marginsMm;
    m_top = new QLineEdit(QString::number(m.top()));
    m_bottom = new QLineEdit(QString::number(m.bottom()));
    m_left = new QLineEdit(QString::number(m.left()));
    m_right = new QLineEdit(QString::number(m.right()));
    form->addRow(QStringLiteral("上(&T)"), m_top);
    form->addRow(QStringLiteral("下(&B)"), m_bottom);
    form->addRow(QStringLiteral("左(&L)"), m_left);
    form->addRow(QStringLiteral("右(&R)"), m_right);
    layout->addWidget(marginBox);
    auto *fontRow = new QFormLayout;
    auto *fontBox = new QHBoxLayout;
    m_font = new QLineEdit(options.font.family(), this);
    m_font->setReadOnly(true);
    auto *chooseFont = new QToolButton(this);
    chooseFont->setText(QStringLiteral("..."));
    connect(chooseFont, &QToolButton::clicked, this, &TfPrnDBGridEhSetupDialog::chooseFont);
    fontBox->addWidget(m_font, 1);
    fontBox->addWidget(chooseFont);
    fontRow->addRow(QStringLiteral("字体(&N)"), fontBox);
    // The row's field is a layout, which cannot be a label's buddy, so the button is named as the
    // buddy by hand. Without it the label's &N shortcut would lead nowhere.
    if (auto *label = qobject_cast<QLabel *>(fontRow->labelForField(fontBox))) label->setBuddy(chooseFont);
    layout->addLayout(fontRow);
    m_stretch = new QCheckBox(QStringLiteral("延长表格线(&Y)"), this);
    m_colour = new QCheckBox(QStringLiteral("彩色打印(&C)"), this);
    m_fit = new QCheckBox(QStringLiteral("表格宽度适应页面宽度(&A)"), this);
    // The two radio buttons exclude each other because they share this dialog as their parent.
    // That is why checking one of them below is enough to set the pair.
    m_scale = new QRadioButton(QStringLiteral("缩放整个表格(&X)"), this);
    m_widths = new QRadioButton(QStringLiteral("改变列宽(&Z)"), this);
    m_optimal = new QCheckBox(QStringLiteral("自动调整列宽到合适尺寸(&U)"), this);
    m_stretch->setChecked(options.stretchRows);
    m_colour->setChecked(options.colour);
    m_fit->setChecked(options.fitToWidth);
    (options.scaleWhole ? m_scale : m_widths)->setChecked(true);
    m_optimal->setChecked(options.optimalWidths);
    // How to fit matters only while fitting is switched on, so both choices follow that box. The
    // call after the connect sets the first state, since the box was checked before anything
    // listened to it.
    auto syncFit = [this] {
        m_scale->setEnabled(m_fit->isChecked());
        m_widths->setEnabled(m_fit->isChecked());
    };
    connect(m_fit, &QCheckBox::toggled, this, syncFit);
    syncFit();
    for (QWidget *w : std::initializer_list<QWidget *>{m_stretch, m_colour, m_fit, m_scale, m_widths, m_optimal})
        layout->addWidget(w);
    auto *printerSetup = new QPushButton(QStringLiteral("打印机设置(&P)"), this);
    printerSetup->setEnabled(!QPrinterInfo::availablePrinters().isEmpty());
    connect(printerSetup, &QPushButton::clicked, this, &TfPrnDBGridEhSetupDialog::printerSetup);
    layout->addWidget(printerSetup);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("确定(&O)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TfPrnDBGridEhSetupDialog::confirm);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TfPrnDBGridEhSetupDialog::~TfPrnDBGridEhSetupDialog() = default;

void TfPrnDBGridEhSetupDialog::printerSetup()
{
    // The system dialog edits a scratch printer: cancelling it there leaves
    // the copy as it was, and only "确定(&O)" here hands the copy on.
    QPrinter scratch(QPrinter::HighResolution);
    copySettings(*m_printer, scratch);
    // PrinterDialog, when set, takes the place of the system dialog. It must edit the scratch
    // printer it is given and return true to have the changes kept.
    const bool accepted = PrinterDialog ? PrinterDialog(scratch, this)
                                        : QPageSetupDialog(&scratch, this).exec() == QDialog::Accepted;
    if (accepted) copySettings(scratch, *m_printer);
}

void TfPrnDBGridEhSetupDialog::chooseFont()
{
    // Starts from the current print font, so a FontDialog that changes only one trait leaves the
    // others as they were.
    QFont font = m_options.font;
    bool accepted = false;
    if (FontDialog) {
        accepted = FontDialog(font, this);
    } else {
        font = QFontDialog::getFont(&accepted, m_options.font, this, QStringLiteral("字体"));
    }
    if (!accepted) return;
    // The families the dialog reports may carry the machine's substitutes:
    // the print font is the one family chosen.
    m_options.font.setFamily(font.family());
    // A font sized in pixels reports a point size of -1; the size chosen before is kept then.
    if (font.pointSizeF() > 0) m_options.font.setPointSizeF(font.pointSizeF());
    m_options.font.setBold(font.bold());
    m_options.font.setItalic(font.italic());
    m_font->setText(m_options.font.family());
}

// Checks top, bottom, left and right in turn and stops at the first that is no number: the box
// gets the focus and the dialog stays open. The accepted signal therefore implies that all four
// texts parse as numbers.
void TfPrnDBGridEhSetupDialog::confirm()
{
    for (QLineEdit *e : {m_top, m_bottom, m_left, m_right}) {
        if (!isNumberText(e->text())) {
            ShowWarning(QStringLiteral("'") + e->text() + QStringLiteral("' 不是有效的数字。"));
            e->setFocus();
            return;
        }
    }
    accept();
}

// The order top, bottom, left, right is a contract: applySetup passes these texts on by index.
// Apart from trimming they are exactly what was typed.
QStringList TfPrnDBGridEhSetupDialog::marginTexts() const
{
    return {m_top->text().trimmed(), m_bottom->text().trimmed(), m_left->text().trimmed(), m_right->text().trimmed()};
}

// The font is already in m_options, put there by chooseFont; the boxes are read now. marginsMm
// still holds the values the dialog opened with, so the typed margins have to be taken from
// marginTexts().
GridPrintLayout::Options TfPrnDBGridEhSetupDialog::options() const
{
    GridPrintLayout::Options o = m_options;
    o.stretchRows = m_stretch->isChecked();
    o.colour = m_colour->isChecked();
    o.fitToWidth = m_fit->isChecked();
    o.scaleWhole = m_scale->isChecked();
    o.optimalWidths = m_optimal->isChecked();
    return o;
}

// setWidget moves this widget under the scroll area's viewport, so the area is kept in m_area
// rather than reached through the parent. The filter on the viewport reports its resizes, which
// the fit modes need. The opaque attribute is a promise that paintEvent fills every exposed pixel
// itself.
PagePreview::PagePreview(QScrollArea *area) : QWidget(area), m_area(area)
{
    m_area->setWidget(this);
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->viewport()->installEventFilter(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Neither pointer is owned. Whoever replaces the layout or the device must call this again before
// the next paint.
void PagePreview::setDocument(GridPrintLayout *layout, const QPagedPaintDevice *device)
{
    m_layout = layout;
    m_device = device;
    m_painted.clear();
    // Page 0 stands for "none", so that setCurrentPage(1) sees a change and emits pageChanged even
    // if page 1 was showing before. With no pages at all the number stays 0 and no signal is sent.
    m_page = 0;
    updateSize();
    setCurrentPage(1);
}

void PagePreview::setCurrentPage(int page)
{
    // The lower bound drops to 0 for an empty document, because std::clamp needs its bounds in
    // order. With 3 pages, 0 becomes 1 and 7 becomes 3; with no pages every request becomes 0.
    const int clamped = std::clamp(page, std::min(1, pageCount()), pageCount());
    if (clamped == m_page) return;
    m_page = clamped;
    m_area->verticalScrollBar()->setValue(0);
    update();
    Q_EMIT pageChanged();
}

// Leaving the fit modes here also makes the event filter ignore later resizes of the viewport, so
// the chosen factor stays.
void PagePreview::setZoom(double factor)
{
    m_fit = Fit::Zoom;
    m_zoom = factor;
    updateSize();
}

void PagePreview::setFit(Fit fit)
{
    m_fit = fit;
    updateSize();
}

namespace {
constexpr int PageGap = 10; // around the page
} // namespace

QSize PagePreview::pageSize() const
{
    if (!m_device || m_device->logicalDpiX() <= 0 || m_device->logicalDpiY() <= 0) return {};
    // The page as large as on paper at 100%.
    const QSizeF paper(double(m_device->width()) / m_device->logicalDpiX() * logicalDpiX(),
                       double(m_device->height()) / m_device->logicalDpiY() * logicalDpiY());
    // Example: a device 6000 dots wide at 600 dpi is 10 inches, which is 960 pixels on a 96 dpi
    // screen at 100% and 480 at 50%.
    double k = m_zoom;
    // The gap is taken off on both sides: a viewport 1000 pixels wide leaves 980, so fitting those
    // 960 pixels to the width gives a factor of about 1.02. Fitting the whole page takes the
    // smaller of the two ratios, so neither side overflows.
    const QSize room = m_area->viewport()->size() - QSize(2 * PageGap, 2 * PageGap);
    if (m_fit == Fit::Width) k = room.width() / paper.width();
    if (m_fit == Fit::Page) k = std::min(room.width() / paper.width(), room.height() / paper.height());
    // A viewport smaller than the gaps makes the room negative. This floor, and the minimum of one
    // pixel below, keep the page size positive.
    k = std::max(k, 0.01);
    return QSize(std::max(1, qRound(paper.width() * k)), std::max(1, qRound(paper.height() * k)));
}

void PagePreview::updateSize()
{
    resize(pageSize() + QSize(2 * PageGap, 2 * PageGap));
    update();
}

bool PagePreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only the fit modes depend on the viewport's size. The event is passed on afterwards, so the
    // scroll area still handles its own resize.
    if (watched == m_area->viewport() && event->type() == QEvent::Resize && m_fit != Fit::Zoom) updateSize();
    return QWidget::eventFilter(watched, event);
}

void PagePreview::paintEvent(QPaintEvent *event)
{
    QPainter screen(this);
    screen.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (!m_layout || m_page < 1) return;
    const QRect page(QPoint(PageGap, PageGap), pageSize());
    // Just the overlap of the exposed area and the page is painted; an event that touches nothing
    // but the gap ends after the background fill.
    const QRect exposed = event->rect() & page;
    if (exposed.isEmpty()) return;
    // The part of the page shown, painted on an image of the device's
    // resolution so that fonts take the sizes they take on paper, scaled
    // to the screen: only what is shown is ever held.
    QImage image(exposed.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // An inch is 0.0254 m, so 600 dpi becomes 23622 dots per metre.
    image.setDotsPerMeterX(qRound(m_device->logicalDpiX() / 0.0254));
    image.setDotsPerMeterY(qRound(m_device->logicalDpiY() / 0.0254));
    {
        // The inner block ends this painter before the image is drawn on the screen.
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        // Moves the page's origin to where it lies relative to the image: with the page at (10,10)
        // and the exposed part starting at (10,310), the shift is (0,-300).
        p.translate(page.topLeft() - exposed.topLeft());
        // From here on the layout paints in device dots: 6000 dots on a page 960 pixels wide give
        // a scale of 0.16.
        p.scale(double(page.width()) / m_device->width(), double(page.height()) / m_device->height());
        m_layout->paintPage(p, m_page, m_device);
    }
    screen.drawImage(exposed.topLeft(), image);
    m_painted.insert(m_page);
}

TForm_PrintPreview::TForm_PrintPreview(QWidget *parent)
    : QDialog(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)),
      m_scroll(new QScrollArea(this)), m_preview(new PagePreview(m_scroll)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("打印预览"));
    // The preview takes the screen's room itself, as large as maximised,
    // whether or not a window manager maximises a dialog.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    setWindowState(Qt::WindowMaximized);
    m_printer->setPageSize(QPageSize(QPageSize::A4));
    // Every preview starts from the margins of Set.ini, the print font, and
    // fitting to the page width by scaling with optimal column widths.
    m_setup.options.marginsMm = GridPrintLayout::MarginsFromIni();

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_print = bar->addAction(QStringLiteral("打印"), this, &TForm_PrintPreview::print);
    bar->addAction(QStringLiteral("导出"), this, &TForm_PrintPreview::exportGrid);
    m_setupAction = bar->addAction(QStringLiteral("设置"), this, &TForm_PrintPreview::pageSetup);
    auto *zoomButton = new QToolButton(bar);
    zoomButton->setText(QStringLiteral("显示"));
    zoomButton->setPopupMode(QToolButton::InstantPopup);
    auto *zoomMenu = new QMenu(zoomButton);
    auto *zoomGroup = new QActionGroup(zoomMenu);
    // The labels double as data: the handler cuts the last character and divides by 100, so "150%"
    // becomes 1.5. A new level must be a plain number followed by %, or get a branch of its own
    // like the two fit entries.
    for (const char *level : {"500%", "200%", "150%", "100%", "75%", "50%", "25%", "10%", "页宽", "整个页"}) {
        QAction *a = zoomMenu->addAction(QString::fromUtf8(level));
        a->setCheckable(true);
        zoomGroup->addAction(a);
        if (qstrcmp(level, "100%") == 0) a->setChecked(true);
        connect(a, &QAction::triggered, this, [this, a] {
            const QString t = a->text();
            if (t == QStringLiteral("页宽")) m_preview->setFit(PagePreview::Fit::Width);
            else if (t == QStringLiteral("整个页")) m_preview->setFit(PagePreview::Fit::Page);
            else m_preview->setZoom(t.chopped(1).toDouble() / 100.0);
        });
    }
    zoomButton->setMenu(zoomMenu);
    bar->addWidget(zoomButton);
    // No bounds are checked here or for the next page, because setCurrentPage clamps whatever it
    // is given.
    m_prev = bar->addAction(QStringLiteral("上页"), this, [this] { setCurrentPage(currentPage() - 1); });
    m_next = bar->addAction(QStringLiteral("下页"), this, [this] { setCurrentPage(currentPage() + 1); });
    bar->addAction(QStringLiteral("退出"), this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(m_status);
    m_preview->setZoom(1.0); // opens at 100%, the checked zoom level
    connect(m_preview, &PagePreview::pageChanged, this, &TForm_PrintPreview::updatePaging);
}

TForm_PrintPreview::~TForm_PrintPreview() = default;

// Call this before the first showing, since it does not lay out again by itself. A missing grid or
// model leaves the rows set earlier in place. As the rows are read while painting, the grid must
// live as long as the preview shows or prints it.
void TForm_PrintPreview::setPrintGrid(ListGrid *grid)
{
    m_source = grid;
    if (!grid || !grid->model()) return;
    // The rows are read from the grid as pages are laid out and painted;
    // every row is handed to its view so that their colours can be read.
    grid->model()->fetchAll();
    m_grid = grid->rowsView();
}

void TForm_PrintPreview::setPrintGrid(const GridSnapshot &snapshot)
{
    m_grid = snapshot;
}

// The order must match the fields of GridTexts: title, two head lines, two foot lines. The texts
// are read at each layout, so a later change shows only after the next rebuild.
GridTexts TForm_PrintPreview::texts() const
{
    return {ReportTitle, HeadText1, HeadText2, FootText1, FootText2};
}

// Replacing m_layout destroys the layout the page widget still points to, so setDocument has to
// follow before anything is painted. updatePaging is called directly as well, because an empty
// document emits no pageChanged.
void TForm_PrintPreview::rebuild()
{
    m_built = true;
    m_layout = std::make_unique<GridPrintLayout>(m_grid, texts(), m_setup.options);
    m_layout->paginate(m_printer.get());
    m_preview->setDocument(m_layout.get(), m_printer.get());
    updatePaging();
}

void TForm_PrintPreview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Layout waits for the first showing so that texts and grid set after construction are
    // included; showing the window again keeps the pages and the current page.
    if (!m_built) rebuild();
}

int TForm_PrintPreview::pageCount() const
{
    return m_preview->pageCount();
}

int TForm_PrintPreview::currentPage() const
{
    return m_preview->currentPage();
}

void TForm_PrintPreview::setCurrentPage(int page)
{
    m_preview->setCurrentPage(page);
}

int TForm_PrintPreview::pagesPainted() const
{
    return m_preview->pagesPainted();
}

QString TForm_PrintPreview::statusText() const
{
    return QStringLiteral("页面当前第 %1页，共 %2 页 。").arg(currentPage()).arg(pageCount());
}

void TForm_PrintPreview::updatePaging()
{
    // On page 1 of 3 only the next button is enabled; with no pages both are off, as 0 is neither
    // above 1 nor below 0.
    m_prev->setEnabled(currentPage() > 1);
    m_next->setEnabled(currentPage() < pageCount());
    m_status->setText(statusText());
}

void TForm_PrintPreview::setUpPdf(QPrinter &pdf, const QString &file) const
{
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(file);
    // Taking over the preview's page layout is what lets printPages reuse the pages already laid
    // out, if laidOutFor agrees.
    pdf.setPageLayout(m_printer->pageLayout());
    pdf.setColorMode(m_setup.options.colour ? QPrinter::Color : QPrinter::GrayScale);
}

// A cancelled run returns false just like a failed one.
bool TForm_PrintPreview::printToPdf(const QString &file)
{
    QPrinter pdf(QPrinter::HighResolution);
    setUpPdf(pdf, file);
    return printPages(pdf) == Printing::Done;
}

namespace {
// The longest the painting holds the event loop before it lets it run.
constexpr int PrintSliceMs = 40;
} // namespace

QString TForm_PrintPreview::ProgressText(int printed, int total)
{
    return QStringLiteral("正在打印，已打印 %1 页，共 %2 页").arg(printed).arg(total);
}

TForm_PrintPreview::Printing TForm_PrintPreview::printPages(QPrinter &printer, int fromPage, int toPage)
{
    // The pages the preview shows print as they are laid out there when the
    // printer's page is the preview's; another page is laid out anew.
    std::unique_ptr<GridPrintLayout> own;
    // There is no layout yet when printing comes before the first showing; the pages are then laid
    // out here for the target printer. The local layout is declared ahead of the run, so it is
    // destroyed after it.
    GridPrintLayout *layout = m_layout.get();
    if (!layout || !layout->laidOutFor(&printer)) {
        own = std::make_unique<GridPrintLayout>(m_grid, texts(), m_setup.options);
        own->paginate(&printer);
        layout = own.get();
    }
    GridPrintRun run(*layout, &printer, fromPage, toPage);
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("printProgress"));
    progress.setWindowTitle(QStringLiteral("打印"));
    progress.setCancelButtonText(QStringLiteral("取消"));
    // The loop below processes events while it paints, so the preview's window has to be blocked
    // against other input meanwhile.
    progress.setWindowModality(Qt::WindowModal);
    // The dialog shows at once instead of after Qt's usual delay. Auto close and auto reset are
    // off so that reaching the last page does not hide or reset it before finish() has run.
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // At least 1, because a range of 0 to 0 would turn the bar into a busy indicator.
    progress.setRange(0, std::max(1, run.total()));
    auto report = [&] {
        progress.setLabelText(ProgressText(run.printed(), run.total()));
        progress.setValue(run.printed());
    };
    report();
    progress.show();
    while (!run.done()) {
        // The windows redraw and the cancel is seen between slices.
        QCoreApplication::processEvents();
        // Cancelling is noticed only between slices; the run is then dropped without finish() and
        // the printer is told to abort the job.
        if (progress.wasCanceled()) {
            printer.abort();
            return Printing::Cancelled;
        }
        if (!run.paintFor(PrintSliceMs)) return Printing::Failed;
        report();
    }
    // Painting the last page is not yet success: the result of finish() decides between Done and
    // Failed.
    return run.finish() ? Printing::Done : Printing::Failed;
}

void TForm_PrintPreview::print()
{
    // Printing runs the event loop, so both actions are off meanwhile: a second print could
    // otherwise start inside the first, and a new setup would replace the layout being printed.
    // They are enabled again outside the lambda, so its early returns get there too.
    m_print->setEnabled(false);
    m_setupAction->setEnabled(false);
    Guarded([this] {
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            printWithoutPrinter();
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // The system dialog works on a copy, so a printer or page chosen there holds for this job
        // only and the preview keeps its own.
        copySettings(*m_printer, printer);
        printer.setColorMode(m_setup.options.colour ? QPrinter::Color : QPrinter::GrayScale);
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pageCount());
        dialog.setFromTo(1, pageCount());
        if (dialog.exec() != QDialog::Accepted) return;
        // The dialog's page numbers count only when a page range was chosen: pages 2 to 4 are
        // passed as 2 and 4, while printing everything passes 1 and 0.
        const bool range = printer.printRange() == QPrinter::PageRange;
        printPages(printer, range ? printer.fromPage() : 1, range ? printer.toPage() : 0);
    });
    m_print->setEnabled(true);
    m_setupAction->setEnabled(true);
}

// Returns the path of the finished file, or an empty string when cancelled or failed. Cancelling
// is silent; a failure is logged and shown to the user.
QString TForm_PrintPreview::printWithoutPrinter()
{
    // Without a printer QPrinter turns into a PDF printer: the pages go to a
    // file of the shop folder, and the user is told which.
    PdfPrintFile out(ShopFolder::NewFile(QStringLiteral("Prints"), ReportTitle.trimmed().isEmpty()
                                                                     ? QStringLiteral("打印")
                                                                     : ReportTitle.trimmed(),
                                         QStringLiteral(".pdf")));
    const QString file = out.finalPath();
    QString error;
    Printing result = Printing::Failed;
    // The pages are painted to the work path, and place() is called only after a complete run. An
    // empty work path skips the painting and leaves the result at Failed, with the reason in
    // error.
    if (const QString work = out.workPath(&error); !work.isEmpty()) {
        QPrinter pdf(QPrinter::HighResolution);
        setUpPdf(pdf, work);
        result = printPages(pdf);
    }
    if (result == Printing::Done && !out.place(&error)) result = Printing::Failed;
    if (result == Printing::Cancelled) return {};
    if (result == Printing::Failed) {
        ErrorLog::write(QStringLiteral("打印无法写入文件 ") + file + (error.isEmpty() ? QString() : QStringLiteral("：") + error));
        ShowWarning(QStringLiteral("打印失败，文件无法写入：") + QDir::toNativeSeparators(file));
        return {};
    }
    ShowInfo(QStringLiteral("本机没有打印机，报表已保存为文件：") + QDir::toNativeSeparators(file));
    return file;
}

void TForm_PrintPreview::pageSetup()
{
    // Window-modal without a loop of its own; "确定(&O)" applies it.
    auto *dialog = new TfPrnDBGridEhSetupDialog(m_setup.options, *m_printer, this);
    // The dialog frees itself once closed. That deletion waits for the event loop, so the dialog
    // can still be read while the accepted signal is handled.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { Guarded([&] { applySetup(*dialog); }); });
    dialog->open();
}

void TForm_PrintPreview::applySetup(const TfPrnDBGridEhSetupDialog &dialog)
{
    const QStringList margins = dialog.marginTexts();
    // The margins are saved as typed and read back two lines down, so this preview uses the same
    // values the next one will start from. The reading must come after dialog.options(), which
    // still carries the old margins.
    GridPrintLayout::SaveMarginsToIni(margins[0], margins[1], margins[2], margins[3]);
    m_setup.options = dialog.options();
    m_setup.options.marginsMm = GridPrintLayout::MarginsFromIni();
    // The printer has to be updated before rebuild(), which paginates against it. The rebuild also
    // returns the preview to page 1.
    copySettings(dialog.printer(), *m_printer);
    rebuild();
}

QPageLayout TForm_PrintPreview::pageLayout() const
{
    return m_printer->pageLayout();
}

// Exports the rows themselves, independent of pages and print options. HeadText2 and FootText2 are
// not carried over; the shop name takes the first subtitle and HeadText1 the second.
void TForm_PrintPreview::exportGrid()
{
    TDBGridEhToExcel exporter;
    exporter.TitleName = ReportTitle;
    exporter.SubTitle1 = QStringLiteral("店名：") + (DM ? DM->ShopName : QString());
    exporter.SubTitle2 = HeadText1;
    exporter.FooterText = FootText1;
    exporter.ShowProgress = true;
    exporter.setSnapshot(m_grid);
    exporter.ExportToExcel(this);
}

void PrintListGrid(ListGrid *grid, const QString &title, const QString &head2, QWidget *parent)
{
    if (!grid || !grid->model()) return;
    // The date is read once, so the head and foot lines agree even when midnight passes in
    // between.
    const QDate today = Clock::today();
    TForm_PrintPreview preview(parent);
    preview.ReportTitle = title;
    preview.HeadText1 = GridStamps::ShopLine(DM ? DM->ShopName : QString());
    // Only an empty head2 is replaced by the print date; a caller's own text stands as given.
    preview.HeadText2 = head2.isEmpty() ? GridStamps::PrintDateLine(today) : head2;
    preview.FootText1 = GridStamps::OperatorLine(DM ? DM->CurUser : QString(), today);
    preview.setPrintGrid(grid);
    // exec() returns only when the preview is closed, so the grid has to stay alive for the whole
    // call.
    preview.exec();
}

// Takes all five texts as they are: unlike the other overload it fills in no shop, date or
// operator line for an empty one.
void PrintListGrid(ListGrid *grid, const GridTexts &texts, QWidget *parent)
{
    if (!grid || !grid->model()) return;
    TForm_PrintPreview preview(parent);
    preview.ReportTitle = texts.title;
    preview.HeadText1 = texts.head1;
    preview.HeadText2 = texts.head2;
    preview.FootText1 = texts.foot1;
    preview.FootText2 = texts.foot2;
    preview.setPrintGrid(grid);
    preview.exec();
}
