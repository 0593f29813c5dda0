/*
 * Collects phone numbers into a recipient list, lets the user mark and maintain them, and hands a
 * message with the marked numbers to the sending service. m_list is the real state and the table
 * only its picture: methods change m_list and then redraw the table or one mark. Extractions run
 * from a button through extract(), which gathers the filter, to RunExtraction(), which refills the
 * list. The message box is cut to its byte limit on each change, before the text can be sent.
 */
#include "care/forms/Unit_SMS.h"

#include "care/PhoneBooks.h"
#include "care/forms/Unit_HYFL.h"
#include "care/forms/Unit_Select.h"
#include "care/forms/Unit_Sex.h"
#include "care/forms/Unit_Sms_SET.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

using Sms::Extraction;

namespace {
// These captions double as the state of the m_all button: ToggleAll() compares the button text
// with SelectAll, so the button must carry one of these two strings.
const QString SelectAll = QStringLiteral("全部选择");
const QString SelectNone = QStringLiteral("取消全选");
} // namespace

TForm_SMS::TForm_SMS(QWidget *parent)
    : QDialog(parent), m_table(new QTableWidget(0, 7, this)), m_quick(new QComboBox(this)),
      m_message(new QPlainTextEdit(this)), m_length(new QLabel(this)), m_found(new QLabel(this)),
      m_selected(new QLabel(this)), m_duplicates(new QLabel(this)), m_phone(new QLineEdit(this)),
      m_all(new QPushButton(SelectAll, this)), m_sending(new QFrame(this))
{
    setWindowTitle(QStringLiteral("短信群发平台"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1040, 680);
    auto *outer = new QHBoxLayout(this);

    // ---- left: the list and the message
    auto *left = new QVBoxLayout;
    m_table->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("会员姓名"), QStringLiteral("性别"),
                                        QStringLiteral("出生日期"), QStringLiteral("电话"), QStringLiteral("登记日期"),
                                        QStringLiteral("会员积分")});
    // A click on a cell toggles the row's mark, so the cells must not open an editor.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    const int widths[] = {40, 90, 40, 90, 110, 90, 70};
    for (int c = 0; c < 7; ++c) m_table->setColumnWidth(c, widths[c]);
    m_table->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(m_table, 1);
    auto *counts = new QHBoxLayout;
    counts->addWidget(m_found);
    counts->addWidget(m_selected);
    counts->addWidget(m_duplicates);
    counts->addStretch(1);
    left->addLayout(counts);

    auto *quickRow = new QHBoxLayout;
    quickRow->addWidget(new QLabel(QStringLiteral("快捷短信："), this));
    quickRow->addWidget(m_quick, 1);
    auto *setButton = new QPushButton(QStringLiteral("设定"), this);
    quickRow->addWidget(setButton);
    left->addLayout(quickRow);
    m_message->setFixedHeight(110);
    left->addWidget(m_message);
    auto *notes = new QLabel(QStringLiteral("短信最长200个汉字,70个为一条(注：需再加上您的短信签名统计字数)"), this);
    auto *warning = new QLabel(QStringLiteral("注意：根据国家法律规定，严禁发送违法、违规、欺诈及骚扰内容的短信，"
                                              "短信内容由发送者负责。"),
                               this);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color: #b00000;"));
    auto *sendRow = new QHBoxLayout;
    auto *noteColumn = new QVBoxLayout;
    noteColumn->addWidget(m_length);
    noteColumn->addWidget(notes);
    noteColumn->addWidget(warning);
    sendRow->addLayout(noteColumn, 1);
    auto *sendButton = new QPushButton(QStringLiteral("发送"), this);
    sendButton->setMinimumSize(90, 40);
    sendRow->addWidget(sendButton);
    left->addLayout(sendRow);

    // The sending panel, over the list while the service sends.
    auto *sendingLayout = new QVBoxLayout(m_sending);
    // The panel is a child of the dialog but in no outer layout, so Send() can place it freely
    // over the table.
    m_sending->setFrameShape(QFrame::Box);
    m_sending->setAutoFillBackground(true);
    sendingLayout->addWidget(new QLabel(QStringLiteral("正在发送短信,请稍等......"), m_sending));
    auto *stopButton = new QPushButton(QStringLiteral("停止发送"), m_sending);
    sendingLayout->addWidget(stopButton);
    m_sending->hide();
    outer->addLayout(left, 1);

    // ---- right: the extractions and the list upkeep
    auto *right = new QVBoxLayout;
    auto *extractions = new QGroupBox(QStringLiteral("提取号码"), this);
    auto *grid = new QGridLayout(extractions);
    const QList<std::pair<QString, Extraction>> kinds{
        {QStringLiteral("提取会员"), Extraction::Members},
        {QStringLiteral("今日生日会员"), Extraction::BirthdayToday},
        {QStringLiteral("提取全部散客"), Extraction::WalkIns},
        {QStringLiteral("提取全部顾客"), Extraction::AllCustomers},
        {QStringLiteral("没有消费会员"), Extraction::NoVisit},
        {QStringLiteral("提取会员办卡"), Extraction::CardIssued},
        {QStringLiteral("项目消费顾客"), Extraction::ItemBuyers},
        {QStringLiteral("染发资料顾客"), Extraction::DyeRecords},
        {QStringLiteral("烫发资料顾客"), Extraction::PermRecords},
        {QStringLiteral("会员余额不足"), Extraction::LowBalance},
        {QStringLiteral("会员余次不足"), Extraction::LowCounts},
        {QStringLiteral("会员即将到期"), Extraction::Expiring},
        {QStringLiteral("提取分类会员"), Extraction::ByCardType}};
    const bool hideHair = Sms::HidesHairRecordButtons(DM->TradeVariant);
    // Counts only the buttons placed, so hidden ones leave no gap in the two columns. With both
    // hair buttons hidden, Extraction::LowBalance gets n = 7, row 3, column 1; with them shown it
    // gets n = 9, row 4, column 1.
    int n = 0;
    for (const auto &[caption, kind] : kinds) {
        auto *b = new QPushButton(caption, extractions);
        // Added before the hair test, so button() finds the hidden ones as well.
        m_buttons << b;
        // The init capture copies the kind, as a structured binding cannot be captured by plain
        // name before C++20.
        connect(b, &QPushButton::clicked, this, [this, kind = kind] { Guarded([this, kind] { extract(kind); }); });
        if (hideHair && (kind == Extraction::DyeRecords || kind == Extraction::PermRecords)) {
            b->hide();
            continue;
        }
        grid->addWidget(b, n / 2, n % 2);
        ++n;
    }
    right->addWidget(extractions);

    auto *upkeep = new QGroupBox(QStringLiteral("号码维护"), this);
    auto *upkeepGrid = new QGridLayout(upkeep);
    // The validator accepts up to 13 digits and nothing else, so spaces, plus signs and dashes
    // cannot be typed.
    m_phone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,13}")), m_phone));
    m_phone->setMaxLength(13);
    auto *addButton = new QPushButton(QStringLiteral("加入号码"), upkeep);
    auto *removeButton = new QPushButton(QStringLiteral("删除号码"), upkeep);
    auto *importButton = new QPushButton(QStringLiteral("导入"), upkeep);
    auto *exportButton = new QPushButton(QStringLiteral("导出"), upkeep);
    upkeepGrid->addWidget(new QLabel(QStringLiteral("手机号码："), upkeep), 0, 0);
    upkeepGrid->addWidget(m_phone, 0, 1);
    upkeepGrid->addWidget(addButton, 1, 1);
    upkeepGrid->addWidget(m_all, 2, 0);
    upkeepGrid->addWidget(removeButton, 2, 1);
    upkeepGrid->addWidget(importButton, 3, 0);
    upkeepGrid->addWidget(exportButton, 3, 1);
    right->addWidget(upkeep);
    right->addStretch(1);
    auto *exitButton = new QPushButton(QStringLiteral("退出"), this);
    right->addWidget(exitButton);
    outer->addLayout(right);
    m_buttons << setButton << sendButton << stopButton << addButton << removeButton << importButton << exportButton
              << m_all << exitButton;

    connect(m_table, &QTableWidget::cellClicked, this, [this](int row, int) { ToggleRow(row); });
    connect(m_all, &QPushButton::clicked, this, [this] { ToggleAll(); });
    connect(addButton, &QPushButton::clicked, this, [this] { AddTypedPhone(); });
    connect(m_phone, &QLineEdit::returnPressed, this, [this] { AddTypedPhone(); });
    connect(removeButton, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(importButton, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入"), QString(),
                                                          QStringLiteral("文本文件(*.TXT *.txt)"));
        // The path is empty when the file dialog was cancelled.
        if (!path.isEmpty()) Guarded([this, path] { ImportFile(path); });
    });
    connect(exportButton, &QPushButton::clicked, this, [this] {
        // Tested before the file dialog, so the user is not asked for a name when there is nothing
        // to write.
        if (m_list.isEmpty()) return;
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(),
                                                          QStringLiteral("文本文档(*.txt)"));
        if (!path.isEmpty()) Guarded([this, path] { ExportFile(path); });
    });
    connect(setButton, &QPushButton::clicked, this, [this] {
        Guarded([this] {
            TForm_SMSSET editor(this);
            editor.exec();
            // Runs however the editor was closed, since its result is not looked at.
            LoadQuickTexts();
        });
    });
    // activated fires for the user's choice and not for setCurrentIndex(), so refilling the box
    // leaves a typed message alone. Choosing an entry replaces the whole message, and textChanged
    // then updates the length caption.
    connect(m_quick, &QComboBox::activated, this, [this](int index) {
        if (index >= 0) m_message->setPlainText(Sms::FitToBytes(m_quick->itemText(index)));
    });
    connect(m_message, &QPlainTextEdit::textChanged, this, &TForm_SMS::messageChanged);
    connect(sendButton, &QPushButton::clicked, this, [this] { Guarded([this] { Send(); }); });
    connect(stopButton, &QPushButton::clicked, this, [this] {
        Sms::CurrentSender().stop();
        m_sending->hide();
    });
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    // Brings the captions to their starting state. showList() sets the selected count only, so the
    // found and duplicate counts are set here and later by RunExtraction().
    LoadQuickTexts();
    messageChanged();
    showList();
    m_found->setText(Sms::FoundCaption(0));
    m_duplicates->setText(Sms::DuplicateCaption(0));
}

