/*
 * Empties the database on request, keeping base data or commission settings when their boxes are
 * checked. Start runs the authorisation and both questions in turn, and the first refusal ends it
 * with nothing done. DatabaseInit::Run then does the deletion and reports its steps back to the
 * progress bar.
 */
#include "core/forms/Unit_INIT_DB.h"

#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Maintenance.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Unit_Input_PWD.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TForm_INIT_DB::TForm_INIT_DB(QWidget *parent)
    : QDialog(parent), m_keepBase(new QCheckBox(QStringLiteral("保留基本资料信息"), this)),
      m_keepCommissions(new QCheckBox(QStringLiteral("保留提成设置信息"), this)), m_progress(new QProgressBar(this))
{
    setWindowTitle(QStringLiteral("数据库初始化"));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("说明：\n"
                                           "     数据库初始化功能将删除数据库中全部数据只保留字典数据信息，请\n"
                                           "     慎用此功能，一般店里正式开始使用本软件的时候使用此功能。\n"
                                           "     建议使用之前做好数据备份。"),
                            this);
    QPalette palette = note->palette();
    palette.setColor(QPalette::WindowText, QColor(0xB0, 0, 0));
    note->setPalette(palette);
    layout->addWidget(note);
    layout->addSpacing(8);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(m_keepBase);
    boxes->addSpacing(24);
    boxes->addWidget(m_keepCommissions);
    boxes->addStretch(1);
    layout->addLayout(boxes);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    layout->addWidget(m_progress);

    QList<QPushButton *> row;
    QHBoxLayout *buttons = Inputs::ButtonRow(this, {QStringLiteral("开始"), QStringLiteral("退出")}, &row);
    QPushButton *start = row.at(0);
    QPushButton *exit = row.at(1);
    layout->addLayout(buttons);
    // Start handles DbError itself; any other exception leaves it and reaches Guarded.
    connect(start, &QPushButton::clicked, this, [this] { Guarded([this] { Start(); }); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 220);
}

// The dialog closes with accept() only after a completed run. After a refusal or a DbError it
// stays open with its boxes unchanged, so the user can start again.
void TForm_INIT_DB::Start()
{
    if (!AskAuthorisation(0, this)) return;
    if (!AskYes(Question)) return;
    if (!AskYes(Confirm)) return;
    try {
        DatabaseInit::Run(*DM, m_keepBase->isChecked(), m_keepCommissions->isChecked(), [this](int step, int total) {
            // The maximum is set with each report, so the total need not be known beforehand: step
            // 3 of 12 fills a quarter of the bar.
            m_progress->setMaximum(total);
            m_progress->setValue(step);
            // Draws at once; a normal update would wait for the event loop, which Start is holding
            // up.
            m_progress->repaint();
        });
    } catch (const DbError &e) {
        // The database is as it was: say so, and why.
        ErrorLog::write(e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        m_progress->setValue(0);
        ShowWarning(e.notDoneText());
        return;
    }
    ShowInfo(Done);
    accept();
}
