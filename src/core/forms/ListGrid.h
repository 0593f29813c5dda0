#pragma once
#include "core/GridData.h"

#include <QTableView>
#include <QWidget>

class ListModel;
class QAbstractItemModel;
class FooterBar;

// The grid of a list window: a table over a ListModel with the footer row
// under it. It shows pick-list columns as drop-downs of names, posts the row
// in edit when the user moves to another row (and stays on a refused row),
// moves to the next cell on Enter, and sorts on the titles the window allows.
class ListGrid : public QWidget
{
    Q_OBJECT
public:
    explicit ListGrid(QWidget *parent = nullptr);
    ~ListGrid() override;

    void setModel(ListModel *model);
    ListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    int frozenColumns() const { return m_frozenCount; }
    // The current row of the model, or -1.
    int currentRow() const;
    void setCurrentRow(int row, int column = -1);
    // Clicking these titles sorts the loaded rows.
    void setSortableColumns(const QList<int> &columns);
    void setReadOnly(bool readOnly);
    // Hands the text of a cell being typed to the model, as leaving the cell
    // would. Buttons of a tool bar take no focus, so without this a click on
    // "保存" would not see what is still in the editor.
    void commitEditor();
    // Columns widen until every figure of their cells (GridPrintLayout::
    // IsFigure) shows whole, as they do for their footers. Every row is
    // measured whenever values change: meant for small grids (a bill's lines).
    void setFiguresWhole(bool on);
    // Keeps the first `count` columns in place while the others scroll
    // sideways (0: none).
    void setFrozenColumns(int count);
    QTableView *frozenView() const { return m_frozen; }
    // What the grid shows, for printing and export: every row and footer of
    // the model, its columns in their order on screen at their screen widths;
    // with `colours` also the colours of its rows and cells.
    GridSnapshot snapshot(bool colours = false);
    // The same read from the model as asked, nothing copied (its colours,
    // those of the rows handed to the view): valid while the model keeps
    // its rows and columns.
    GridSnapshot rowsView() const;

Q_SIGNALS:
    void rowActivated(int row); // double click

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    // Widens each column whose footer text, or with setFiguresWhole a
    // figure of its cells, does not fit.
    void fitFooters();
    void moveToNextCell();
    void sortBy(int column);
    void attachFrozen();
    void placeFrozen();
    int frozenWidth() const;
    // The model's columns in their order on screen.
    QList<int> columnOrder() const;

    QTableView *m_view;
    FooterBar *m_footer;
    ListModel *m_model = nullptr;
    QList<int> m_sortable;
    bool m_reverting = false;
    QTableView *m_frozen = nullptr;
    int m_frozenCount = 0;
    bool m_figuresWhole = false;
};
