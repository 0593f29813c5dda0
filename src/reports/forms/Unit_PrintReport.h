#pragma once
#include "reports/ReportService.h"

#include <QDialog>
#include <QMap>

class ListGrid;
class ReportModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "报表": the one window of every numbered report. The caller sets
// ReportNo and ReportTitle; showing the window picks the condition panel of
// the number (or runs a report without conditions at once); "查询" runs the
// report's statement into a read-only grid that sorts locally and can be
// printed and exported.
class TForm_Report : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ReportTitle MEMBER ReportTitle)
    Q_PROPERTY(int ReportNo MEMBER ReportNo)
    Q_PROPERTY(QString ReportSubTitle MEMBER ReportSubTitle)
public:
    explicit TForm_Report(QWidget *parent = nullptr);
    ~TForm_Report() override;

    QString ReportTitle;
    int ReportNo = 0;
    QString ReportSubTitle;

    // ---- for tests ---------------------------------------------------------------------
    // The query of the shown panel ("查询").
    void runQuery();
    // What a run does once its statement is made: the rows read into the
    // grid, the columns sized, the report's own grid settings applied. (The
    // benchmark times this path.)
    void showRows(const Reports::Statement &statement);
    Reports::Panel shownPanel() const { return m_panel; }
    QGroupBox *panelBox(Reports::Panel panel) const { return m_panels.value(panel); }
    ReportModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    QDateEdit *fromBox() const;
    QDateEdit *toBox() const;
    QComboBox *employeeBox() const { return m_employee; }
    QPushButton *employeePickButton() const { return m_employeePick; }
    QCheckBox *allEmployeesBox() const { return m_allEmployees; }
    QComboBox *cashierBox() const { return m_cashier; }
    QCheckBox *allCashiersBox() const { return m_allCashiers; }
    QComboBox *warehouseBox() const { return m_warehouse; }
    QComboBox *itemBox() const { return m_item; }
    QLineEdit *cardBox() const;
    QAction *cardTicketButton() const { return m_ticket; }
    QLineEdit *findBox() const { return m_find; }
    void findNext();
    // The texts the print and the export take.
    GridTexts printTexts() const;
    GridTexts exportTexts() const;
    // The conditions the panel holds.
    Reports::Conditions conditions() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QGroupBox *makePanel(Reports::Panel panel);
    QPushButton *queryButton(QWidget *parent);
    QLineEdit *makeCardBox(QWidget *parent, Reports::Panel panel);
    void formShow();
    void loadLists();
    void pickEmployee();
    void fillItems();
    void print();
    void exportGrid();
    void printCardTicket();
    void focusOn(Reports::Focus focus);
    // Sizes the columns after a run: at least by their titles, as wide as
    // their widest value.
    void autoSizeGridColumns();

    const Reports::ReportDef *m_def = nullptr;
    Reports::Panel m_panel = Reports::Panel::G1;
    bool m_shown = false;
    QLabel *m_heading;
    QAction *m_ticket = nullptr;
    QMap<Reports::Panel, QGroupBox *> m_panels;
    // G1
    QDateEdit *m_from1, *m_to1;
    QLabel *m_warehouseLabel;
    QComboBox *m_warehouse;
    QLabel *m_cashierLabel;
    QComboBox *m_cashier;
    QCheckBox *m_allCashiers;
    // G2, G3, G4, G10
    QDateEdit *m_fromMonth, *m_toMonth, *m_month4, *m_month10;
    QSpinBox *m_idleDays;
    // G5
    QDateEdit *m_from5, *m_to5;
    QWidget *m_employeePane, *m_kindPane, *m_itemPane, *m_cardPane5;
    QComboBox *m_employee;
    QPushButton *m_employeePick = nullptr;
    QCheckBox *m_allEmployees;
    QRadioButton *m_byCategory, *m_byItem;
    QComboBox *m_item;
    QLineEdit *m_card5;
    // G6
    QDateEdit *m_from6, *m_to6;
    QLineEdit *m_card6;
    // G7
    QDateEdit *m_from7, *m_to7;
    QComboBox *m_position;
    QCheckBox *m_allPositions;

    ListGrid *m_grid;
    ReportModel *m_model;
    QLineEdit *m_find;
};
