/*
 * Imports members from a spreadsheet and lists the stored ones in a read-only grid. importFile
 * reads the sheet and lets MemberImport::Run work through it on the window's own thread, gathering
 * progress and messages through callbacks, while an idle callback paints them and lets waiting
 * events through. Since events are handled in the middle of the import, m_importing and the
 * disabled buttons keep the window open and a second import from starting. Afterwards, stopped
 * early or not, the grid is reloaded from the database.
 */
#include "members/forms/Unit_INPUT_HY.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "members/MemberImport.h"
#include "members/MemberSearch.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TForm_INPUT_HY::TForm_INPUT_HY(QWidget *parent)
    : QDialog(parent), m_members(new ListModel(DM->db(), QStringLiteral("BASE_KH"), this)),
      m_grid(new ListGrid(this)), m_progress(new QLabel(this)), m_messages(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("会员数据导入"));
    resize(900, 600);
    auto *outer = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *link = new QLabel(QStringLiteral("<a href=\"#\">查看标准Excel数据导入文件模版。</a>"), this);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link's target is only a placeholder; the label reports the click and openTemplate finds
    // the file.
    connect(link, &QLabel::linkActivated, this, [this] { Guarded([this] { openTemplate(); }); });
    top->addWidget(link);
    top->addStretch(1);
    auto *note = new QLabel(QStringLiteral("注：读取 .xlsx 或 .xls 文件的第一个工作表。"), this);
    note->setStyleSheet(QStringLiteral("color: #c00000;"));
    top->addWidget(note);
    outer->addLayout(top);

    // The field names must match the columns of the query in loadMembers, including its alias
    // KNAME for the card type's name.
    m_members->setColumns({
        ListColumn::Text(QStringLiteral("CARDNO"), QStringLiteral("卡号"), 110).foot(QStringLiteral("合计")),
        ListColumn::Text(QStringLiteral("NAME"), QStringLiteral("姓名"), 90).count(),
        ListColumn::Text(QStringLiteral("KNAME"), QStringLiteral("卡类型"), 100),
        ListColumn::Pick(QStringLiteral("SEX"), QStringLiteral("性别"), MemberSearch::SexPick(), 50),
        ListColumn::Money(QStringLiteral("KYE"), QStringLiteral("余额"), 90).sum(),
        ListColumn::Text(QStringLiteral("TEL"), QStringLiteral("电话"), 110),
        ListColumn::Text(QStringLiteral("IDCARD"), QStringLiteral("身份证"), 150),
        ListColumn::Money(QStringLiteral("KJF"), QStringLiteral("积分"), 80),
        ListColumn::Money(QStringLiteral("XFSUM"), QStringLiteral("消费总额"), 90).sum(),
    });
    m_grid->setModel(m_members);
    m_grid->setReadOnly(true);
    outer->addWidget(m_grid, 3);

    outer->addWidget(m_progress);
    m_messages->setSelectionMode(QAbstractItemView::NoSelection);
    m_messages->setFocusPolicy(Qt::NoFocus);
    // Equal row heights spare the list from measuring each message, which matters when an import
    // adds thousands.
    m_messages->setUniformItemSizes(true);
    outer->addWidget(m_messages, 2);

    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("导入会员Excel数据文件"), QStringLiteral("退出")},
                                       &buttons));
    m_import = buttons[0];
    connect(m_import, &QPushButton::clicked, this, [this] { Guarded([this] { importFile(); }); });
    m_exit = buttons[1];
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    Guarded([this] { loadMembers(); });
}

void TForm_INPUT_HY::loadMembers()
{
    // The left join keeps members whose HYCARD matches no card type: they appear with an empty
    // KNAME instead of vanishing from the list and its totals.
    m_members->setQuery(QStringLiteral("SELECT K.ID, K.CARDNO, K.NAME, C.NAME AS KNAME, K.SEX, K.KYE, K.TEL, "
                                       "K.IDCARD, K.KJF, K.XFSUM FROM BASE_KH K "
                                       "LEFT JOIN BASE_CARD C ON C.BM = K.HYCARD ORDER BY K.ID"));
    m_members->fetchAll();
}

