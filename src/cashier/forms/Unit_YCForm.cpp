/*
 * Shows a member's count items and returns the service code of the row chosen. The caller sets
 * MemberCode, MemberName and CardNo after construction, so the labels and rows are filled at the
 * first show and not in the constructor. choose then stores SelectedItemCode and accepts the
 * dialog.
 */
#include "cashier/forms/Unit_YCForm.h"

#include "cashier/MemberViews.h"
#include "core/ErrorLog.h"
#include "core/ListModel.h"
#include "core/Unit_DM.h"
#include "core/forms/ListGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

TForm_XMYC::TForm_XMYC(QWidget *parent)
    : QDialog(parent), m_model(new ListModel(DM->db(), QStringLiteral("BASE_KH_JC"), this)), m_grid(new ListGrid(this)),
      m_name(new QLabel(this)), m_card(new QLabel(this))
{
    setWindowTitle(QStringLiteral("查看可消费的计次项目余次"));
    resize(460, 360);
    auto *outer = new QVBoxLayout(this);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_name);
    labels->addSpacing(24);
    labels->addWidget(m_card);
    labels->addStretch();
    outer->addLayout(labels);

    MemberViews::SetupCountChoice(*m_model);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    outer->addWidget(m_grid, 1);
    auto *note = new QLabel(QStringLiteral("双击选择服务项目即可调入收银"), this);
    note->setStyleSheet(QStringLiteral("color: blue"));
    outer->addWidget(note);
    connect(m_grid, &ListGrid::rowActivated, this, &TForm_XMYC::choose);
}

QString TForm_XMYC::shownName() const
{
    return m_name->text();
}

QString TForm_XMYC::shownCardNo() const
{
    return m_card->text();
}

void TForm_XMYC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_prepared) Guarded([this] { prepare(); });
}

void TForm_XMYC::prepare()
{
    // Set before the load, so a load that fails is not tried again when the dialog is shown once
    // more, and a caller that runs prepare first does not get a second load from showEvent.
    m_prepared = true;
    m_name->setText(QStringLiteral("用户姓名：") + MemberName);
    m_card->setText(QStringLiteral("会员卡号：") + CardNo);
    MemberViews::LoadCountChoice(*m_model, MemberCode);
    if (m_model->rowCount() > 0) m_grid->setCurrentRow(0, 0);
}

void TForm_XMYC::choose(int row)
{
    // A row outside the loaded ones is ignored and the dialog stays open.
    if (row < 0 || row >= m_model->rowCountLoaded()) return;
    SelectedItemCode = MemberViews::CountItemCode(*m_model, row);
    accept();
}
