#pragma once
#include "cashier/CashierDesk.h"

#include <QDialog>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <memory>

class LinePageModel;
class ListGrid;
struct LinePicks;
class QAbstractButton;
class QCheckBox;
class QKeyEvent;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class QToolButton;

// "前台收银": the front-desk cashier window over a CashierDesk. It shows the
// desk's current bill, member and bill list, sends every button and key to
// the desk and enables its controls from the desk's ApplyBillState.
//
// The bed and hand-tag board sets the Board* properties before the window is
// shown: a bill number opens that bill, a bed or tag a new bill carrying it.
class TForm_QT_SY : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString BoardBedName MEMBER BoardBedName)
    Q_PROPERTY(QString BoardBedId MEMBER BoardBedId)
    Q_PROPERTY(QString BoardTagName MEMBER BoardTagName)
    Q_PROPERTY(QString BoardTagId MEMBER BoardTagId)
    Q_PROPERTY(QString BoardBillNo MEMBER BoardBillNo)
public:
    explicit TForm_QT_SY(QWidget *parent = nullptr);
    // The desk asks `prompts` for its pickers and dialogs instead of the
    // window's own (tests answer them).
    explicit TForm_QT_SY(std::unique_ptr<CashierPrompts> prompts, QWidget *parent = nullptr);
    ~TForm_QT_SY() override;

    QString BoardBedName, BoardBedId, BoardTagName, BoardTagId, BoardBillNo;

    CashierDesk &desk() { return *m_desk; }
    // Shows the desk's state again: the number, the panels, the lines, the
    // list's current row and the enabled actions.
    void refresh();
    // What showing the window does (runs once): the board's hand-off and the
    // trade variant's hidden fields.
    void prepare();

    // For tests and screenshots: a button by its caption; the consumables'
    // "增加" and "删除" by the keys below.
    QAbstractButton *button(const QString &caption) const { return m_buttons.value(caption); }
    static inline const QString ConsumableAddKey = QStringLiteral("消耗产品：增加");
    static inline const QString ConsumableDeleteKey = QStringLiteral("消耗产品：删除");
    ListGrid *billGrid() const { return m_grid; }
    QWidget *queryPanel() const { return m_queryPanel; }
    QWidget *listPanel() const { return m_listPanel; }
    QLabel *numberLabel() const { return m_number; }
    QLineEdit *cardEntry() const { return m_cardEntry; }
    QDoubleSpinBox *reductionBox() const { return m_reduction; }
    QLineEdit *totalBox() const { return m_total; }
    QLineEdit *dueBox() const { return m_due; }
    QLineEdit *nameBox() const { return m_name; }
    QTabWidget *linePages() const { return m_pages; }
    // The grids of the line pages: services, products, consumables, ratings.
    ListGrid *lineGrid(int page) const { return m_lineGrids.value(page); }
    // The bill's service lines beside the consumables.
    QListWidget *consumableServices() const { return m_useServices; }
    QLineEdit *quickEntry() const { return m_quick; }
    // The value box of the bill query ("值：").
    QLineEdit *queryValue() const { return m_value; }
    QToolButton *permButton() const { return m_perm; }
    QLabel *memberField(const QString &column) const { return m_memberFields.value(column); }
    // The status line under the bill list.
    QLabel *statusLine() const { return m_status; }

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Prompts;
    QWidget *buildToolBar();
    QWidget *buildCardEntry();
    QWidget *buildMemberPanel();
    QWidget *buildBillPanel();
    QWidget *buildQueryPanel();
    QWidget *buildListPanel();
    // The four line pages (services and products on one page with SY_FCHB
    // "1") over the desk's bill.
    QWidget *buildLinePages();
    // The line entry row under the line pages: add and delete of services,
    // products and consumables, and the quick entry.
    QWidget *buildLineEntryBar();
    // A key in the quick entry: Enter appends; in short-code mode any other
    // key opens the pop-up. False when the edit takes the key itself.
    bool quickEntryKey(QKeyEvent *key);
    void addCountItem();
    // The desk row of a page's current grid row (its last row when none).
    int currentLine(int page) const;
    // The service line consumables go with: the one chosen in the list beside
    // them, else the current line of the service page.
    int currentServiceLine() const;
    void showPage(int page);
    // The last line of a page's grid becomes current and takes the focus.
    void focusLastLine(int page);
    // A line cell typed or chosen in a grid, handed to the desk.
    void lineEdited(int page, int deskIndex, const QString &field, const QString &text);
    // The "…" of a staff cell: the staff picker, the first code chosen.
    void pickStaff(int page, const QModelIndex &cell);
    // A click in the service list beside the consumables.
    void useServiceChosen(int row);
    // A button stored in m_buttons under its caption, or under `key` where
    // another button has the same caption.
    QAbstractButton *addButton(const QString &caption, QWidget *parent, bool tool = false,
                               const QString &key = QString());
    // Runs a desk operation through the handler guard, then shows the result.
    void run(const std::function<void()> &work);
    void showBill();
    void showMember();
    void showLines();
    void applyActions();
    void headEdited(const char *column, const QVariant &value);
    void runQuery();
    // Up, Down, Page Up, Page Down, Ctrl+Home or Ctrl+End in the bill list:
    // the bill that many rows on (at most to either end) becomes current, as
    // by a click on its row.
    void chooseBillByKey(int step);
    // A step of member identification, then the first line page, the card
    // entry as the desk left it and the focus.
    // `work` answers whether a customer was taken.
    void identify(const std::function<bool()> &work);
    // The sex or the customer source changed: the customer counts follow the sex.
    void customersFromSex();
    void pickSpot(bool bed);
    void openRecord(const QString &entry);
    void showPhoto();
    bool unsavedWorkKept();

    std::unique_ptr<CashierPrompts> m_prompts;
    std::unique_ptr<CashierDesk> m_desk;
    bool m_prepared = false;
    bool m_filling = false;
    QMap<QString, QAbstractButton *> m_buttons;
    QByteArray m_photoBytes;

    QLabel *m_number = nullptr;
    QLineEdit *m_cardEntry = nullptr;
    QAbstractButton *m_icButton = nullptr;
    QComboBox *m_source = nullptr;
    QCheckBox *m_oldCustomer = nullptr;
    QMap<QString, QLabel *> m_memberFields;
    QLabel *m_photo = nullptr;
    QLabel *m_memberRemark = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_tel = nullptr;
    QSpinBox *m_men = nullptr;
    QSpinBox *m_women = nullptr;
    QLineEdit *m_bed = nullptr;
    QLineEdit *m_tag = nullptr;
    QList<QWidget *> m_spotWidgets; // "房间床位：" and "手牌：" with their fields and buttons
    QTabWidget *m_pages = nullptr;
    std::unique_ptr<LinePicks> m_picks;
    LinePageModel *m_lineModels[4] = {};
    QList<ListGrid *> m_lineGrids;
    QWidget *m_pageWidgets[4] = {}; // the tab each page is on
    QListWidget *m_useServices = nullptr;
    int m_staffSettled = -1; // the bill state the staff lists were filled for
    QLineEdit *m_quick = nullptr;
    QAbstractButton *m_byBarCode = nullptr;
    QLineEdit *m_total = nullptr;
    QLineEdit *m_due = nullptr;
    QDoubleSpinBox *m_reduction = nullptr;
    QLineEdit *m_memo = nullptr;
    QLineEdit *m_manualNo = nullptr;
    QList<QWidget *> m_editables;
    QWidget *m_queryPanel = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QComboBox *m_criterion = nullptr;
    QLineEdit *m_value = nullptr;
    ListGrid *m_grid = nullptr;
    QList<QPointer<QWidget>> m_filteredGridWidgets; // the bill list's views this window filters
    QWidget *m_listPanel = nullptr;
    QToolButton *m_perm = nullptr;
    QAbstractButton *m_body = nullptr;
    QLabel *m_status = nullptr;
};
