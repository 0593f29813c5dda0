/*
 * Declares a dialog for commission rates, built as tabbed pages that share one numbering: a Page
 * value picks a page's grid out of m_upper, and the private builders and loaders take the same
 * number. The lower panel, with its cash and card grids, is held once for the whole dialog and not
 * per page. The accessors lend pointers that the dialog keeps, so a caller reads the state through
 * the same widgets and models the user works on.
 */
#pragma once
#include "staff/Commissions.h"

#include <QDialog>
#include <QList>
#include <functional>

// Only pointers to these types appear below, so declarations are enough; Commissions.h comes in
// whole because m_switches is held by value.
class ListGrid;
class ListModel;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;

// "员工提成设置": commission rates of service items, products, card types,
// progressive tiers and store-turnover tiers, with the cost switches.
class TForm_BASE_YGTCSET : public QDialog
{
    Q_OBJECT
public:
    // The values count from 0, so "page 3" in the handler notes is ProgressivePage and "page 4" is
    // TurnoverPage. Reordering them shifts the index that upperGrid() uses.
    enum Page { ServicePage, ProductPage, CardPage, ProgressivePage, TurnoverPage };

    explicit TForm_BASE_YGTCSET(QWidget *parent = nullptr);
    ~TForm_BASE_YGTCSET() override;

    QTabWidget *pages() const { return m_pages; }
    QTabWidget *rateTabs() const { return m_rateTabs; }
    QWidget *lowerPanel() const { return m_lower; }
    QWidget *positionChooser() const { return m_chooser; }
    QListWidget *positionList() const { return m_positionList; }
    // Does no range check of its own: page must be an index that m_upper already holds.
    ListGrid *upperGrid(int page) const { return m_upper[page]; }
    ListGrid *cashGrid() const { return m_cashGrid; }
    ListGrid *cardGrid() const { return m_cardGrid; }
    Commissions::CashRateModel *cashRates() const { return m_cash; }
    Commissions::CardRateModel *cardRates() const { return m_card; }
    // Every page other than ServicePage gets the product box, CardPage included, so pass only
    // ServicePage or ProductPage.
    QComboBox *categoryBox(int page) const { return page == ServicePage ? m_serviceCategory : m_productCategory; }
    QCheckBox *serviceCostBox() const { return m_serviceCost; }
    QRadioButton *serviceBeforeBox() const { return m_serviceBefore; }
    QRadioButton *serviceAfterBox() const { return m_serviceAfter; }
    QCheckBox *productCostBox() const { return m_productCost; }
    QCheckBox *consumablesBox() const { return m_consumables; }
    QLabel *titleLabel() const { return m_title; }
    // A button of a page's own row ("批量设定", "保存", "增加", ...).
    QPushButton *pageButton(int page, const QString &text) const;

    // The handlers, reachable from tests.
    void addPositions();       // "点击增加参与提成的员工"
    void addTier();            // page 3 "增加"
    void editTier();           // page 3 "修改"
    void deleteTier();         // "删除" of pages 3 and 4
    void batchSet();           // "批量设定"

protected:
    // Closing with any page holding changes not saved asks before they are dropped.
    void done(int result) override;

private:
    QWidget *buildItemPage(int page);
    QWidget *buildTierPage(int page);
    QWidget *buildLowerPanel();
    QWidget *buildSwitches(int page);
    QPushButton *addPageButton(int page, QLayout *row, const QString &text, std::function<void()> action);
    void pageShown(int page);
    void rowChosen(int page);
    void loadItems(int page);
    void readSwitches();
    void storeSwitches();
    QString currentKey(int page) const;

    // The pointers from here to m_card have no default value, so the constructor must set each
    // before anything reads it; those from m_serviceCategory on start as null.
    QLabel *m_title;
    QTabWidget *m_pages;
    QList<ListGrid *> m_upper;
    QList<ListModel *> m_upperModels;
    QList<QList<QPushButton *>> m_pageButtons;
    Commissions::ItemModel *m_services;
    Commissions::ItemModel *m_products;
    Commissions::ItemModel *m_cardTypes;
    Commissions::ProgressiveModel *m_progressive;
    Commissions::TurnoverModel *m_turnover;
    Commissions::CashRateModel *m_cash;
    Commissions::CardRateModel *m_card;
    QComboBox *m_serviceCategory = nullptr;
    QComboBox *m_productCategory = nullptr;
    QWidget *m_lower = nullptr;
    QGroupBox *m_lowerBox = nullptr;
    QTabWidget *m_rateTabs = nullptr;
    ListGrid *m_cashGrid = nullptr;
    ListGrid *m_cardGrid = nullptr;
    QWidget *m_chooser = nullptr;
    QListWidget *m_positionList = nullptr;
    QCheckBox *m_serviceCost = nullptr;
    QRadioButton *m_serviceBefore = nullptr;
    QRadioButton *m_serviceAfter = nullptr;
    QCheckBox *m_productCost = nullptr;
    QRadioButton *m_productBefore = nullptr;
    QRadioButton *m_productAfter = nullptr;
    QCheckBox *m_consumables = nullptr;
    Commissions::Switches m_switches;
    bool m_loading = false;
};
