#pragma once
#include <QDialog>

class ListGrid;
class ListModel;

// "工资项目设定": the eight wage items; names and notes are changed in the
// grid, rows are neither added nor deleted. "保存" writes all and closes,
// "退出" closes without writing.
class TForm_GZXM : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_GZXM(QWidget *parent = nullptr);
    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    bool saveItems(); // "保存"

protected:
    // Closing with changes not saved asks before they are dropped.
    void done(int result) override;

private:
    ListModel *m_model;
    ListGrid *m_grid;
};