void TForm_INPUT_HY::addMessage(const QString &text)
{
    m_messages->addItem(text);
    m_messages->scrollToBottom();
}

// QDialog sends Escape and the title bar's close button here as well, so this one test covers them
// together with the exit button.
void TForm_INPUT_HY::reject()
{
    // The window stays until the import has ended.
    if (!m_importing)
        QDialog::reject();
}

void TForm_INPUT_HY::importFile()
{
    if (!AskYes(QStringLiteral("您是否要导入会员数据 ？")))
        return;
    const QString file = ChooseFile ? ChooseFile(this)
                                    : QFileDialog::getOpenFileName(this, QStringLiteral("打开会员数据文件"),
                                                                   QString(),
                                                                   QStringLiteral("会员数据文件(*.xls *.xlsx)"));
    if (file.isEmpty())
        return;
    // Set before the first callback can run events, because from then on a close request could
    // arrive.
    m_importing = true;
    m_import->setEnabled(false);
    m_exit->setEnabled(false);

    // Progress and messages reach the window in blocks, a few times a
    // second, and the window keeps answering meanwhile.
    QStringList pending;
    // Holds just the newest progress text, each overwriting the last, while pending keeps the
    // messages in order until they are shown.
    QString progress;
    QElapsedTimer shown;
    shown.start();
    auto flush = [&] {
        if (!pending.isEmpty()) {
            m_messages->addItems(pending);
            pending.clear();
            m_messages->scrollToBottom();
        }
        m_progress->setText(progress);
    };
    auto idle = [&] {
        // Painting for each row would slow the import, so calls within 100 ms of the last painting
        // return at once: with calls at 40, 90 and 130 ms, only the third paints.
        if (shown.elapsed() < 100)
            return;
        flush();
        QCoreApplication::processEvents();
        // Restarted after the events are handled, so their time does not count towards the next
        // pause.
        shown.restart();
    };
    // An unreadable file, a file too large to read or an error part-way ends
    // the import with its reason in the list and in a message; the rows
    // stored before it stay.
    QString stopped;
    try {
        // The sheet is read completely before Run starts, so a file that cannot be read stops the
        // import before a row is stored.
        const MemberImportSheet::Sheet sheet = MemberImport::ReadSheet(file);
        MemberImport::Run(
            DM->db(), sheet, [&](const QString &text) { progress = text; },
            [&](const QString &text) { pending.append(text); }, idle);
    } catch (const AppError &e) {
        stopped = e.message();
    } catch (const std::bad_alloc &) {
        // bad_alloc is caught ahead of std::exception, its base class, which would otherwise take
        // it and lose the clearer text.
        ErrorLog::write(QStringLiteral("member import: out of memory"));
        stopped = MemberImportSheet::TooBigText;
    } catch (const std::exception &e) {
        ErrorLog::write(QStringLiteral("member import: ") + QString::fromLocal8Bit(e.what()));
        stopped = ErrorPolicy::FailedPrefix + QString::fromLocal8Bit(e.what());
    }
    // Shows the messages gathered since the last painting; without it the end of the import, up to
    // 100 ms of it, would be missing from the list.
    flush();
    m_progress->clear();
    m_importing = false;
    m_import->setEnabled(true);
    m_exit->setEnabled(true);
    // Also runs after an import that stopped early, as the rows stored before the stop belong in
    // the grid.
    Guarded([this] { loadMembers(); });
    if (!stopped.isEmpty()) {
        addMessage(stopped);
        ShowInfo(stopped);
    }
}

void TForm_INPUT_HY::openTemplate()
{
    const QString file = MemberImport::TemplateFile(QDir(DM->AppPath).filePath(QStringLiteral("Rpt")));
    // An empty path means there is no template to show, and the click does nothing.
    if (!file.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}
