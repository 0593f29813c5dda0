#pragma once
#include <QDialog>
#include <QHash>

class CardTypeEditor;
class ListGrid;
class ListModel;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
namespace CardTypes {
class TermsModel;
}

// "会员卡类型设置": the card types with their editing panel and preset count
// items (page "会员卡列表"), and the member terms of each service and
// product (page "会员卡折扣|积分比率详细设定").
class TForm_BASE_HYCARD : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_BASE_HYCARD(QWidget *parent = nullptr);
    ~TForm_BASE_HYCARD() override;

    CardTypeEditor *editor() const { return m_editor; }
    CardTypes::TermsModel *terms() const { return m_terms; }
    QTabWidget *pages() const { return m_pages; }
    QAction *button(const QString &text) const;
    QLineEdit *box(const QString &field) const { return m_boxes.value(field); }
    QComboBox *kindBox() const { return m_kind; }
    QCheckBox *showDisabledBox() const { return m_showDisabled; }
    ListGrid *typeGrid() const { return m_typeGrid; }
    ListGrid *presetGrid() const { return m_presetGrid; }
    ListGrid *termGrid() const { return m_termGrid; }

    // The terms page: the item panes by kind ("1001" services, "1002" products).
    ListGrid *itemGrid(const QString &itemKind) const;
    QComboBox *categoryBox(const QString &itemKind) const;
    void showItemPane(const QString &itemKind);
    void batchSet();    // "批量设定" of the shown pane
    void addTerm();     // "增加"
    void deleteTerm();  // "删除"
    void saveTerms();   // "保存"

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Closing with a type in editing or terms not saved asks before they are dropped.
    void done(int result) override;

private:
    struct ItemPane
    {
        QString kind;
        QComboBox *category = nullptr;
        ListGrid *grid = nullptr;
        ListModel *model = nullptr;
    };

    QWidget *buildTypePage();
    QWidget *buildTermsPage();
    QWidget *buildItemPane(ItemPane &pane, const QString &title);
    void refresh();
    void typeRowChosen(int row);
    void loadItems(ItemPane &pane);
    void itemChosen(ItemPane &pane);
    ItemPane &shownPane();
    void pageShown(int index);

    CardTypeEditor *m_editor;
    CardTypes::TermsModel *m_terms;
    QToolBar *m_toolBar;
    QTabWidget *m_pages;
    ListGrid *m_typeGrid;
    ListGrid *m_presetGrid;
    QCheckBox *m_showDisabled;
    QCheckBox *m_enabled;
    QComboBox *m_kind;
    QComboBox *m_validityFrom;
    QLabel *m_serviceZhe;
    QLabel *m_productZhe;
    QLineEdit *m_code;
    QHash<QString, QLineEdit *> m_boxes;
    QPushButton *m_addPreset;
    QPushButton *m_deletePreset;
    QTabWidget *m_itemTabs;
    ItemPane m_services;
    ItemPane m_products;
    ListGrid *m_termGrid;
    bool m_refreshing = false;
};
