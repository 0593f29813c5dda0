/*
 * Lists the records of one kind in a read-only grid and edits the current one in the form beside
 * it. Both work on the same ListModel: the grid's current row decides what the form shows, through
 * showCurrent, and an edit in the form goes into the model and repaints the grid. Edits stay
 * pending there until they are saved. A search or closing the window would lose them, so both ask
 * first.
 */
#include "care/forms/HairRecordsWindow.h"

#include "care/CustomerRecords.h"
#include "care/forms/CustomerBox.h"
#include "care/forms/HairRecordForm.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/ListWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

HairRecordsWindow::HairRecordsWindow(HairRecords::Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    setWindowTitle(HairRecords::Caption(kind));
    auto *layout = new QVBoxLayout(this);

    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools->addAction(QStringLiteral("增加"), this, &HairRecordsWindow::addRecord);
    tools->addAction(QStringLiteral("保存"), this, [this] { saveRecords(false); });
    tools->addAction(QStringLiteral("删除"), this, &HairRecordsWindow::deleteRecord);
    tools->addSeparator();
    tools->addAction(QStringLiteral("首笔"), this, [this] { move(0); });
    tools->addAction(QStringLiteral("上笔"), this, [this] { move(-1); });
    tools->addAction(QStringLiteral("下笔"), this, [this] { move(1); });
    tools->addAction(QStringLiteral("尾笔"), this, [this] { move(2); });
    tools->addSeparator();
    tools->addAction(QStringLiteral("退出"), this, &QDialog::reject);
    layout->addWidget(tools);

    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("查询项目："), this));
    m_searchBy = new QComboBox(this);
    m_searchBy->addItem(QStringLiteral("顾客会员卡号"), int(HairRecords::SearchBy::CardNo));
    m_searchBy->addItem(QStringLiteral("顾客姓名"), int(HairRecords::SearchBy::Name));
    m_searchBy->addItem(QStringLiteral("顾客手机号码"), int(HairRecords::SearchBy::Tel));
    find->addWidget(m_searchBy);
    find->addWidget(new QLabel(QStringLiteral("值："), this));
    m_value = new QLineEdit(this);
    find->addWidget(m_value);
    auto *findButton = Inputs::Button(QStringLiteral("查 询"), this);
    find->addWidget(findButton);
    find->addStretch();
    layout->addLayout(find);
    connect(findButton, &QPushButton::clicked, this, &HairRecordsWindow::search);
    // setText does not fire textEdited, so this cannot call itself. It is used only when something
    // was removed, because it moves the cursor to the end.
    connect(m_value, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString clean = CustomerRecords::CleanInput(t);
        if (clean != t) m_value->setText(clean);
    });

    auto *body = new QHBoxLayout;
    m_model = new ListModel(DM->db(), HairRecords::Table(kind), this);
    HairRecords::Setup(*m_model, kind);
    m_grid = new ListGrid(this);
    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->setFixedWidth(250);
    body->addWidget(m_grid);

    auto *right = new QVBoxLayout;
    m_form = new HairRecordForm(kind, this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    right->addWidget(scroll, 1);
    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    auto *save = Inputs::Button(QStringLiteral("保存"), this);
    saveRow->addWidget(save);
    right->addLayout(saveRow);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);
    connect(save, &QPushButton::clicked, this, [this] { saveRecords(true); });
    // The form writes to the model behind the grid; the repaint makes the list show the new value
    // while it is being typed.
    connect(m_form, &HairRecordForm::edited, m_grid->view()->viewport(), qOverload<>(&QWidget::update));

    m_form->loadLists();
    HairRecords::LoadAll(*m_model, kind);
    // The form and move take rowCountLoaded as their limit, so all rows are fetched for the last
    // record to be within reach.
    m_model->fetchAll();
    // A view gets a new selection model whenever its model is set, so this connection has to come
    // after setModel.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showCurrent(); });
    if (m_model->rowCountLoaded() > 0) m_grid->setCurrentRow(0);
    // Needed for an empty list too: no row becomes current then, and this call leaves the form
    // blank and locked.
    showCurrent();
    resize(1000, 700);
    EnterMovesFocus::install(this);
    m_form->customer()->keepCardEnter();
}

void HairRecordsWindow::showCurrent()
{
    m_form->showRow(m_model, m_grid->currentRow());
}

void HairRecordsWindow::addRecord()
{
    const int editing = m_model->editingRow();
    // One new record at a time: while the row being edited is still unsaved and new, "增加" does
    // nothing.
    if (editing >= 0 && m_model->row(editing).state() == ListRow::State::New) return;
    const int r = m_model->append();
    if (r < 0) return;
    m_grid->setCurrentRow(r);
    showCurrent();
}

void HairRecordsWindow::saveRecords(bool tell)
{
    if (!m_model->save()) return;
    // The customer box opens or locks by the row's state, which a save can change, so the form is
    // shown afresh.
    showCurrent();
    if (tell) ShowInfo(CustomerRecords::SavedText);
}

void HairRecordsWindow::deleteRecord()
{
    const int r = m_grid->currentRow();
    if (r < 0) return;
    // The deletion is written at once, with the edits pending beside it.
    if (!m_model->removeAsk(r)) return;
    m_model->save();
    // After the deletion another record, or none, is at the current row; the form must not go on
    // showing the deleted one.
    showCurrent();
}

void HairRecordsWindow::search()
{
    // The records found replace the list: changes not saved are asked for
    // first, and Cancel keeps them with the text typed.
    if (!MayDropUnsaved({m_model})) return;
    const QString message = HairRecords::Search(*m_model, m_kind,
                                                HairRecords::SearchBy(m_searchBy->currentData().toInt()),
                                                m_value->text());
    m_value->clear();
    // Row 0 may have been current before the search, and then no change of row is signalled. The
    // call to showCurrent brings the new record into the form all the same. The message waits
    // until list and form are up to date.
    if (m_model->rowCountLoaded() > 0) m_grid->setCurrentRow(0);
    showCurrent();
    if (!message.isEmpty()) ShowInfo(message);
}

// 0 and 2 name the ends of the list, -1 and 1 are steps from the current row. With 5 records, 2
// gives row 4, and -1 from row 0 gives -1, which is clamped back to 0. An empty list returns early
// because std::clamp needs an upper limit not below the lower one.
void HairRecordsWindow::move(int to)
{
    const int count = m_model->rowCountLoaded();
    if (count == 0) return;
    const int current = m_grid->currentRow();
    int r = to == 0 ? 0 : to == 2 ? count - 1 : current + to;
    r = std::clamp(r, 0, count - 1);
    m_grid->setCurrentRow(r);
    showCurrent();
}

// "退出", Esc and the title bar's close button all end in QDialog's done, so one question here
// covers them. Returning without calling the base keeps the window open.
void HairRecordsWindow::done(int result)
{
    if (!MayDropUnsaved({m_model})) return;
    QDialog::done(result);
}
