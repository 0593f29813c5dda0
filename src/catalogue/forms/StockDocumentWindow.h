#pragma once
#include "catalogue/StockDocuments.h"

#include <QDialog>
#include <QHash>
#include <functional>

class ListGrid;
class ListModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;
class QToolButton;
class QWidget;

// The window of one kind of stock document: the toolbar, the number, the
// head group, the find panel, the lines and the history of the kind. The
// stock-in, stock-out and stocktaking windows are this window with their kind.
class StockDocumentWindow : public QDialog
{
    Q_OBJECT
public:
    StockDocumentWindow(StockDocuments::Kind kind, QWidget *parent = nullptr);

    StockDocuments::Kind kind() const { return m_kind; }
    const StockDocuments::Head &head() const { return m_head; }
    bool hasDocument() const { return m_hasHead; }
    // Whether the shown document has changes not yet written.
    bool editing() const;
    // Whether something was typed into the shown document and not written
    // (a new document nobody has touched yet holds nothing).
    bool hasTypedWork() const;
    // "退出", Esc and the window's close button: a typed, unsaved document is
    // given up only after "单据尚未保存，是否放弃？".
    void reject() override;
    StockDocuments::LineModel *lines() const { return m_lines; }
    ListModel *history() const { return m_history; }
    ListGrid *linesGrid() const { return m_linesGrid; }
    ListGrid *historyGrid() const { return m_historyGrid; }
    QAction *button(const QString &text) const { return m_buttons.value(text); }
    QAction *lineButton(const QString &text) const { return m_lineButtons.value(text); }
    QGroupBox *headGroup() const { return m_headGroup; }
    QWidget *findPanel() const { return m_findPanel; }
    QComboBox *warehouseBox() const { return m_warehouse; }
    QComboBox *typeBox() const { return m_type; }   // none in a stocktaking
    QComboBox *receiverBox() const { return m_receiver; } // stock-out only
    QLineEdit *memoBox() const { return m_memo; }
    QLineEdit *findNumberBox() const { return m_findNumber; }
    QCheckBox *findDateBox() const { return m_findByDate; }
    QDateEdit *findFromBox() const { return m_findFrom; }
    QDateEdit *findToBox() const { return m_findTo; }

    // The toolbar.
    void newDocument(); // "新建"
    void cancelEdit();  // "取消操作"
    void saveDocument(); // "保存"
    void auditDocument(); // "审核"
    void cancelAudit();   // "取消审核"
    void toggleFind();    // "查找"
    void deleteDocument(); // "删除"
    void moveTo(int row);  // the history row; "首笔", "上笔", "下笔", "尾笔" move through it
    void moveBy(int step);
    void printDocument();  // "打印"
    void adjustDocument(); // "调帐" of the stocktaking window

    // The lines toolbar: "增加" and "修改" open the product picker and hand
    // its codes on to addLines and changeLine.
    void addLines(const QStringList &codes);
    void changeLine(const QString &code);
    void deleteLine(); // "删除"

    // The find panel.
    void runFind();  // "查询"
    void exitFind(); // "退出查询"

    // The receiver of a stock-out, by employee code (empty clears it).
    void setReceiver(const QString &code);

protected:
    // Runs after every change of the shown document or its state.
    virtual void updateButtons();
    // Starts a new document (the stock-in window's return mode sets the kind).
    void startNew(bool returnMode);
    // Writes the head and lines; a failure reloads the shown document, and a
    // document found deleted elsewhere the list.
    bool runWrite(const std::function<bool()> &work);
    void reloadHistory(const QVariant &keepId);
    void addToolButton(const QString &text, std::function<void()> action);
    QToolBar *toolBar() const { return m_toolBar; }
    QLabel *statusLine() const { return m_status; }

    StockDocuments::Head m_head;

private:
    void buildHead();
    void buildFind();
    void buildTabs();
    void showHead();
    void headEdited();
    void pickLines();
    void pickChange();
    void pickReceiver();
    void historyRowChanged(int row);

    StockDocuments::Kind m_kind;
    StockDocuments::Picks m_picks;
    ListModel *m_history;
    StockDocuments::LineModel *m_lines;
    bool m_hasHead = false;
    bool m_headDirty = false;
    bool m_filling = false;
    int m_row = -1; // the history row shown; -1 for a new head or none

    QToolBar *m_toolBar;
    QHash<QString, QAction *> m_buttons;
    QHash<QString, QAction *> m_lineButtons;
    QLabel *m_number;
    QGroupBox *m_headGroup;
    QDateEdit *m_date;
    QLineEdit *m_memo;
    QLineEdit *m_auditor;
    QComboBox *m_warehouse;
    QComboBox *m_type = nullptr;
    QLineEdit *m_operator;
    QComboBox *m_receiver = nullptr;
    QToolButton *m_receiverButton = nullptr;
    QWidget *m_findPanel;
    QLineEdit *m_findNumber;
    QCheckBox *m_findByDate;
    QDateEdit *m_findFrom;
    QDateEdit *m_findTo;
    QTabWidget *m_tabs;
    QWidget *m_linesPage;
    ListGrid *m_linesGrid;
    ListGrid *m_historyGrid;
    QToolBar *m_lineBar;
    QLabel *m_status;
};