// Compares the captions as they are now and returns the first match, or nullptr. The m_all button
// is therefore found under whichever of its two captions it shows at the time.
QPushButton *TForm_SMS::button(const QString &caption) const
{
    for (QPushButton *b : m_buttons)
        if (b->text() == caption) return b;
    return nullptr;
}

// The box is cleared first, so a failed read leaves it empty instead of showing old texts. Index
// -1 leaves no entry chosen, as none has been copied to the message yet.
void TForm_SMS::LoadQuickTexts()
{
    m_quick->clear();
    Guarded([this] { m_quick->addItems(PhoneBooks::QuickTexts(DM->db())); });
    m_quick->setCurrentIndex(-1);
}

void TForm_SMS::messageChanged()
{
    // setPlainText() below fires textChanged again; the flag ends that nested call at once.
    if (m_adjusting) return;
    const QString text = m_message->toPlainText();
    const QString fitted = Sms::FitToBytes(text);
    if (fitted != text) {
        // The box holds at most 400 bytes: drop what goes beyond.
        m_adjusting = true;
        m_message->setPlainText(fitted);
        // setPlainText() puts the cursor at the start, so without this the user would go on typing
        // in front of the text.
        m_message->moveCursor(QTextCursor::End);
        m_adjusting = false;
    }
    // Measures the fitted text, so the caption matches what the box now holds.
    m_length->setText(Sms::LengthCaption(Sms::TextLength(fitted)));
}

