/*
 * Edits a ticket template as plain text and keeps a drawn sample beside it. A text change restarts
 * a short timer, and when that runs out refreshPreview() parses the text, reports errors or
 * unknown names and renders the picture with sample data. save() and printPreview() parse the
 * current text themselves, so they do not wait for a pending refresh. The document's modified
 * flag, cleared by setText() and after a successful write, decides whether reject() asks before
 * closing.
 */
#include "core/forms/Unit_TicketDesigner.h"

#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/TicketPrint.h"
#include "core/TicketRender.h"
#include "core/forms/Unit_TicketPreview.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStringDecoder>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Holds the text a double click inserts, which can differ from the name shown in the tree.
constexpr int NameRole = Qt::UserRole + 1;
constexpr double PreviewDpi = 110;
} // namespace

TForm_TicketDesigner::TForm_TicketDesigner(const QString &file, QWidget *parent)
    : QDialog(parent), m_file(file), m_edit(new QPlainTextEdit(this)), m_names(new QTreeWidget(this)),
      m_messages(new QLabel(this)), m_picture(new QLabel), m_scroll(new QScrollArea(this)), m_timer(new QTimer(this))
{
    setWindowTitle(QStringLiteral("报表设计 - ") + QFileInfo(file).fileName());
    resize(1180, 760);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(10);
    m_edit->setFont(mono);
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);

    m_names->setHeaderLabels({QStringLiteral("变量/数据集"), QStringLiteral("说明")});
    m_names->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const Ticket::VariableGroup &g : Ticket::VariableGroups()) {
        auto *group = new QTreeWidgetItem(m_names, {g.name});
        for (const Ticket::Variable &v : g.variables) {
            auto *item = new QTreeWidgetItem(group, {v.name, v.meaning});
            // A variable shown as X is stored as "[X]", while data sets and their fields below are
            // stored without brackets. The group row gets no such data, so double-clicking it
            // inserts nothing.
            item->setData(0, NameRole, QString(QLatin1Char('[') + v.name + QLatin1Char(']')));
        }
    }
    for (const Ticket::DataSetInfo &d : Ticket::DataSets()) {
        auto *set = new QTreeWidgetItem(m_names, {d.name, d.meaning});
        set->setData(0, NameRole, d.name);
        for (const Ticket::Variable &f : d.fields) {
            auto *item = new QTreeWidgetItem(set, {f.name, f.meaning});
            item->setData(0, NameRole, f.name);
        }
    }
    m_names->expandAll();
    connect(m_names, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { itemActivated(item); });

    m_messages->setWordWrap(true);
    m_messages->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_picture->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label was created without a parent; the scroll area takes ownership of it here.
    m_scroll->setWidget(m_picture);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter);

    auto *split = new QSplitter(Qt::Horizontal);
    split->addWidget(m_edit);
    split->addWidget(m_names);
    split->addWidget(m_scroll);
    split->setStretchFactor(0, 4);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 3);
    split->setSizes({460, 260, 360});

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *saveButton = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::ActionRole);
    QPushButton *previewButton = buttons->addButton(QStringLiteral("打印预览"), QDialogButtonBox::ActionRole);
    QPushButton *quit = buttons->addButton(QStringLiteral("退出"), QDialogButtonBox::RejectRole);
    connect(saveButton, &QPushButton::clicked, this, [this] { Guarded([this] { save(); }); });
    connect(previewButton, &QPushButton::clicked, this, [this] { Guarded([this] { printPreview(); }); });
    // reject() is virtual, so this connection reaches the override below and its question about
    // unsaved changes.
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addWidget(m_messages);
    layout->addWidget(buttons);

    m_timer->setSingleShot(true);
    // Starting a running timer begins its interval again, so a burst of typing leads to one
    // refresh 300 ms after the last change.
    m_timer->setInterval(300);
    connect(m_timer, &QTimer::timeout, this, &TForm_TicketDesigner::refreshPreview);
    connect(m_edit, &QPlainTextEdit::textChanged, m_timer, qOverload<>(&QTimer::start));

    // This text stays in the editor when the file cannot be opened.
    QString text = Ticket::NewTemplateText();
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        // The decoder drops a leading byte order mark, and save() writes UTF-8 without one.
        QStringDecoder decode(QStringDecoder::Utf8);
        text = decode(f.readAll());
    }
    setText(text);
}

QString TForm_TicketDesigner::text() const
{
    return m_edit->toPlainText();
}

void TForm_TicketDesigner::setText(const QString &text)
{
    m_edit->setPlainText(text);
    // Text set by the program counts as unchanged, so closing right after loading asks nothing.
    m_edit->document()->setModified(false);
    refreshPreview();
}

QString TForm_TicketDesigner::messageText() const
{
    return m_messages->text();
}

bool TForm_TicketDesigner::modified() const
{
    return m_edit->document()->isModified();
}

