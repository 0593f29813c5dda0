/*
 * Backs up the database to one target per run. DefaultBackup and BackupToFile differ only in how
 * they get the path; copyTo then copies, reports and closes the dialog. It closes with accept()
 * after a failure too, so the dialog's result does not tell whether a backup was made. The data
 * module DM must exist before either is called.
 */
#include "core/forms/Unit_BK.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Maintenance.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm_BK::TForm_BK(QWidget *parent) : QDialog(parent), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("数据库备份"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("数据库备份"), this);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    layout->addSpacing(8);

    auto *buttons = new QHBoxLayout;
    auto *byDefault = new QPushButton(QStringLiteral("默认备份"), this);
    auto *toFile = new QPushButton(QStringLiteral("备份到文件(U盘)"), this);
    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    for (QPushButton *b : {byDefault, toFile, exit}) {
        b->setMinimumHeight(36);
        // Keeps Enter from starting a backup by way of an automatic default button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    layout->addSpacing(6);
    m_status->setFrameShape(QFrame::StyledPanel);
    m_status->setMinimumHeight(24);
    layout->addWidget(m_status);

    connect(byDefault, &QPushButton::clicked, this, [this] { Guarded([this] { DefaultBackup(); }); });
    connect(toFile, &QPushButton::clicked, this, [this] { Guarded([this] { BackupToFile(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 150);
}

QString TForm_BK::statusText() const
{
    return m_status->text();
}

void TForm_BK::DefaultBackup()
{
    m_status->setText(QStringLiteral("备份中请稍等 ..."));
    // Painted at once, because the copy below keeps the event loop from running; with setText
    // alone the waiting text would not appear before the copy is over.
    m_status->repaint();
    copyTo(Backup::TargetIn(Backup::Folder(*DM), Backup::FileName(Clock::now())));
}

void TForm_BK::BackupToFile()
{
    // The dialog starts from the same path that DefaultBackup would use, named by the time of the
    // click.
    const QString proposed = Backup::TargetIn(Backup::Folder(*DM), Backup::FileName(Clock::now()));
    const QString file = ChooseFile ? ChooseFile(this, proposed)
                                    : QFileDialog::getSaveFileName(this, QStringLiteral("选择备份文件"), proposed,
                                                                   QStringLiteral("数据库备份文件(*.SDB)"));
    // Cancelled: the status is untouched and the dialog stays open for another choice.
    if (file.isEmpty()) return;
    m_status->setText(QStringLiteral("备份中请稍等 ..."));
    m_status->repaint();
    copyTo(file);
}

void TForm_BK::copyTo(const QString &target)
{
    QString error;
    const bool ok = Backup::CopyDatabase(DM->db(), target, &error);
    // The raw error goes to the log on each failure; the user sees only what FailureText makes of
    // it.
    if (!ok) ErrorLog::write(QStringLiteral("backup: ") + error);
    const QString text = ok ? QStringLiteral("备份数据库成功") : QStringLiteral("备份数据库失败");
    // Set before the message box opens, so the status line already agrees with the message.
    m_status->setText(text);
    if (ok) {
        ShowInfo(text);
    } else {
        // A refused target or a damaged database is said; other causes are
        // in the error log.
        const QString said = Backup::FailureText(DM->db(), target, error);
        // With a known cause the warning has two lines, the general text and the cause; without
        // one it is the general text alone.
        ShowWarning(said.isEmpty() ? text : text + QLatin1Char('\n') + said);
    }
    // Reached after success and failure alike, so a second try needs the dialog opened again.
    accept();
}