// Gathers what the kind needs in a filter and passes it on. Leaving a dialog without accepting
// returns before RunExtraction(), so the present list and its marks stay.
void TForm_SMS::extract(Extraction kind)
{
    Sms::Filter f;
    f.today = Clock::today();
    switch (kind) {
    case Extraction::Members:
    case Extraction::WalkIns:
    case Extraction::AllCustomers: {
        TForm_Sex dialog(this);
        // Accepting with no sex chosen counts as a cancel.
        if (dialog.exec() != QDialog::Accepted || dialog.SelectedSexes.isEmpty()) return;
        f.sexes = dialog.SelectedSexes;
        break;
    }
    case Extraction::NoVisit:
    case Extraction::CardIssued:
    case Extraction::ItemBuyers: {
        // Buyers of an item open the dialog in mode 1, the two date extractions in mode 2. The
        // item code is copied in both modes.
        const int mode = kind == Extraction::ItemBuyers ? 1 : 2;
        const QString caption = kind == Extraction::NoVisit      ? QStringLiteral("未到本店消费的顾客")
                                : kind == Extraction::CardIssued ? QStringLiteral("提取会员办卡日期")
                                                                 : QStringLiteral("提取项目消费的顾客");
        TForm_Select dialog(mode, caption, this);
        if (dialog.exec() != QDialog::Accepted) return;
        f.from = dialog.FromDate;
        f.to = dialog.ToDate;
        f.itemCode = dialog.ItemCode;
        break;
    }
    case Extraction::ByCardType: {
        TForm_HYFL dialog(this);
        if (dialog.exec() != QDialog::Accepted) return;
        f.sexes = dialog.SelectedSexes;
        f.cardType = dialog.CardType;
        break;
    }
    // Birthdays, dye and perm records, low balance, low counts and expiring cards ask nothing and
    // run with just today's date in the filter.
    default:
        break;
    }
    RunExtraction(kind, f);
}

