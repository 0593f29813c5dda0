/*
 * Runs one report, chosen by ReportNo, in a dialog shared by the whole set of reports. The
 * report's definition decides which condition panel, lists and buttons appear. On the first show,
 * formShow() looks up the definition, sets the starting dates and fills the lists; a query then
 * goes from conditions() through Reports::Prepare to showRows(), which loads the model behind the
 * grid. Printing, exporting, searching and the card ticket work on the rows in that grid. ReportNo
 * and ReportTitle have to be set before the first show, because formShow() runs once.
 */
#include "reports/forms/Unit_PrintReport.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/Errors.h"
#include "core/Msg.h"
#include "core/Pickers.h"
#include "core/TextWidths.h"
#include "core/Unit_DM.h"
#include "core/forms/Entries.h"
#include "core/forms/Inputs.h"
#include "core/forms/ListGrid.h"
#include "core/forms/TicketOutput.h"
#include "core/forms/Unit_DBGridEhToExcel.h"
#include "core/forms/Unit_PrintPreview.h"
#include "core/forms/Unit_Wait.h"
#include "members/CardPassword.h"
#include "staff/Commissions.h"
#include "reports/ReportModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <optional>

using Reports::Panel;

namespace {
QLabel *Caption(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

// Refills a drop-down and keeps the choice by its code, not its position: with code "03" chosen,
// it is chosen again wherever the new list has it. If the code is gone, the first entry stands,
// which is the blank one when blankFirst is set.
void Fill(QComboBox *box, const QList<PickList::Item> &items, bool blankFirst)
{
    const QVariant current = box->currentData();
    box->clear();
    if (blankFirst) box->addItem(QString(), QString());
    for (const PickList::Item &item : items) box->addItem(item.name, item.code);
    const int index = box->findData(current);
    if (index >= 0) box->setCurrentIndex(index);
}

// The code of a drop-down's choice; in an editable box, the item whose text
// or code was typed.
QString ChosenCode(const QComboBox *box)
{
    if (!box->isEditable()) return box->currentData().toString();
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) return {};
    int index = box->findText(text);
    // The text is tried before the code, so an item whose name equals what was typed wins over
    // another with that code. Text that matches neither gives an empty code, the same as a blank
    // box.
    if (index < 0) index = box->findData(text);
    return index < 0 ? QString() : box->itemData(index).toString();
}
} // namespace

TForm_Report::TForm_Report(QWidget *parent)
    : QDialog(parent), m_heading(new QLabel(this)), m_grid(new ListGrid(this)),
      m_model(new ReportModel(DM->db(), this)), m_find(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("报表"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // 1069 x 583 in the original; narrowed to fit a 1024 x 768 screen.
    resize(1010, 583);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    QFont headingFont = m_heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.5);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_heading);

    auto *toolBar = new QToolBar(this);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolBar->addAction(QStringLiteral("打印报表"), this, [this] { Guarded([this] { print(); }); });
    m_ticket = toolBar->addAction(QStringLiteral("打印小票"), this, [this] { Guarded([this] { printCardTicket(); }); });
    // Hidden until formShow() knows whether the report has a card ticket.
    m_ticket->setVisible(false);
    toolBar->addAction(QStringLiteral("导出"), this, [this] { Guarded([this] { exportGrid(); }); });
    toolBar->addAction(QStringLiteral("退出"), this, &QDialog::reject);
    outer->addWidget(toolBar);

    // The panels are built up front, whichever one the report uses: formShow() sets the dates in
    // them and conditions() reads their widgets without testing for null. Creating a panel on
    // demand would break both.
    for (Panel p : {Panel::G1, Panel::G2, Panel::G3, Panel::G4, Panel::G5, Panel::G6, Panel::G7, Panel::G10}) {
        QGroupBox *box = makePanel(p);
        box->hide();
        m_panels.insert(p, box);
        outer->addWidget(box);
    }

    m_grid->setModel(m_model);
    m_grid->setReadOnly(true);
    m_grid->view()->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->view()->verticalHeader()->hide();
    // The titles sort the rows; a title dragged aside moves its column.
    m_grid->view()->horizontalHeader()->setSectionsMovable(true);
    outer->addWidget(m_grid, 1);

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(Caption(QStringLiteral("查找："), this));
    m_find->setMaximumWidth(220);
    findRow->addWidget(m_find);
    QPushButton *findButton = Inputs::Button(QStringLiteral("查找下一个"), this);
    findRow->addWidget(findButton);
    findRow->addStretch();
    outer->addLayout(findRow);
    connect(findButton, &QPushButton::clicked, this, [this] { Guarded([this] { findNext(); }); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { Guarded([this] { findNext(); }); });
}

