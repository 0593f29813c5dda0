/*
 * Shows one stock document at a time and keeps m_head, the boxes, m_lines and the history row in
 * step. moveTo carries a history row into m_head, loads its lines by document number and fills the
 * boxes; typing goes the other way, through headEdited into m_head. Save, audit, cancel audit and
 * adjust go through runWrite, which reloads the history after a write, so the window shows what
 * was stored. m_filling is raised while code fills the boxes or moves the history selection, so
 * the signals this sets off are not taken for typing. updateButtons then derives from that state
 * what may be pressed or edited.
 */
#include "catalogue/forms/StockDocumentWindow.h"

#include "core/Clock.h"
#include "core/DateUtil.h"
#include "core/ErrorLog.h"
#include "core/Msg.h"
#include "core/Unit_DM.h"
#include "core/forms/Keyboard.h"
#include "core/forms/ListGrid.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_SYG.h"
#include "core/forms/Unit_SelCP.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using namespace StockDocuments;

namespace {
// The word put before the date, type and audit labels of the head; a kind that is neither StockIn
// nor StockOut gets the stocktaking word.
QString Word(Kind kind)
{
    return kind == StockIn ? QStringLiteral("入库") : kind == StockOut ? QStringLiteral("出库") : QStringLiteral("盘库");
}

// Puts a blank entry with an empty code at index 0, so "nothing chosen" is a real choice that
// CodeOf reads back as an empty string and ShowCode can fall back to.
void FillBox(QComboBox *box, const PickList &items)
{
    box->clear();
    box->addItem(QString(), QString());
    for (const PickList::Item &item : items.items()) box->addItem(item.name, item.code.toString());
}

// Selects the entry holding the code. With the entries blank, "01" and "02", a stored "09" gives
// -1 from findData, is appended at index 3 and selected there, so a later headEdited reads "09"
// back instead of blanking the field. An added entry stays in the box for the documents shown
// afterwards.
void ShowCode(QComboBox *box, const QString &code)
{
    int i = box->findData(code);
    if (i < 0 && !code.isEmpty()) {
        // A code the list no longer holds is still shown as it is stored.
        box->addItem(code, code);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i < 0 ? 0 : i);
}

// A box this kind of document does not have (nullptr) reads as an empty code.
QString CodeOf(const QComboBox *box)
{
    return box ? box->currentData().toString() : QString();
}
} // namespace