// Replaces the list with the result of one extraction. The rows are read completely before m_list
// is touched, so an exception from the read leaves the old list standing.
void TForm_SMS::RunExtraction(Extraction kind, const Sms::Filter &filter)
{
    QList<Sms::Recipient> rows;
    {
        // The inner block ends the life of busy before the list is filled and drawn.
        Busy busy;
        rows = Sms::Extract(DM->db(), kind, filter);
    }
    const auto filled = m_list.fill(rows);
    m_found->setText(Sms::FoundCaption(filled.found));
    m_duplicates->setText(Sms::DuplicateCaption(filled.duplicates));
    // A new list starts with the caption that selects, whatever the button showed for the old one.
    m_all->setText(SelectAll);
    showList();
}

// Rebuilds the table from m_list, with table row r showing entry r. ToggleRow() relies on this
// match, so the table must not be sorted on its own.
void TForm_SMS::showList()
{
    const QIcon checked = style()->standardIcon(QStyle::SP_DialogApplyButton);
    m_table->setRowCount(m_list.size());
    for (int r = 0; r < m_list.size(); ++r) {
        const Sms::Recipient &p = m_list.at(r);
        auto *mark = new QTableWidgetItem;
        if (p.selected) mark->setIcon(checked);
        // The table owns its items and deletes the one it replaces, so redrawing does not pile up
        // old items.
        m_table->setItem(r, 0, mark);
        const QString fields[] = {p.name, p.sex, p.birthday, p.phone, p.date, p.points};
        // Column 0 holds the mark, so each field sits one column further right: p.phone has index
        // 3 and goes to column 4. The order of fields must follow the header labels.
        for (int c = 0; c < 6; ++c) m_table->setItem(r, c + 1, new QTableWidgetItem(fields[c]));
    }
    showSelected();
}

void TForm_SMS::showSelected()
{
    m_selected->setText(Sms::SelectedCaption(m_list.selectedCount()));
}

// Flips one entry and repaints just its mark, without rebuilding the table. The range test covers
// callers other than the table's click.
void TForm_SMS::ToggleRow(int row)
{
    if (row < 0 || row >= m_list.size()) return;
    m_list.toggle(row);
    QTableWidgetItem *mark = m_table->item(row, 0);
    if (mark) mark->setIcon(m_list.at(row).selected ? style()->standardIcon(QStyle::SP_DialogApplyButton) : QIcon());
    showSelected();
}

// The caption decides, not the marks: with three of ten rows marked by hand and the caption still
// SelectAll, a press marks all ten.
void TForm_SMS::ToggleAll()
{
    const bool select = m_all->text() == SelectAll;
    m_list.setAllSelected(select);
    m_all->setText(select ? SelectNone : SelectAll);
    showList();
}

void TForm_SMS::AddTypedPhone()
{
    const QString phone = m_phone->text();
    if (phone.isEmpty()) return;
    // Redraws only when addPhone() reports an addition; the box is emptied either way, ready for
    // the next number.
    if (m_list.addPhone(phone)) showList();
    m_phone->clear();
}

void TForm_SMS::RemoveSelected()
{
    m_list.removeSelected();
    // Removal shifts the later entries up, so the whole table is drawn again.
    showList();
}

void TForm_SMS::ImportFile(const QString &path)
{
    QString error;
    const QStringList lines = Sms::ReadPhoneFile(path, &error);
    // The error text is the sign of failure, and m_list is still unchanged at this point.
    if (!error.isEmpty()) {
        ShowInfo(QStringLiteral("文件无法读取：") + error);
        return;
    }
    m_list.importLines(lines);
    m_all->setText(SelectAll);
    showList();
}

void TForm_SMS::ExportFile(const QString &path)
{
    // Guards direct calls too, since the button's handler makes its own test before asking for a
    // path.
    if (m_list.isEmpty()) return;
    QString error;
    if (!Sms::WritePhoneFile(path, m_list.phones(), &error)) {
        ShowInfo(QStringLiteral("文件无法写入：") + error);
        return;
    }
    ShowInfo(QStringLiteral("号码导出完毕。"));
}

// Shows the panel, hands over the message with the numbers of the marked rows, then reports any
// text that comes back. An empty reply shows no box.
void TForm_SMS::Send()
{
    // Centres a panel of 260 by 80 by subtracting half its size: a table centre of (400, 300)
    // gives a corner at (270, 260). Table and panel share the dialog as parent, so their
    // coordinates agree.
    m_sending->setGeometry(m_table->geometry().center().x() - 130, m_table->geometry().center().y() - 40, 260, 80);
    m_sending->raise();
    m_sending->show();
    // Lets the panel paint before the hand-over starts. User input is held back, so a second click
    // on the send button cannot start another Send() inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const QString message = Sms::HandOver(m_message->toPlainText(), m_list.selectedPhones());
    // Hidden before the message box opens, so the panel does not claim that sending goes on while
    // the result is read.
    m_sending->hide();
    if (!message.isEmpty()) ShowInfo(message);
}