TForm_Report::~TForm_Report() = default;

QPushButton *TForm_Report::queryButton(QWidget *parent)
{
    QPushButton *button = Inputs::Button(QStringLiteral("查询"), parent);
    connect(button, &QPushButton::clicked, this, [this] { Guarded([this] { runQuery(); }); });
    return button;
}

// Builds a card number box that cleans its text while typing and starts the query on Enter. The
// panel is passed in so that Enter counts just when that panel is the one in use.
QLineEdit *TForm_Report::makeCardBox(QWidget *parent, Panel panel)
{
    auto *box = new QLineEdit(parent);
    box->setMinimumWidth(140);
    // Blanks and single quotes are dropped as they are typed.
    connect(box, &QLineEdit::textEdited, box, [box](const QString &text) {
        const QString clean = CardPassword::CleanCardText(text);
        if (clean == text) return;
        // The cursor moves back by the number of characters dropped to its left. With "12 3" and
        // the cursor after the blank, the left part shrinks from 3 to 2 characters, so the cursor
        // goes to 2.
        const int cursor = box->cursorPosition() - int(text.left(box->cursorPosition()).size() -
                                                          CardPassword::CleanCardText(text.left(box->cursorPosition())).size());
        // setText does not emit textEdited, so this handler isn't entered again; it would put the
        // cursor at the end, hence the next line.
        box->setText(clean);
        box->setCursorPosition(std::max(0, cursor));
    });
    connect(box, &QLineEdit::returnPressed, this, [this, panel] {
        if (m_panel == panel) Guarded([this] { runQuery(); });
    });
    return box;
}