// m_picks is declared before m_lines, so it exists when the line model is given it. The toolbar,
// head, find panel and tabs must all be built before the first moveTo, because showHead and
// updateButtons use their widgets without testing them.
StockDocumentWindow::StockDocumentWindow(Kind kind, QWidget *parent)
    : QDialog(parent), m_kind(kind), m_history(new ListModel(DM->db(), QStringLiteral("JXC_DAN"), this)),
      m_lines(new LineModel(DM->db(), kind, m_picks, this)), m_toolBar(new QToolBar(this))
{
    setWindowTitle(Caption(kind));
    resize(1000, 640);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);

    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    outer->addWidget(m_toolBar);
    addToolButton(QStringLiteral("新建"), [this] { newDocument(); });
    addToolButton(QStringLiteral("取消操作"), [this] { cancelEdit(); });
    addToolButton(QStringLiteral("保存"), [this] { saveDocument(); });
    addToolButton(QStringLiteral("审核"), [this] { auditDocument(); });
    addToolButton(QStringLiteral("取消审核"), [this] { cancelAudit(); });
    addToolButton(QStringLiteral("查找"), [this] { toggleFind(); });
    addToolButton(QStringLiteral("删除"), [this] { deleteDocument(); });
    if (kind == Stocktaking) addToolButton(QStringLiteral("调帐"), [this] { adjustDocument(); });
    m_toolBar->addSeparator();
    addToolButton(QStringLiteral("首笔"), [this] { moveTo(0); });
    addToolButton(QStringLiteral("上笔"), [this] { moveBy(-1); });
    addToolButton(QStringLiteral("下笔"), [this] { moveBy(1); });
    addToolButton(QStringLiteral("尾笔"), [this] { moveTo(m_history->rowCount() - 1); });
    m_toolBar->addSeparator();
    addToolButton(QStringLiteral("打印"), [this] { printDocument(); });
    addToolButton(QStringLiteral("退出"), [this] { reject(); });

    auto *band = new QLabel(Caption(kind), this);
    band->setAlignment(Qt::AlignCenter);
    band->setStyleSheet(QStringLiteral("font-weight:bold; font-size:16pt; padding:4px;"));
    outer->addWidget(band);

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(new QLabel(NumberLabel(kind), this));
    m_number = new QLabel(this);
    m_number->setStyleSheet(QStringLiteral("color:#c00000; font-weight:bold;"));
    m_number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    numberRow->addWidget(m_number);
    numberRow->addStretch();
    outer->addLayout(numberRow);

    buildHead();
    outer->addWidget(m_headGroup);
    buildFind();
    outer->addWidget(m_findPanel);
    buildTabs();
    outer->addWidget(m_tabs, 1);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setStyleSheet(QStringLiteral("color:#0000a0; padding:2px;"));
    if (kind == Stocktaking)
        m_status->setText(QStringLiteral("库存盘点审核后点击调账对库存差异数量不为零的产品自动生成出库或入库单，"
                                         "在出库或入库里面审核后即可调整实际库存"));
    else m_status->hide();
    outer->addWidget(m_status);

    EnterMovesFocus::install(this);

    // Changes in the lines reach the buttons through these signals, since editing() depends on the
    // pending changes of the line model.
    connect(m_lines, &QAbstractItemModel::dataChanged, this, [this] { updateButtons(); });
    connect(m_lines, &QAbstractItemModel::rowsInserted, this, [this] { updateButtons(); });
    connect(m_lines, &QAbstractItemModel::rowsRemoved, this, [this] { updateButtons(); });

    // Guarded, so a failed read still leaves a window that opens. ReloadPicks has to run before
    // FillBox, which dereferences the lists. Filling a box changes its index and so calls
    // headEdited, which returns at once because m_hasHead is still false here.
    Guarded([this] {
        m_findFrom->setDate(Clock::today());
        m_findTo->setDate(Clock::today());
        ReloadPicks(DM->db(), m_kind, m_picks);
        FillBox(m_warehouse, *m_picks.warehouses);
        if (m_type) FillBox(m_type, *m_picks.types);
        if (m_receiver) FillBox(m_receiver, *m_picks.staff);
        LoadHistory(*m_history, m_kind);
    });
    // Opens on the last history row, or empty when there is none. This reaches the virtual
    // updateButtons from the constructor, so this class's version runs; a derived class has to
    // call its own override again once it is built.
    moveTo(m_history->rowCount() - 1);
    m_linesGrid->view()->setFocus();
}

// The label doubles as the key in m_buttons. updateButtons looks most actions up by the same text
// and uses them without a null test, so a label must be changed in both places.
void StockDocumentWindow::addToolButton(const QString &text, std::function<void()> action)
{
    QAction *a = m_toolBar->addAction(text);
    connect(a, &QAction::triggered, this, [action] { Guarded(action); });
    m_buttons.insert(text, a);
}