void TForm_TicketDesigner::insertName(const QString &name)
{
    // The text goes in at the cursor and replaces a selection if there is one. It also fires
    // textChanged, so the preview follows without a call here.
    m_edit->insertPlainText(name);
    m_edit->setFocus();
}

void TForm_TicketDesigner::itemActivated(QTreeWidgetItem *item)
{
    const QString name = item ? item->data(0, NameRole).toString() : QString();
    if (!name.isEmpty()) insertName(name);
}

void TForm_TicketDesigner::refreshPreview()
{
    // Drops a refresh that is still pending. setText() needs this: setPlainText() has just started
    // the timer, and the same text would otherwise be drawn twice.
    m_timer->stop();
    const Ticket::ParseResult r = Ticket::Parse(text());
    if (!r.ok()) {
        m_messages->setStyleSheet(QStringLiteral("color: #b00000;"));
        m_messages->setText(r.errors.join(QLatin1Char('\n')));
        return; // the last good picture stays
    }
    const QStringList unknown = Ticket::UnknownNames(r.tmpl);
    // Unknown names only change the message and its colour; the ticket is still drawn below.
    m_messages->setStyleSheet(unknown.isEmpty() ? QString() : QStringLiteral("color: #a06000;"));
    m_messages->setText(unknown.isEmpty() ? QStringLiteral("模板正确。")
                                          : QStringLiteral("程序不提供这些名称，打印时为空：") + unknown.join(QStringLiteral("、")));
    Ticket::Document doc;
    doc.tmpl = r.tmpl;
    doc.data = TicketPrint::SampleData();
    doc.marginsMm = QMarginsF(1, 2, 1, 2);
    QImage image = Ticket::RenderImage(doc, PreviewDpi);
    // A wide page (A4) is shrunk to the pane, so the whole width shows.
    const int room = m_scroll->viewport()->width() - m_scroll->verticalScrollBar()->sizeHint().width() - 8;
    // The room leaves out the vertical scroll bar, so its appearance does not cut into the
    // picture. With a viewport of 360 and a bar of 16 the room is 336: a picture 900 wide is
    // shrunk to 336, one 300 wide keeps its size. At 100 or less the pane is too narrow to fit to,
    // and the picture stays unscaled.
    if (room > 100 && image.width() > room) image = image.scaledToWidth(room, Qt::SmoothTransformation);
    m_picture->setPixmap(QPixmap::fromImage(image));
}

bool TForm_TicketDesigner::save()
{
    const Ticket::ParseResult r = Ticket::Parse(text());
    // Errors block the save outright, whereas unknown names further down only need the user's
    // consent.
    if (!r.ok()) {
        ShowWarning(QStringLiteral("模板有错误，没有保存：\n") + r.errors.join(QLatin1Char('\n')));
        return false;
    }
    const QStringList unknown = Ticket::UnknownNames(r.tmpl);
    if (!unknown.isEmpty() &&
        !AskYes(QStringLiteral("模板用到程序不提供的名称（打印时为空）：") + unknown.join(QStringLiteral("、")) +
                QStringLiteral("\n是否仍然保存？")))
        return false;
    QSaveFile out(m_file);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // at any of the three steps leaves the previous template as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(text().toUtf8()) < 0 || !out.commit()) {
        ErrorLog::write(QStringLiteral("模板无法保存 ") + m_file + QStringLiteral(": ") + out.errorString());
        ShowWarning(QStringLiteral("模板保存失败：") + out.errorString());
        return false;
    }
    // Cleared only after the commit, so a failed save still makes reject() ask.
    m_edit->document()->setModified(false);
    ShowInfo(QStringLiteral("模板已保存。"));
    return true;
}

void TForm_TicketDesigner::printPreview()
{
    const Ticket::ParseResult r = Ticket::Parse(text());
    if (!r.ok()) {
        ShowWarning(QStringLiteral("模板有错误：\n") + r.errors.join(QLatin1Char('\n')));
        return;
    }
    // The page of the print settings, as a receipt would print.
    TicketJob job;
    job.templateFile = m_file;
    // Prepare() supplies the run with its page, then the template and the data are replaced, so
    // the preview shows the text in the editor, saved or not.
    TicketRun run = TicketPrint::Prepare(job).ticket;
    run.document.tmpl = r.tmpl;
    run.document.data = TicketPrint::SampleData();
    run.document.pages.clear();
    // Set from the parsed text rather than from the file, because the preview paints nothing while
    // loaded is false.
    run.loaded = !r.tmpl.isEmpty();
    TForm_TicketPreview preview(run, this);
    preview.exec();
}

void TForm_TicketDesigner::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    refreshPreview(); // the pane has its width now
}

void TForm_TicketDesigner::reject()
{
    // Escape and the window's close button also end in reject() for a QDialog, so they ask the
    // same question; answering no keeps the dialog open.
    if (modified() && !AskYes(QStringLiteral("模板已修改，还没有保存。是否放弃修改并退出？"))) return;
    QDialog::reject();
}