// Makes the box for one panel and stores its widgets in the members for that panel. The caller
// hides it and keeps it in m_panels.
QGroupBox *TForm_Report::makePanel(Panel panel)
{
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 2);
    // Takes the addresses of the member pointers, so one helper can create the date pair for
    // panels that keep theirs in different members.
    auto addDates = [&](QDateEdit **from, QDateEdit **to, const QString &format, const QString &first,
                        const QString &last) {
        *from = Inputs::DateBox(box, format);
        *to = Inputs::DateBox(box, format);
        row->addWidget(Caption(first, box));
        row->addWidget(*from);
        row->addSpacing(6);
        row->addWidget(Caption(last, box));
        row->addWidget(*to);
        row->addSpacing(6);
    };
    switch (panel) {
    case Panel::G1: {
        addDates(&m_from1, &m_to1, QStringLiteral("yyyy-MM-dd"), QStringLiteral("起始日期："),
                 QStringLiteral("结束日期："));
        m_warehouseLabel = Caption(QStringLiteral("选择仓库："), box);
        m_warehouse = new QComboBox(box);
        m_warehouse->setMinimumWidth(120);
        row->addWidget(m_warehouseLabel);
        row->addWidget(m_warehouse);
        m_cashierLabel = Caption(QStringLiteral("选择收银："), box);
        m_cashier = new QComboBox(box);
        m_cashier->setMinimumWidth(120);
        m_allCashiers = new QCheckBox(QStringLiteral("全部"), box);
        row->addWidget(m_cashierLabel);
        row->addWidget(m_cashier);
        row->addWidget(m_allCashiers);
        connect(m_allCashiers, &QCheckBox::toggled, m_cashier, &QWidget::setDisabled);
        // Warehouse and cashier depend on the report, and the cashier also on the user, so they
        // start hidden and formShow() brings back what applies.
        for (QWidget *w : std::initializer_list<QWidget *>{m_warehouseLabel, m_warehouse, m_cashierLabel, m_cashier,
                                                           m_allCashiers})
            w->hide();
        break;
    }
    case Panel::G2:
        addDates(&m_fromMonth, &m_toMonth, QStringLiteral("yyyy-MM"), QStringLiteral("起始月份："),
                 QStringLiteral("结束月份："));
        break;
    case Panel::G3:
        m_idleDays = new QSpinBox(box);
        m_idleDays->setRange(0, 36500);
        m_idleDays->setValue(5);
        row->addWidget(Caption(QStringLiteral("滞销天数："), box));
        row->addWidget(m_idleDays);
        break;
    case Panel::G4:
        m_month4 = Inputs::DateBox(box, QStringLiteral("yyyy-MM"));
        row->addWidget(Caption(QStringLiteral("查询月份："), box));
        row->addWidget(m_month4);
        row->addSpacing(10);
        row->addWidget(Caption(QStringLiteral("员工业绩统计依赖于工资核算，请确认已经工资核算 。"), box));
        break;
    case Panel::G5: {
        addDates(&m_from5, &m_to5, QStringLiteral("yyyy-MM-dd"), QStringLiteral("起始日期："),
                 QStringLiteral("结束日期："));
        m_employeePane = new QWidget(box);
        auto *e = new QHBoxLayout(m_employeePane);
        e->setContentsMargins(0, 0, 0, 0);
        m_employee = new QComboBox(m_employeePane);
        m_employee->setMinimumWidth(140);
        m_allEmployees = new QCheckBox(QStringLiteral("全部"), m_employeePane);
        e->addWidget(Caption(QStringLiteral("选择员工："), m_employeePane));
        e->addWidget(m_employee);
        // With "0" the user types a name or code, which ChosenCode() resolves. Otherwise the list
        // is fixed and a button opens the staff picker.
        if (DM->PickStaffByPosition == QLatin1String("0")) {
            // A plain drop-down of the employees in service.
            m_employee->setEditable(true);
        } else {
            m_employeePick = Inputs::Button(QStringLiteral("..."), m_employeePane);
            m_employeePick->setMaximumWidth(32);
            e->addWidget(m_employeePick);
            connect(m_employeePick, &QPushButton::clicked, this, [this] { Guarded([this] { pickEmployee(); }); });
        }
        e->addWidget(m_allEmployees);
        connect(m_allEmployees, &QCheckBox::toggled, this, [this](bool on) {
            m_employee->setDisabled(on);
            // The button exists just in the variant without typing, hence the test.
            if (m_employeePick) m_employeePick->setDisabled(on);
        });
        row->addWidget(m_employeePane);

        m_kindPane = new QWidget(box);
        auto *k = new QHBoxLayout(m_kindPane);
        k->setContentsMargins(0, 0, 0, 0);
        m_byCategory = new QRadioButton(QStringLiteral("类别"), m_kindPane);
        m_byItem = new QRadioButton(QStringLiteral("项目"), m_kindPane);
        m_byItem->setChecked(true);
        k->addWidget(m_byCategory);
        k->addWidget(m_byItem);
        row->addWidget(m_kindPane);
        // One connection is enough: the two radio buttons exclude each other, so m_byCategory
        // toggles on a switch in either direction. Connecting both would load the list twice.
        connect(m_byCategory, &QRadioButton::toggled, this, [this] { Guarded([this] { fillItems(); }); });

        m_itemPane = new QWidget(box);
        auto *i = new QHBoxLayout(m_itemPane);
        i->setContentsMargins(0, 0, 0, 0);
        m_item = new QComboBox(m_itemPane);
        m_item->setMinimumWidth(140);
        i->addWidget(Caption(QStringLiteral("选择："), m_itemPane));
        i->addWidget(m_item);
        row->addWidget(m_itemPane);

        m_cardPane5 = new QWidget(box);
        auto *c = new QHBoxLayout(m_cardPane5);
        c->setContentsMargins(0, 0, 0, 0);
        m_card5 = makeCardBox(m_cardPane5, Panel::G5);
        c->addWidget(Caption(QStringLiteral("会员卡号："), m_cardPane5));
        c->addWidget(m_card5);
        row->addWidget(m_cardPane5);
        break;
    }
    case Panel::G6:
        addDates(&m_from6, &m_to6, QStringLiteral("yyyy-MM-dd"), QStringLiteral("起始日期："),
                 QStringLiteral("结束日期："));
        m_card6 = makeCardBox(box, Panel::G6);
        row->addWidget(Caption(QStringLiteral("会员卡号："), box));
        row->addWidget(m_card6);
        break;
    case Panel::G7:
        addDates(&m_from7, &m_to7, QStringLiteral("yyyy-MM-dd"), QStringLiteral("起始日期："),
                 QStringLiteral("结束日期："));
        m_position = new QComboBox(box);
        m_position->setMinimumWidth(120);
        m_allPositions = new QCheckBox(QStringLiteral("全部"), box);
        row->addWidget(Caption(QStringLiteral("选择员工职务："), box));
        row->addWidget(m_position);
        row->addWidget(m_allPositions);
        connect(m_allPositions, &QCheckBox::toggled, m_position, &QWidget::setDisabled);
        break;
    case Panel::G10:
        m_month10 = Inputs::DateBox(box, QStringLiteral("yyyy-MM"));
        row->addWidget(Caption(QStringLiteral("查询月份："), box));
        row->addWidget(m_month10);
        break;
    case Panel::None:
        break;
    }
    row->addSpacing(10);
    row->addWidget(queryButton(box));
    row->addStretch();
    return box;
}

