#pragma once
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

    void setModel(ListModel *model);
    ListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    // The current row of the model, or -1.
    int currentRow() const;
    void setCurrentRow(int row, int column = -1);
    // Clicking these titles sorts the loaded rows.
    void setSortableColumns(const QList<int> &columns);
    void setReadOnly(bool readOnly);

Q_SIGNALS:
    void rowActivated(int row); // double click

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyColumns();
    void moveToNextCell();

    QTableView *m_view;
    FooterBar *m_footer;
    ListModel *m_model = nullptr;
    QList<int> m_sortable;
    bool m_reverting = false;
};