void StockDocumentWindow::buildHead()
{
    m_headGroup = new QGroupBox(this);
    auto *grid = new QGridLayout(m_headGroup);
    const QString word = Word(m_kind);

    m_date = new QDateEdit(m_headGroup);
    m_date->setDisplayFormat(QStringLiteral("yyyy年MM月dd日"));
    m_date->setCalendarPopup(true);
    m_memo = new QLineEdit(m_headGroup);
    m_auditor = new QLineEdit(m_headGroup);
    m_auditor->setReadOnly(true);
    m_operator = new QLineEdit(m_headGroup);
    m_operator->setReadOnly(true);
    m_warehouse = new QComboBox(m_headGroup);
    m_warehouse->setMinimumWidth(120);

    grid->addWidget(new QLabel(word + QStringLiteral("日期："), m_headGroup), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("选择仓库："), m_headGroup), 0, 2);
    grid->addWidget(m_warehouse, 0, 3);
    // The columns are counted because a stocktaking has no type box: with one, its label and box
    // take columns 4 and 5 and the operator 6 and 7; without it the operator moves up to 4 and 5.
    int column = 4;
    if (m_kind != Stocktaking) {
        m_type = new QComboBox(m_headGroup);
        m_type->setMinimumWidth(120);
        grid->addWidget(new QLabel(word + QStringLiteral("方式："), m_headGroup), 0, column++);
        grid->addWidget(m_type, 0, column++);
        connect(m_type, &QComboBox::currentIndexChanged, this, [this] { headEdited(); });
    }
    grid->addWidget(new QLabel(QStringLiteral("操作人员："), m_headGroup), 0, column++);
    grid->addWidget(m_operator, 0, column++);

    grid->addWidget(new QLabel(QStringLiteral("填写备注："), m_headGroup), 1, 0);
    grid->addWidget(m_memo, 1, 1, 1, 3);
    grid->addWidget(new QLabel(word + QStringLiteral("审核："), m_headGroup), 1, 4);
    grid->addWidget(m_auditor, 1, 5);
    // For the other kinds m_receiver stays nullptr, and the methods that use it test for that.
    if (m_kind == StockOut) {
        m_receiver = new QComboBox(m_headGroup);
        m_receiver->setMinimumWidth(120);
        m_receiverButton = new QToolButton(m_headGroup);
        m_receiverButton->setText(QStringLiteral("…"));
        auto *box = new QHBoxLayout;
        box->setSpacing(2);
        box->addWidget(m_receiver, 1);
        box->addWidget(m_receiverButton);
        grid->addWidget(new QLabel(QStringLiteral("领取人员："), m_headGroup), 1, 6);
        grid->addLayout(box, 1, 7);
        connect(m_receiver, &QComboBox::currentIndexChanged, this, [this] { headEdited(); });
        connect(m_receiverButton, &QToolButton::clicked, this, [this] { Guarded([this] { pickReceiver(); }); });
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // dateChanged and currentIndexChanged also fire when code sets the value, which is why
    // headEdited tests m_filling; textEdited fires for the user's typing alone.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { headEdited(); });
    connect(m_memo, &QLineEdit::textEdited, this, [this] { headEdited(); });
    connect(m_warehouse, &QComboBox::currentIndexChanged, this, [this] { headEdited(); });
}