void TForm_Report::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event again when it is hidden and reopened. The flag keeps the
    // conditions the user has entered from being reset.
    if (m_shown) return;
    m_shown = true;
    Guarded([this] { formShow(); });
}

void TForm_Report::closeEvent(QCloseEvent *event)
{
    if (Form_Wait) Form_Wait->hide();
    QDialog::closeEvent(event);
}

// Sets the form up for its report. The order matters: the definition comes first because the later
// steps read it, and the lists must be loaded before the starting warehouse can be chosen in its
// box.
void TForm_Report::formShow()
{
    m_def = &Reports::Find(ReportNo);
    m_panel = m_def->panel;
    // The opener's title wins; left empty, the definition's own title is used.
    const QString title = ReportTitle.isEmpty() ? m_def->title : ReportTitle;
    setWindowTitle(title);
    m_heading->setText(QStringLiteral("\n") + title);

    const Reports::Conditions start = Reports::InitialConditions(*m_def);
    for (QDateEdit *d : {m_from1, m_from5, m_from6, m_from7}) d->setDate(start.from);
    // The month boxes take the end date, m_fromMonth included, so a range of months starts out as
    // a single month.
    for (QDateEdit *d : {m_to1, m_to5, m_to6, m_to7, m_fromMonth, m_toMonth, m_month4, m_month10})
        d->setDate(start.to);

    for (QGroupBox *box : std::as_const(m_panels)) box->hide();
    // A report without conditions runs at once. The lists are still empty here, so conditions()
    // passes blank codes for warehouse, employee, item, position and cashier.
    if (m_panel == Panel::None) {
        runQuery();
    } else {
        m_panels.value(m_panel)->show();
    }
    if (m_panel == Panel::G5) {
        const bool employee = Reports::ShowsEmployeeBox(*m_def);
        m_employeePane->setVisible(employee);
        m_kindPane->setVisible(m_def->g5 == Reports::G5Mode::CategoryOrItem);
        m_itemPane->setVisible(Reports::ShowsItemBox(*m_def));
        m_cardPane5->setVisible(m_def->g5 == Reports::G5Mode::CardAndItem);
    }

    loadLists();

    if (m_def->warehouse) {
        m_warehouseLabel->show();
        m_warehouse->show();
        // A code that isn't in the list leaves the first warehouse chosen.
        const int index = m_warehouse->findData(start.warehouse);
        if (index >= 0) m_warehouse->setCurrentIndex(index);
    }
    m_ticket->setVisible(m_def->cardTicket);
    if (Reports::ShowsCashierList(*m_def, DM->CurUserID)) {
        m_cashierLabel->show();
        m_cashier->show();
        m_allCashiers->show();
    }
}

// Fills the drop-downs from the database, with a blank first entry except for the warehouse. The
// lists are loaded even for panels the report doesn't show; just the cashiers are skipped when
// their list stays hidden, which leaves their code empty.
void TForm_Report::loadLists()
{
    const QSqlDatabase db = DM->db();
    Fill(m_warehouse, Pickers::DictItems(db, 7), false);
    Fill(m_position, Commissions::PositionItems(db, false), true);
    fillItems();
    Fill(m_employee, Pickers::EmployeeItems(db, true, QStringLiteral(":")), true);
    if (Reports::ShowsCashierList(*m_def, DM->CurUserID)) Fill(m_cashier, Reports::CashierChoices(DM->db()), true);
}

// Loads either categories or items, as the radio buttons say. Fill() keeps the chosen code if the
// new list has it too; otherwise the choice returns to blank.
void TForm_Report::fillItems()
{
    Fill(m_item, Reports::ItemChoices(DM->db(), m_byCategory->isChecked()), true);
}

