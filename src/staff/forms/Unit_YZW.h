#pragma once
#include "core/forms/ListWindow.h"

class ListModel;
class QTreeWidget;

// "员工职务设置": the position categories on the left, the positions on the
// right. Edits stay pending until "保存", another category is chosen or the
// grid is left; "取消" drops them; "删除" deletes at once.
class TForm_YZW : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_YZW(QWidget *parent = nullptr);
    ~TForm_YZW() override;
    ListModel *model() const { return m_model; }
    QTreeWidget *tree() const { return m_tree; }
    // The category new positions get: the last category node chosen, 0 until one is.
    int currentCategory() const { return m_current; }

    // Chooses a node: -1 the root, else a category 200..205. False (and the
    // node stays) when the pending edits are refused.
    bool chooseNode(int category);
    void addPosition();    // "增加"
    void deletePosition(); // "删除"
    bool savePositions();  // "保存"
    void cancelEdits();    // "取消"

protected:
    bool canClose() override;

private:
    void selectNode(int category);

    ListModel *m_model;
    QTreeWidget *m_tree;
    int m_current = 0;
    int m_node = -1; // the node shown: -1 the root
};
