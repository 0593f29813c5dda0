#pragma once
#include <QDialog>
#include <QString>
#include <functional>
#include <initializer_list>

class ListGrid;
class ListModel;
class QAction;
class QToolBar;
class QBoxLayout;

// The frame of a list window: a tool bar of text buttons over a grid, with
// room on the left (a category tree, a kind list) and below (filters). A
// window declares its buttons and its model; the grid comes ready.
class ListWindow : public QDialog
{
    Q_OBJECT
public:
    explicit ListWindow(const QString &caption, QWidget *parent = nullptr);

    ListGrid *grid() const { return m_grid; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *addButton(const QString &text, std::function<void()> action);
    QAction *button(const QString &text) const;
    // Puts a pane left of the grid (its width fixed by the pane).
    void setLeftPane(QWidget *pane);
    QBoxLayout *gridColumn() const { return m_gridColumn; }

    // The standard buttons.
    void addExitButton();  // "退出"
    void addPrintButton(); // "打印": the print preview of the grid
    void addExportButton(); // "导出": the grid to a spreadsheet

    // The caption, the print title and the export title.
    QString caption() const { return windowTitle(); }

protected:
    void done(int result) override;
    // Called before the window closes; false keeps it open. The default drops
    // the row in edit of a row-by-row list; a list saved with one button that
    // holds changes not saved asks DropChangesQuestion and drops them on OK.
    virtual bool canClose();

public:
    static inline const QString DropChangesQuestion = QStringLiteral("修改还没有保存，是否放弃修改并退出？");

protected:

private:
    QToolBar *m_toolBar;
    ListGrid *m_grid;
    QBoxLayout *m_body;
    QBoxLayout *m_gridColumn;
};

// Whether a window may drop work typed and not saved: true when `typed` is
// false, or when the user agrees to give it up (ListWindow::DropChangesQuestion,
// Cancel the default button); `drop` then drops it.
bool MayDropTyped(bool typed, const std::function<void()> &drop);
// The same for lists saved with one button: true when none holds changes not
// saved, or when the user agrees to give them up; every list is then put back
// as stored.
bool MayDropUnsaved(std::initializer_list<ListModel *> models);