void TForm_Report::pickEmployee()
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"), {{QStringLiteral("ShowPositionFilter"), 1}},
                                      {QStringLiteral("SelectedCodes")}, this);
    if (!result) return;
    const QStringList codes = result->value(QStringLiteral("SelectedCodes")).toStringList();
    if (codes.isEmpty()) return;
    // The picker can return several codes, but the report takes one employee, so the first is
    // used. A code the drop-down lacks leaves the choice as it was.
    const int index = m_employee->findData(codes.first());
    if (index >= 0) m_employee->setCurrentIndex(index);
}

// Gives the box that holds the start of the period in the current panel. The single-month panels
// G4 and G10 give their month box; G3 and None fall back to the box of G1, so the result is a real
// widget there too.
QDateEdit *TForm_Report::fromBox() const
{
    switch (m_panel) {
    case Panel::G2: return m_fromMonth;
    case Panel::G4: return m_month4;
    case Panel::G5: return m_from5;
    case Panel::G6: return m_from6;
    case Panel::G7: return m_from7;
    case Panel::G10: return m_month10;
    default: return m_from1;
    }
}

// The single-month panels have no end box, so they fall back to the one of G1, which still holds
// the end date formShow() gave it.
QDateEdit *TForm_Report::toBox() const
{
    switch (m_panel) {
    case Panel::G2: return m_toMonth;
    case Panel::G5: return m_to5;
    case Panel::G6: return m_to6;
    case Panel::G7: return m_to7;
    default: return m_to1;
    }
}

QLineEdit *TForm_Report::cardBox() const
{
    return m_panel == Panel::G5 ? m_card5 : m_card6;
}

// Collects the fields for whatever report is running, hidden widgets included. A value being
// filled in here therefore doesn't mean the user saw or chose it.
Reports::Conditions TForm_Report::conditions() const
{
    Reports::Conditions c;
    c.from = fromBox()->date();
    c.to = toBox()->date();
    c.fromMonth = m_fromMonth->date();
    c.toMonth = m_toMonth->date();
    // G4 and G10 have separate month boxes but share this one field.
    c.month = m_panel == Panel::G10 ? m_month10->date() : m_month4->date();
    c.idleDays = m_idleDays->value();
    c.warehouse = m_warehouse->currentData().toString();
    c.employee = ChosenCode(m_employee);
    c.allEmployees = m_allEmployees->isChecked();
    c.byCategory = m_byCategory->isChecked();
    c.item = m_item->currentData().toString();
    // Cleaned once more, because text set by code does not pass through the handler for typed
    // text.
    c.cardNo = CardPassword::CleanCardText(cardBox()->text());
    c.position = m_position->currentData().toString();
    c.allPositions = m_allPositions->isChecked();
    c.cashier = m_cashier->currentData().toString();
    c.allCashiers = m_allCashiers->isChecked();
    return c;
}

void TForm_Report::focusOn(Reports::Focus focus)
{
    switch (focus) {
    case Reports::Focus::Cashier: m_cashier->setFocus(); break;
    case Reports::Focus::Employee: m_employee->setFocus(); break;
    case Reports::Focus::Card: cardBox()->setFocus(); break;
    case Reports::Focus::Item: m_item->setFocus(); break;
    case Reports::Focus::Position: m_position->setFocus(); break;
    case Reports::Focus::None: break;
    }
}

