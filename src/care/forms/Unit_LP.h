#pragma once
#include "core/forms/ListWindow.h"

namespace Points {
class GiftModel;
}

// "礼品设置": the gift catalogue of the points exchange, edited in the grid
// and written row by row as each row is posted.
class TForm_LP : public ListWindow
{
    Q_OBJECT
public:
    explicit TForm_LP(QWidget *parent = nullptr);
    Points::GiftModel *model() const { return m_model; }

    void addGift();    // "添加"
    void cancelEdit(); // "取消"
    void deleteGift(); // "删除"
    void saveGifts();  // "保存"

private:
    Points::GiftModel *m_model;
};
