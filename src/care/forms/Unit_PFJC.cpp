/*
 * Looks up a member by card number and edits that member's skin tests, each row with a plan text
 * and a photo held beside the grid. query() loads the rows, and the current grid row decides what
 * the side panels show and write to. Edits go into the ListModel first and reach the database when
 * the model is saved. The tool bar stays disabled until a query has found a member, and m_member
 * guards adding rows in the same way. Closing the dialog or switching member first asks about
 * unsaved rows.
 */
#include "care/forms/Unit_PFJC.h"

#include "care/CustomerRecords.h"
#include "core/forms/PhotoBox.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/ListWindow.h"
#include "core/forms/Unit_SelCP.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

TForm_HLJH::TForm_HLJH(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("皮肤检测"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    m_tools = new QToolBar(this);
    m_tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_tools->addAction(QStringLiteral("增加"), this, &TForm_HLJH::addTest);
    m_tools->addAction(QStringLiteral("保存"), this, &TForm_HLJH::saveTests);
    m_tools->addAction(QStringLiteral("删除"), this, &TForm_HLJH::deleteTest);
    m_tools->setEnabled(false);
    top->addWidget(m_tools);
    // A tool bar of its own keeps the exit action usable while m_tools is disabled.
    auto *exitBar = new QToolBar(this);
    exitBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    exitBar->addAction(QStringLiteral("退出"), this, &QDialog::reject);
    top->addWidget(exitBar);
    top->addStretch();
    layout->addLayout(top);

    auto *find = new QHBoxLayout;
    find->addWidget(new QLabel(QStringLiteral("请刷卡或录入卡号："), this));
    m_card = new QLineEdit(this);
    find->addWidget(m_card, 1);
    auto *queryButton = Inputs::Button(QStringLiteral("查询"), this);
    find->addWidget(queryButton);
    find->addStretch();
    layout->addLayout(find);
    connect(queryButton, &QPushButton::clicked, this, &TForm_HLJH::query);
    // textEdited fires for the user's changes and not for setText, so writing the cleaned text
    // back does not call this handler again.
    connect(m_card, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString clean = CustomerRecords::CleanInput(t);
        if (clean != t) m_card->setText(clean);
    });
    // Enter and the quote key are handled in eventFilter before the line edit sees them.
    m_card->installEventFilter(this);

    auto *body = new QHBoxLayout;
    auto *pages = new QTabWidget(this);
    m_model = new ListModel(DM->db(), QStringLiteral("PFJC_DAN"), this);
    const QSqlDatabase db = DM->db();
    BodyRecords::SetupSkinTests(*m_model, std::make_shared<PickList>(Pickers::DictItems(db, 200)),
                                std::make_shared<PickList>(Pickers::DictItems(db, 105)));
    m_grid = new ListGrid(this);
    m_grid->setModel(m_model);
    pages->addTab(m_grid, QStringLiteral("皮肤检测记录"));
    body->addWidget(pages, 1);

    auto *right = new QVBoxLayout;
    m_plan = new QGroupBox(QStringLiteral("护理方案"), this);
    auto *planGrid = new QGridLayout(m_plan);
    m_advice = new QComboBox(m_plan);
    // The empty first entry stands for no advice; query() returns to it by index 0 when no member
    // is found, so it must stay first.
    m_advice->addItem(QString(), QVariant());
    for (const auto &item : Pickers::DictItems(db, 201)) m_advice->addItem(item.name, item.code);
    m_product = new QLineEdit(m_plan);
    m_product->setReadOnly(true);
    auto *productButton = Inputs::Button(QStringLiteral("…"), m_plan);
    productButton->setFixedWidth(26);
    auto *add = Inputs::Button(QStringLiteral("增加"), m_plan);
    m_planText = new QPlainTextEdit(m_plan);
    planGrid->addWidget(new QLabel(QStringLiteral("治疗建议："), m_plan), 0, 0);
    planGrid->addWidget(m_advice, 0, 1, 1, 2);
    planGrid->addWidget(new QLabel(QStringLiteral("推荐产品："), m_plan), 1, 0);
    planGrid->addWidget(m_product, 1, 1);
    planGrid->addWidget(productButton, 1, 2);
    planGrid->addWidget(add, 2, 2);
    planGrid->addWidget(m_planText, 3, 0, 1, 3);
    connect(productButton, &QPushButton::clicked, this, &TForm_HLJH::pickProduct);
    connect(add, &QPushButton::clicked, this, &TForm_HLJH::addAdvice);
    // Each change of the text goes straight into ZLJY of the current row. m_loading blocks this
    // while showCurrent() fills the box, since otherwise merely showing a row would write to it.
    connect(m_planText, &QPlainTextEdit::textChanged, this, [this] {
        const int r = m_grid->currentRow();
        if (!m_loading && r >= 0) m_model->setValue(r, QStringLiteral("ZLJY"), m_planText->toPlainText());
    });
    right->addWidget(m_plan, 1);

    m_photoGroup = new QGroupBox(QStringLiteral("部位照片"), this);
    auto *photoLayout = new QVBoxLayout(m_photoGroup);
    m_photo = new PhotoBox(m_photoGroup);
    m_photo->setClearable(false);
    photoLayout->addWidget(m_photo, 0, Qt::AlignCenter);
    connect(m_photo, &PhotoBox::photoChanged, this, [this](const QVariant &bytes) {
        const int r = m_grid->currentRow();
        if (r >= 0) m_model->setValue(r, QStringLiteral("PIC"), bytes);
    });
    right->addWidget(m_photoGroup);
    body->addLayout(right);
    layout->addLayout(body, 1);

    // Must follow setModel, because a view gets its selection model together with its model, and a
    // connection made earlier would not watch this one.
    connect(m_grid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { showCurrent(); });
    setRecordPartsEnabled(false);
    resize(900, 560);
}