// Checks the conditions, builds the statement and shows its rows. A database error during
// preparation is logged and shown here; other exceptions pass on to the Guarded call around the
// query.
void TForm_Report::runQuery()
{
    // Covers a query started before the first show, when formShow() has not looked up the
    // definition yet.
    if (!m_def) m_def = &Reports::Find(ReportNo);
    // Every run ends with the busy window closed, also the one the opener of
    // a report without conditions showed.
    const auto closeBusy = qScopeGuard([] {
        if (Form_Wait) Form_Wait->hide();
    });
    Reports::Prepared p;
    try {
        p = Reports::Prepare(*DM, ReportNo, conditions());
    } catch (const DbError &e) {
        ErrorLog::write(Reports::QueryFailedText + e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(Reports::QueryFailedText + e.message());
        return;
    }
    ReportSubTitle = p.subTitle;
    // A refused condition is no error: the user gets the message and the focus moves to the field
    // concerned. The old rows stay in view unless the result asks for the grid to be hidden; the
    // next successful load shows it again.
    if (!p.ok) {
        if (p.hideGrid) m_grid->hide();
        ShowInfo(p.message);
        focusOn(p.focus);
        return;
    }
    showRows(p.statement);
}

// Loads the statement into the model, then adapts widths, row numbers and sorting to the new rows.
// These steps follow the load because they depend on the columns and values it brought.
void TForm_Report::showRows(const Reports::Statement &statement)
{
    if (!m_def) m_def = &Reports::Find(ReportNo);
    // Optional, so that a report which needs no busy window gets none, and so that it can be
    // closed early.
    std::optional<Busy> busy;
    if (Reports::ShowsBusy(*m_def)) busy.emplace();
    try {
        m_model->load(statement, 50, m_def->footerSums);
    } catch (const DbError &e) {
        // Closed before the warning, which would otherwise appear while the busy window is still
        // up.
        busy.reset();
        // The grid keeps what it showed: a refused statement is no empty report.
        ErrorLog::write(Reports::QueryFailedText + e.message() + QStringLiteral(" [") + e.statement() + QLatin1Char(']'));
        ShowWarning(Reports::QueryFailedText + e.message());
        return;
    }
    autoSizeGridColumns();
    m_model->setRecordNumbers(m_def->ranking);
    m_grid->view()->verticalHeader()->setVisible(m_def->ranking);
    QList<int> sortable;
    // A ranking gets an empty list, so its titles don't sort and the numbered rows keep the order
    // they were loaded in. With other reports, columns 0 to columnCount() - 1 can be sorted.
    if (!m_def->ranking)
        for (int c = 0; c < m_model->columnCount(); ++c) sortable << c;
    m_grid->setSortableColumns(sortable);
    // New rows come in the statement's order, so an arrow left from an earlier sort would be
    // wrong.
    m_grid->view()->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->show();
}

void TForm_Report::autoSizeGridColumns()
{
    // The title rule of the run is the least width; every column widens to
    // the widest value it shows.
    TextWidths widths(m_grid->view()->font());
    const int hMargin = m_grid->view()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_grid->view());
    // A style margin of 2 gives 2 * (2 + 1) + 4 = 10 pixels on top of the text width.
    const int margins = 2 * (hMargin + 1) + 4; // the cell's text margins, its line and a little room
    m_model->widenToContents(widths, margins, m_def->columnWidths);
}

void TForm_Report::findNext()
{
    const QString text = m_find->text().trimmed();
    if (text.isEmpty()) return;
    // The search is given the current row, and a hit becomes the current row below, so pressing
    // the button again moves on from the last hit.
    const int row = Reports::FindRow(*m_model, text, m_grid->currentRow());
    if (row < 0) {
        ShowInfo(QStringLiteral("没有找到“") + text + QStringLiteral("”。"));
        return;
    }
    m_grid->setCurrentRow(row, 0);
}

GridTexts TForm_Report::printTexts() const
{
    // m_panel is tested first, and m_def for null, since the definition is unknown until the form
    // is shown or a query runs. The flag tells PrintTexts whether the employee name passed with it
    // belongs to a visible box.
    const bool employeeShown = m_panel == Panel::G5 && m_def && Reports::ShowsEmployeeBox(*m_def);
    return Reports::PrintTexts(windowTitle(), ReportSubTitle, DM->CurUser, m_employee->currentText(), employeeShown);
}

GridTexts TForm_Report::exportTexts() const
{
    // Unlike the printed texts, these carry the shop's name and no employee.
    return Reports::ExportTexts(windowTitle(), ReportSubTitle, DM->CurUser, DM->ShopName);
}

void TForm_Report::print()
{
    // The texts are built at this moment, so they take the subtitle of the latest prepared query
    // and the current window title.
    PrintListGrid(m_grid, printTexts(), this);
}

void TForm_Report::exportGrid()
{
    ExportListGrid(m_grid, exportTexts(), this);
}

void TForm_Report::printCardTicket()
{
    const int row = m_grid->currentRow();
    // Without a current row there is no card to print, and the action ends silently.
    if (row < 0) return;
    const auto job = Reports::CardTicket(*DM, ReportNo, m_model->rowValues(row));
    // CardTicket may return no job for the row; nothing is printed then.
    if (job) TicketOutput::Print(*job, this);
}
