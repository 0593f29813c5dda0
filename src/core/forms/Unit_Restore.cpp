/*
 * Shows the window that copies a database backup into an upload folder, and runs the restore of
 * the database from a backup file the user picks. Both go through the shared DM and leave the long
 * work to Upload, Backup and Restore, holding a Busy object just around those calls. The upload
 * window reads its folder from the settings when it opens and stores a newly chosen one there. The
 * restore goes step by step, and a refusal or cancel at any step before Restore::Run ends it
 * there.
 */
#include "core/forms/Unit_Restore.h"

#include "core/ErrorLog.h"
#include "core/Maintenance.h"
#include "core/Msg.h"
#include "core/Restore.h"
#include "core/Unit_DM.h"
#include "core/forms/Unit_Input_PWD.h"
#include "core/forms/Unit_Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_Upload::TForm_Upload(QWidget *parent)
    : QDialog(parent), m_folder(new QLineEdit(this)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("数据上传[远程备份]"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("把数据库的备份复制到上传文件夹（同步文件夹或U盘），数据随之离开本机保存。"),
                                 this));
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("上传文件夹："), this));
    m_folder->setReadOnly(true);
    m_folder->setPlaceholderText(QStringLiteral("未设置"));
    row->addWidget(m_folder, 1);
    auto *choose = new QPushButton(QStringLiteral("选择文件夹"), this);
    row->addWidget(choose);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *start = new QPushButton(QStringLiteral("开始上传"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    // Push buttons in a dialog are auto-default, so Enter would click one of them; with this off,
    // Enter does not start an upload by accident.
    for (QPushButton *b : {choose, start, exit}) b->setAutoDefault(false);
    buttons->addWidget(start);
    buttons->addWidget(exit);
    layout->addLayout(buttons);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumHeight(24);
    layout->addWidget(m_status);

    connect(choose, &QPushButton::clicked, this, [this] { Guarded([this] { ChooseFolder(); }); });
    connect(start, &QPushButton::clicked, this, [this] { Guarded([this] { StartUpload(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    Guarded([this] { m_folder->setText(QDir::toNativeSeparators(Upload::Folder(*DM))); });
    resize(520, 160);
}

QString TForm_Upload::statusText() const
{
    return m_status->text();
}

QString TForm_Upload::folderText() const
{
    return m_folder->text();
}

void TForm_Upload::ChooseFolder()
{
    const QString current = Upload::Folder(*DM);
    const QString folder = ChooseDirectory
                               ? ChooseDirectory(this, current)
                               : QFileDialog::getExistingDirectory(this, QStringLiteral("选择上传文件夹"), current);
    if (folder.isEmpty()) return;
    DM->SetSysParam(Upload::FolderKey, QDir::toNativeSeparators(folder));
    // The folder is read back from the settings, so the box shows what Upload::Folder returns and
    // not just what was picked.
    m_folder->setText(QDir::toNativeSeparators(Upload::Folder(*DM)));
}

void TForm_Upload::StartUpload()
{
    m_status->setText(QStringLiteral("上传中请稍等 ..."));
    // setText only schedules a paint; repaint draws the text at once, before the upload keeps the
    // thread busy.
    m_status->repaint();
    QString file, error;
    bool done = false;
    {
        // The inner block ends Busy before a message box can open.
        Busy busy;
        done = Upload::Run(*DM, &file, &error);
    }
    if (!done) {
        m_status->setText(Upload::FailedText + error);
        // A missing folder is told by its own text, without the failure prefix. The window stays
        // open, so the user can choose a folder and start again.
        ShowWarning(error == Upload::NoFolderText ? error : Upload::FailedText + error);
        return;
    }
    m_status->setText(Upload::DoneText + file);
    ShowInfo(Upload::DoneText + QDir::toNativeSeparators(file));
    accept();
}

void RunRestore(QWidget *parent)
{
    const QString folder = Backup::Folder(*DM);
    const QString file =
        ChooseRestoreFile ? ChooseRestoreFile(parent, folder)
                          : QFileDialog::getOpenFileName(parent, QStringLiteral("选择备份文件"), folder,
                                                         QStringLiteral("数据库备份文件(*.SDB);;所有文件(*)"));
    if (file.isEmpty()) return;
    QString bad;
    {
        Busy busy;
        // An empty result means the file passed; otherwise it holds the reason, shown after the
        // refusal prefix. This comes before the password and the question, so neither is asked for
        // a file that cannot be used.
        bad = Backup::CheckFile(file, true);
    }
    if (!bad.isEmpty()) {
        ShowWarning(Restore::RefusedPrefix + bad);
        return;
    }
    if (!AskAuthorisation(0, parent)) return;
    if (!AskYes(Restore::Question)) return;
    Restore::Outcome outcome;
    QString failed;
    {
        Busy busy;
        failed = Restore::Run(*DM, file, &outcome);
    }
    if (!failed.isEmpty()) {
        ShowWarning(Restore::FailedPrefix + failed);
        // The database is left in a version the program does not work on.
        if (!DM->Connected()) QCoreApplication::exit(1);
        return;
    }
    ShowInfo(Restore::DoneText(file, outcome));
}