// Switches the plan and photo groups together, as both write to the current row and have no target
// without one.
void TForm_HLJH::setRecordPartsEnabled(bool on)
{
    m_plan->setEnabled(on);
    m_photoGroup->setEnabled(on);
}

// Copies the current row's plan and photo into the side panels. With no loaded row it empties both
// and disables them, so nothing of an earlier row stays on display.
void TForm_HLJH::showCurrent()
{
    const int r = m_grid->currentRow();
    const bool has = r >= 0 && r < m_model->rowCountLoaded();
    m_loading = true;
    m_planText->setPlainText(has ? m_model->value(r, QStringLiteral("ZLJY")).toString() : QString());
    m_photo->showPhoto(has ? m_model->value(r, QStringLiteral("PIC")) : QVariant());
    m_loading = false;
    setRecordPartsEnabled(has);
}

// Finds the member before touching anything, so a refused prompt returns with m_member, the card
// box and the rows as they were. A number without an active member skips the prompt, because the
// rows are not replaced in that case; it clears m_member and disables editing.
void TForm_HLJH::query()
{
    const std::optional<BodyRecords::Member> member = BodyRecords::FindActiveMember(DM->db(), m_card->text());
    // Another member's tests replace the list: tests typed and not saved
    // are asked for first, and Cancel keeps them with the number typed.
    if (member && !MayDropUnsaved({m_model})) return;
    m_member = member;
    m_card->clear();
    if (!m_member) {
        m_tools->setEnabled(false);
        setRecordPartsEnabled(false);
        m_advice->setCurrentIndex(0);
        m_product->clear();
        ShowInfo(CustomerRecords::NoMemberText);
        return;
    }
    BodyRecords::LoadSkinTests(*m_model, *m_member);
    m_tools->setEnabled(true);
    if (m_model->rowCountLoaded() > 0) m_grid->setCurrentRow(0);
    // Called directly because an empty list sets no current row, and the selection signal alone
    // would not clear the panels.
    showCurrent();
}

// Needs a member from query(). A negative result of append() means no row was added, and the
// cursor then stays where it is.
void TForm_HLJH::addTest()
{
    if (!m_member) return;
    const int r = m_model->append();
    if (r < 0) return;
    m_grid->setCurrentRow(r, 1);
    showCurrent();
}

void TForm_HLJH::saveTests()
{
    m_grid->view()->setFocus(); // closes an open cell editor first
    m_model->save();
}

void TForm_HLJH::deleteTest()
{
    const int r = m_grid->currentRow();
    if (r < 0) return;
    m_grid->view()->setFocus();
    // The deletion is written at once, with the edits pending beside it.
    if (m_model->removeAsk(r)) m_model->save();
    // After a deletion the same row number can hold another test, so the panels are read again.
    showCurrent();
}

// Builds the new text from the present plan, the chosen advice and the picked product. Setting it
// fires textChanged, and that handler stores it in the row, so no setValue is needed here.
void TForm_HLJH::addAdvice()
{
    const int r = m_grid->currentRow();
    if (r < 0) return;
    m_planText->setPlainText(
        BodyRecords::AppendCarePlan(m_planText->toPlainText(), m_advice->currentText(), m_product->text()));
}

void TForm_HLJH::pickProduct()
{
    TForm_SELCP picker(this);
    picker.PickMode = 100;
    if (picker.exec() != QDialog::Accepted) return;
    m_product->setText(picker.SelectedName);
}

bool TForm_HLJH::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_card && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Returning true ends the key here, so Enter runs the query and does not also reach
            // the dialog's own Enter handling.
            query();
            return true;
        }
        // This stops the typed key only; pasted text passes through CleanInput in the textEdited
        // handler.
        if (key->text() == QLatin1String("'")) return true; // single quotes are refused as typed
    }
    return QDialog::eventFilter(watched, event);
}

// The exit action, Esc and the window's close button all arrive here through reject(). Returning
// without the base call leaves the dialog open with its edits.
void TForm_HLJH::done(int result)
{
    if (!MayDropUnsaved({m_model})) return;
    QDialog::done(result);
}
