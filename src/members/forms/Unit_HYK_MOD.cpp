/*
 * Shows card journal rows of a chosen kind and period in an editable grid and writes corrections
 * or single deletions back through CardHistory. The constructor joins the list model, the grid
 * with its cell editors and a query panel; runQuery turns the panel's boxes into a filter and
 * loads the model. Corrections wait in the model as pending changes until saveEdits posts them,
 * asks for authorisation and saves them together. deleteRow acts at once on the current row, after
 * a question and the same authorisation. Staff cells get their code from a picker that a double
 * click opens.
 */
#include "members/forms/Unit_HYK_MOD.h"

#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/ListModel.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_Input_PWD.h"
#include "members/CardHistory.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
// The short name is undefined again at the end, so it cannot replace an S in code compiled after
// this. It takes literals only, since the text is built at compile time.
#define S QStringLiteral

// The typed cells of the journal grid: number cells go through the entry
// check when their text was changed, the date cell is a date-and-time box.
class HistoryDelegate : public QStyledItemDelegate
{
public:
    // The model is only borrowed here: the window owns it, and the view given as parent owns the
    // delegate.
    HistoryDelegate(ListModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // Left to the base class, a date held as text would get a plain line box. Other fields do take
    // the base class's editor, which the two methods below recognise by its class.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (field(index) == QLatin1String("MDATE")) {
            auto *box = new QDateTimeEdit(parent);
            box->setDisplayFormat(DateUtil::DbFormat);
            box->setCalendarPopup(true);
            return box;
        }
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const int r = index.row();
        if (auto *box = qobject_cast<QDateTimeEdit *>(editor)) {
            // A date-and-time box cannot be blank, so a missing or unreadable date opens at the
            // current time.
            const QDateTime when = DateUtil::Parse(m_model->value(r, S("MDATE")));
            box->setDateTime(when.isValid() ? when : QDateTime::currentDateTime());
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setText(m_model->displayText(r, index.column()));
            // The text shown at the start is kept on the editor itself, so setModelData can tell a
            // typed change from a cell that was merely opened. The shown text may be formatted
            // differently from the stored value, so writing it back unasked could alter the row.
            line->setProperty("startText", line->text());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString f = field(index);
        if (auto *box = qobject_cast<QDateTimeEdit *>(editor)) {
            const QString text = DateUtil::ToDb(box->dateTime());
            // Comparing in the stored form keeps an unchanged date from marking its row as a
            // pending change.
            if (text != m_model->value(index.row(), f).toString()) model->setData(index, text, Qt::EditRole);
            return;
        }
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            if (line->text() == line->property("startText").toString()) return;
            if (CardHistory::IsNumberField(f)) {
                // What NumberEntry makes of the text is stored, not the text as typed.
                model->setData(index, CardHistory::NumberEntry(f, line->text()), Qt::EditRole);
                return;
            }
            model->setData(index, line->text(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // A column outside the list yields a default column with an empty field name, which falls
    // through to the plain handling. Upper case makes the comparisons independent of how the
    // column was declared.
    QString field(const QModelIndex &index) const { return m_model->columns().value(index.column()).field.toUpper(); }
    ListModel *m_model;
};
} // namespace

TForm_HYK_MOD::TForm_HYK_MOD(QWidget *parent)
    : ListWindow(S("修改会员卡历史数据"), parent), m_model(new ListModel(DM->db(), S("KHCARD_LOG"), this)),
      m_staff(std::make_shared<PickList>()), m_from(Inputs::DateBox(this)), m_to(Inputs::DateBox(this)),
      m_kind(new QComboBox(this)), m_manual(new QLineEdit(this)), m_card(new QLineEdit(this)),
      m_name(new QLineEdit(this))
{
    resize(1320, 600);
    // The staff list is filled before SetupList receives the shared pointer. The read is guarded
    // by itself, so the rest of the window is still built when it fails.
    Guarded([this] { m_staff->setItems(Pickers::EmployeeItems(DM->db(), false)); });
    CardHistory::SetupList(*m_model, m_staff);
    grid()->setModel(m_model);
    grid()->setFrozenColumns(2);
    grid()->view()->setItemDelegate(new HistoryDelegate(m_model, grid()->view()));
    // The frozen columns are drawn by a second view with its own delegate; without this line their
    // cells would not get the typed editors. It follows setFrozenColumns, and the view is tested
    // because it may be null.
    if (grid()->frozenView()) grid()->frozenView()->setItemDelegate(new HistoryDelegate(m_model, grid()->frozenView()));
    connect(grid()->view(), &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        const QString f = m_model->columns().value(index.column()).field;
        if (CardHistory::IsStaffField(f)) Guarded([&] { pickStaff(index.row(), f); });
    });
    // The open query starts empty: nothing is shown until a kind is chosen.
    Guarded([this] { m_model->setQuery(S("SELECT L.*, NULL AS TNAME FROM KHCARD_LOG L WHERE 0")); });

    addButton(S("保存"), [this] { saveEdits(); });
    addButton(S("删除"), [this] { deleteRow(); });
    addExitButton();

    auto *panel = new QGroupBox(S("查询条件"), this);
    auto *form = new QGridLayout(panel);
    // The blank first entry carries code 0, which runQuery passes on as the kind until another is
    // chosen.
    m_kind->addItem(QString(), 0);
    for (const auto &[code, caption] : CardHistory::Kinds()) m_kind->addItem(caption, code);
    m_kind->setMinimumWidth(110);
    m_manual->setMaxLength(20);
    m_card->setMaxLength(20);
    auto *query = Inputs::Button(S("查询"), panel);
    form->addWidget(new QLabel(S("起始日期："), panel), 0, 0);
    form->addWidget(m_from, 0, 1);
    form->addWidget(new QLabel(S("结束日期："), panel), 0, 2);
    form->addWidget(m_to, 0, 3);
    form->addWidget(new QLabel(S("选择类别："), panel), 0, 4);
    form->addWidget(m_kind, 0, 5);
    form->addWidget(new QLabel(S("手工单号："), panel), 1, 0);
    form->addWidget(m_manual, 1, 1);
    form->addWidget(new QLabel(S("会员卡号："), panel), 1, 2);
    form->addWidget(m_card, 1, 3);
    form->addWidget(new QLabel(S("会员姓名："), panel), 1, 4);
    form->addWidget(m_name, 1, 5);
    form->addWidget(query, 0, 6, 2, 1);
    form->setColumnStretch(7, 1);
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
    gridColumn()->insertWidget(0, panel);
    EnterMovesFocus::install(panel);
}

void TForm_HYK_MOD::runQuery()
{
    CardHistory::Filter f;
    f.kind = m_kind->currentData().toInt();
    f.from = m_from->date();
    f.to = m_to->date();
    f.manualNo = m_manual->text().trimmed();
    f.cardNo = m_card->text().trimmed();
    f.name = m_name->text().trimmed();
    CardHistory::Load(*m_model, f);
    // Fetching the complete result lets the row checks in deleteRow and pickStaff, which count
    // loaded rows, reach the last row of the period.
    m_model->fetchAll();
    if (m_model->rowCount() > 0) grid()->setCurrentRow(0, 0);
}

void TForm_HYK_MOD::saveEdits()
{
    // post() must come first: it takes the row being edited into the pending changes that the
    // second test looks at. A refused post or an unchanged grid ends here, before the password is
    // asked for.
    if (!m_model->post() || !m_model->hasPendingChanges()) return;
    if (!AskAuthorisation(0, this)) return;
    try {
        CardHistory::Save(*m_model, *DM);
    } catch (const DbError &e) {
        // Nothing was written; the edits stay in the grid.
        ShowWarning(DbError::FailureText(e, S("保存失败：") + e.message()));
        // Leaving here skips the refetch below. Only DbError is handled in this method; another
        // exception goes on to the caller.
        return;
    }
    m_model->fetchAll();
}

void TForm_HYK_MOD::deleteRow()
{
    const int row = grid()->currentRow();
    // Without a current row the index is negative. The question and the password come after this
    // test, so neither appears when there is nothing to delete.
    if (row < 0 || row >= m_model->rowCountLoaded()) return;
    if (!AskYes(S("您是否要删除此记录?"))) return;
    if (!AskAuthorisation(0, this)) return;
    CardHistory::Delete(*m_model, row, *DM);
    m_model->fetchAll();
}

void TForm_HYK_MOD::pickStaff(int row, const QString &field)
{
    if (row < 0 || row >= m_model->rowCountLoaded()) return;
    const auto result = Entries::open(S("TForm_SYG"), {{S("ShowPositionFilter"), 1}, {S("MultiSelect"), 0}},
                                      {S("SelectedCodes")}, this);
    // Cancelling the picker leaves the cell as it was, whereas accepting it with no code clears
    // the cell: value(0) of an empty list is an empty string, stored below as null rather than as
    // empty text.
    if (!result) return;
    const QString code = result->value(S("SelectedCodes")).toStringList().value(0);
    m_model->setValue(row, field, code.isEmpty() ? QVariant() : QVariant(code));
}

#undef S