void StockDocumentWindow::buildFind()
{
    m_findPanel = new QGroupBox(QStringLiteral("查找参数栏"), this);
    auto *row = new QHBoxLayout(m_findPanel);
    m_findNumber = new QLineEdit(m_findPanel);
    m_findByDate = new QCheckBox(QStringLiteral("选择日期："), m_findPanel);
    m_findFrom = new QDateEdit(m_findPanel);
    m_findTo = new QDateEdit(m_findPanel);
    for (QDateEdit *d : {m_findFrom, m_findTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumWidth(120);
        d->setEnabled(false);
    }
    auto *query = new QPushButton(QStringLiteral("查询"), m_findPanel);
    auto *leave = new QPushButton(QStringLiteral("退出查询"), m_findPanel);
    // Push buttons in a QDialog are auto-default, so Enter in one of the find boxes could
    // otherwise press a button.
    for (QPushButton *b : {query, leave}) b->setAutoDefault(false);
    row->addWidget(new QLabel(QStringLiteral("录入单号："), m_findPanel));
    row->addWidget(m_findNumber, 1);
    row->addWidget(m_findByDate);
    row->addWidget(m_findFrom);
    row->addWidget(new QLabel(QStringLiteral("到"), m_findPanel));
    row->addWidget(m_findTo);
    row->addWidget(query);
    row->addWidget(leave);
    m_findPanel->hide();
    connect(m_findByDate, &QCheckBox::toggled, this, [this](bool on) {
        m_findFrom->setEnabled(on);
        m_findTo->setEnabled(on);
    });
    connect(query, &QPushButton::clicked, this, [this] { Guarded([this] { runFind(); }); });
    connect(leave, &QPushButton::clicked, this, [this] { Guarded([this] { exitFind(); }); });
}

void StockDocumentWindow::buildTabs()
{
    m_tabs = new QTabWidget(this);
    m_linesPage = new QWidget(m_tabs);
    auto *page = new QVBoxLayout(m_linesPage);
    page->setContentsMargins(2, 2, 2, 2);
    m_lineBar = new QToolBar(m_linesPage);
    m_lineBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The lines toolbar has its own table because "删除" exists in both toolbars; in one shared
    // table the second entry would replace the first, and updateButtons would switch the wrong
    // action.
    const auto lineButton = [this](const QString &text, std::function<void()> action) {
        QAction *a = m_lineBar->addAction(text);
        connect(a, &QAction::triggered, this, [action] { Guarded(action); });
        m_lineButtons.insert(text, a);
    };
    lineButton(QStringLiteral("增加"), [this] { pickLines(); });
    lineButton(QStringLiteral("删除"), [this] { deleteLine(); });
    lineButton(QStringLiteral("修改"), [this] { pickChange(); });
    page->addWidget(m_lineBar);
    m_linesGrid = new ListGrid(m_linesPage);
    m_linesGrid->setModel(m_lines);
    page->addWidget(m_linesGrid, 1);

    auto *historyPage = new QWidget(m_tabs);
    auto *hp = new QVBoxLayout(historyPage);
    hp->setContentsMargins(2, 2, 2, 2);
    m_historyGrid = new ListGrid(historyPage);
    SetupHistory(*m_history, m_kind, m_picks);
    m_historyGrid->setModel(m_history);
    m_historyGrid->setReadOnly(true);
    m_historyGrid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    hp->addWidget(m_historyGrid, 1);

    m_tabs->addTab(historyPage, QStringLiteral("历史单据"));
    m_tabs->addTab(m_linesPage, LinesTab(m_kind));
    m_tabs->setCurrentWidget(m_linesPage);

    // Connected after setModel, because a Qt view gets a new selection model with its model and a
    // connection to an earlier one would be lost.
    connect(m_historyGrid->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { historyRowChanged(current.isValid() ? current.row() : -1); });
}

// ---- state -------------------------------------------------------------------------------------

bool StockDocumentWindow::editing() const
{
    // A new head counts as editing even when untouched, so "保存" and "取消操作" are enabled for it at
    // once and "新建" is not. A line still being edited counts as well as changes already pending.
    return m_hasHead && (m_head.isNew() || m_headDirty || m_lines->hasPendingChanges() || m_lines->editingRow() >= 0);
}

bool StockDocumentWindow::hasTypedWork() const
{
    return m_hasHead && (m_headDirty || m_lines->hasPendingChanges() || m_lines->editingRow() >= 0);
}

void StockDocumentWindow::reject()
{
    // Has to come before the test, so that text in an open cell editor is handed over before
    // hasTypedWork decides whether to ask.
    m_linesGrid->commitEditor();
    if (hasTypedWork() && !AskDiscard(QStringLiteral("单据尚未保存，是否放弃？"))) return;
    QDialog::reject();
}

void StockDocumentWindow::updateButtons()
{
    // A document is in one of three states. A new one can be saved or cancelled but not audited or
    // deleted; a stored, unaudited one can be edited, audited and deleted; an audited one has its
    // head, line buttons and grid locked and can have the audit cancelled. Without a document the
    // head and lines are locked too.
    const bool has = m_hasHead;
    const bool isNew = has && m_head.isNew();
    const bool dirty = editing();
    const bool audited = has && m_head.audited();
    const bool open = has && !audited;
    button(QStringLiteral("新建"))->setEnabled(!dirty);
    button(QStringLiteral("保存"))->setEnabled(dirty);
    button(QStringLiteral("取消操作"))->setEnabled(dirty);
    button(QStringLiteral("审核"))->setEnabled(has && !isNew && !audited);
    button(QStringLiteral("取消审核"))->setEnabled(has && !isNew && audited);
    button(QStringLiteral("删除"))->setEnabled(has && !isNew && !audited);
    // The action exists for a stocktaking alone; for other kinds the lookup gives nullptr. It is
    // enabled once the stocktaking is audited and until Adjusted reports it done.
    if (QAction *adjust = button(QStringLiteral("调帐"))) adjust->setEnabled(has && !isNew && audited && !Adjusted(m_head));
    m_headGroup->setEnabled(open);
    for (QAction *a : std::as_const(m_lineButtons)) a->setEnabled(open);
    m_linesGrid->setReadOnly(!open);
}

void StockDocumentWindow::showHead()
{
    // Without this flag setDate would call headEdited while the other boxes still hold the
    // previous document, and its memo and warehouse would be copied into the new m_head.
    m_filling = true;
    m_number->setText(m_hasHead ? m_head.RU_DNO : QString());
    // Today stands in for a missing or unreadable date. It is display only at first:
    // m_head.RU_DATE takes it with the user's next edit of any head field.
    const QDateTime when = DateUtil::Parse(m_head.RU_DATE);
    m_date->setDate(m_hasHead && when.isValid() ? when.date() : Clock::today());
    m_memo->setText(m_head.RU_MEMO);
    m_auditor->setText(m_head.RU_SH);
    m_operator->setText(m_head.RU_OPT);
    ShowCode(m_warehouse, m_head.RU_CK);
    if (m_type) ShowCode(m_type, m_head.RU_DTYPE);
    if (m_receiver) ShowCode(m_receiver, m_head.RU_MAN);
    m_filling = false;
}

// Copies all the boxes into m_head, whichever one changed, and marks the head dirty. It does not
// compare with the old values, so typing a text back to what it was still leaves the document
// unsaved.
void StockDocumentWindow::headEdited()
{
    if (m_filling || !m_hasHead) return;
    const QDateTime when = DateUtil::Parse(m_head.RU_DATE);
    // The date is rewritten only when the day differs, so a stored value with a time of day, such
    // as 14:20, keeps it while the user edits just the memo.
    if (!when.isValid() || when.date() != m_date->date()) m_head.RU_DATE = DateUtil::ToDb(m_date->date());
    m_head.RU_MEMO = m_memo->text();
    m_head.RU_CK = CodeOf(m_warehouse);
    if (m_type) m_head.RU_DTYPE = CodeOf(m_type);
    if (m_receiver) m_head.RU_MAN = CodeOf(m_receiver);
    m_headDirty = true;
    updateButtons();
}

// Ignores selection changes made by code, a click on the row already shown, which would reload it
// over unsaved typing, and a cleared selection (-1).
void StockDocumentWindow::historyRowChanged(int row)
{
    if (m_filling || row == m_row || row < 0) return;
    moveTo(row);
}

// Clamps the row, then rebuilds everything from it: with 5 rows, 7 becomes 4 and -1 becomes 0;
// with no rows any value becomes -1, which empties the window. Unsaved changes are dropped without
// a question, and cancelEdit and the reload after a write rely on that.
void StockDocumentWindow::moveTo(int row)
{
    const int count = m_history->rowCount();
    if (row >= count) row = count - 1;
    if (row < 0) row = count > 0 ? 0 : -1;
    m_row = row;
    m_hasHead = row >= 0;
    m_head = m_hasHead ? HeadOf(m_history->row(row)) : Head{};
    m_headDirty = false;
    // Guarded separately, so that after a failed read of the lines showHead and updateButtons
    // still run and the boxes and buttons match m_head.
    Guarded([this] { m_lines->load(m_hasHead ? m_head.RU_DNO : QString()); });
    showHead();
    if (row >= 0) {
        m_filling = true;
        m_historyGrid->setCurrentRow(row);
        m_filling = false;
    }
    updateButtons();
}

// From a new document or an empty window (m_row is -1) either direction goes to the last row. At
// the ends it does nothing, unlike moveTo: from row 0 a step of -1 leaves the document, with its
// unsaved changes, as it is.
void StockDocumentWindow::moveBy(int step)
{
    if (m_row < 0) {
        moveTo(m_history->rowCount() - 1);
        return;
    }
    const int row = m_row + step;
    if (row < 0 || row >= m_history->rowCount()) return;
    moveTo(row);
}

// Finds the document again by ID, because its row number may differ after the reload. With a null
// id, or one no longer in the list, the last row is shown.
void StockDocumentWindow::reloadHistory(const QVariant &keepId)
{
    LoadHistory(*m_history, m_kind);
    int row = m_history->rowCount() - 1;
    for (int r = 0; r < m_history->rowCount(); ++r) {
        if (!keepId.isNull() && m_history->value(r, QStringLiteral("ID")) == keepId) {
            row = r;
            break;
        }
    }
    moveTo(row);
}

// There are three outcomes. When Guarded returns false the stored state is reloaded; when the work
// returns false without the document being gone, it was refused and the typed boxes and lines stay
// for the user to correct; when it returns true the history is reloaded around m_head.id. The id
// is read after the work, so one filled in by the work is the one looked for.
bool StockDocumentWindow::runWrite(const std::function<bool()> &work)
{
    bool done = false;
    if (!Guarded([&] { done = work(); })) {
        // The database refused part of the work, which was rolled back: show
        // the document as it is stored.
        reloadHistory(m_head.id);
        return false;
    }
    // Written, or found deleted at another machine: the list as stored.
    if (done || m_head.gone) reloadHistory(m_head.id);
    else updateButtons();
    return done;
}

// ---- toolbar -----------------------------------------------------------------------------------

void StockDocumentWindow::newDocument()
{
    startNew(false);
}

void StockDocumentWindow::startNew(bool returnMode)
{
    if (editing()) return;
    // Kept in a local until the number is known: when NewHead gives no number, the document on
    // screen stays untouched.
    Head h = NewHead(m_kind, returnMode);
    if (h.RU_DNO.isEmpty()) return;
    m_head = h;
    m_hasHead = true;
    m_headDirty = false;
    // No history row belongs to the new document yet; -1 also makes moveBy and cancelEdit lead to
    // the last stored one.
    m_row = -1;
    m_lines->load(m_head.RU_DNO);
    showHead();
    m_filling = true;
    m_historyGrid->view()->clearSelection();
    m_filling = false;
    m_tabs->setCurrentWidget(m_linesPage);
    m_linesGrid->view()->setFocus();
    updateButtons();
}

// Works because typing changes m_head and m_lines but not the history row, from which moveTo
// builds the head again.
void StockDocumentWindow::cancelEdit()
{
    // Back to the document as stored (a new one is dropped).
    if (m_head.isNew()) moveTo(m_history->rowCount() - 1);
    else moveTo(m_row);
}

void StockDocumentWindow::saveDocument()
{
    if (!m_hasHead) return;
    runWrite([this] { return Save(m_head, *m_lines); });
}

// The lock on an audited document is not set here: it follows from the head that runWrite reloads
// and updateButtons then reads.
void StockDocumentWindow::auditDocument()
{
    if (!m_hasHead) return;
    runWrite([this] { return Audit(m_head, *m_lines); });
}

void StockDocumentWindow::cancelAudit()
{
    if (!m_hasHead) return;
    runWrite([this] { return CancelAudit(m_head, *m_lines); });
}

void StockDocumentWindow::adjustDocument()
{
    if (!m_hasHead) return;
    runWrite([this] { return Adjust(m_head, *m_lines); });
}

// Does not use runWrite, since there is no document left to find again. The old row number then
// points at the following document: deleting row 1 of 5 shows the new row 1, deleting row 4 gives
// min(4, 3) = 3, and deleting the last one left gives -1, an empty window. A new document is given
// up with cancelEdit instead.
void StockDocumentWindow::deleteDocument()
{
    if (!m_hasHead || m_head.isNew()) return;
    const int row = m_row;
    if (!Delete(m_head)) return;
    LoadHistory(*m_history, m_kind);
    moveTo(qMin(row, m_history->rowCount() - 1));
}

// Shows or hides the panel and nothing more: hiding it this way keeps the found documents in the
// history, while exitFind loads the list again.
void StockDocumentWindow::toggleFind()
{
    m_findPanel->setVisible(!m_findPanel->isVisible());
    if (m_findPanel->isVisible()) m_findNumber->setFocus();
}

// The period stays empty unless the date box is ticked, so the search then goes by number alone.
// When nothing is found, moveTo(0) empties the window.
void StockDocumentWindow::runFind()
{
    std::optional<std::pair<QDate, QDate>> period;
    if (m_findByDate->isChecked()) period = std::make_pair(m_findFrom->date(), m_findTo->date());
    FindHistory(*m_history, m_kind, m_findNumber->text(), period);
    moveTo(0);
}

void StockDocumentWindow::exitFind()
{
    m_findPanel->hide();
    LoadHistory(*m_history, m_kind);
    moveTo(m_history->rowCount() - 1);
}

// Takes the head texts from m_head and the lines from the grid on screen, so changes not yet saved
// are part of the preview.
void StockDocumentWindow::printDocument()
{
    if (!m_hasHead) return;
    const GridTexts texts = PrintTexts(m_kind, m_head, m_picks, Clock::today());
    TForm_PrintPreview preview(this);
    preview.ReportTitle = texts.title;
    preview.HeadText1 = texts.head1;
    preview.HeadText2 = texts.head2;
    preview.FootText1 = texts.foot1;
    preview.setPrintGrid(m_linesGrid);
    preview.exec();
}

// ---- lines -------------------------------------------------------------------------------------

void StockDocumentWindow::pickLines()
{
    if (!m_hasHead || m_head.audited()) return;
    TForm_SELCP picker(this);
    // The mode follows the warehouse now in the head, so the warehouse has to be chosen before the
    // products.
    picker.PickMode = m_head.RU_CK == ConsumablesStore ? 900 : 0;
    if (picker.exec() != QDialog::Accepted) return;
    addLines(picker.SelectedCodes);
}

// Tests the state again because it can be called without the picker. The cursor goes to the row
// addProducts returns; when that is negative, it goes to the row the model names as refusing, if
// there is one, so the user sees what to correct.
void StockDocumentWindow::addLines(const QStringList &codes)
{
    if (!m_hasHead || m_head.audited()) return;
    const int r = m_lines->addProducts(codes, m_head.RU_DNO);
    if (r >= 0) m_linesGrid->setCurrentRow(r, 0);
    else if (m_lines->refusedRow() >= 0) m_linesGrid->setCurrentRow(m_lines->refusedRow());
    updateButtons();
}

void StockDocumentWindow::pickChange()
{
    if (!m_hasHead || m_head.audited()) return;
    const int r = m_linesGrid->currentRow();
    if (r < 0 || r >= m_lines->rowCount()) return;
    TForm_SELCP picker(this);
    if (picker.exec() != QDialog::Accepted || picker.SelectedCodes.isEmpty()) return;
    // One line takes one product, so further codes chosen in the picker are ignored.
    changeLine(picker.SelectedCodes.first());
}

// Reads the current row itself rather than taking it from pickChange, so a direct call has the
// same checks; an empty grid or no current row changes nothing.
void StockDocumentWindow::changeLine(const QString &code)
{
    if (!m_hasHead || m_head.audited()) return;
    const int r = m_linesGrid->currentRow();
    if (r < 0 || r >= m_lines->rowCount()) return;
    m_lines->replaceProduct(r, code, m_head.RU_DNO);
    updateButtons();
}

void StockDocumentWindow::deleteLine()
{
    if (!m_hasHead || m_head.audited()) return;
    const int r = m_linesGrid->currentRow();
    if (r < 0 || r >= m_lines->rowCount()) return;
    m_linesGrid->view()->setFocus(); // closes an open cell editor first
    m_lines->remove(r);
    updateButtons();
}

void StockDocumentWindow::pickReceiver()
{
    if (!m_receiver || !m_hasHead || m_head.audited()) return;
    TForm_SYG picker(this);
    picker.ShowPositionFilter = 1;
    if (picker.exec() != QDialog::Accepted || picker.SelectedCodes.isEmpty()) return;
    setReceiver(picker.SelectedCodes.first());
}

// headEdited is called directly as well, because currentIndexChanged does not fire when the code
// is already the selected one. Choosing the same receiver again therefore also marks the head as
// changed.
void StockDocumentWindow::setReceiver(const QString &code)
{
    if (!m_receiver) return;
    ShowCode(m_receiver, code);
    headEdited();
}
