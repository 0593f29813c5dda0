#pragma once
#include "cashier/BedsAndTags.h"

#include <QWidget>

class QListView;
class QStandardItemModel;
class QTreeView;

// A list of beds or hand tags, shown as large pictures ("图标") or as rows
// with the columns name, room (beds), start, minutes in use, bill and state
// ("详细"). Each row carries the bed's or tag's ID.
class SpotList : public QWidget
{
    Q_OBJECT
public:
    enum class Pictures { ByState, TagsAlwaysFree };

    SpotList(BedsAndTags::Kind kind, Pictures pictures, QWidget *parent = nullptr);

    void setSpots(const QList<BedsAndTags::Spot> &spots, const QDateTime &now);
    const QList<BedsAndTags::Spot> &spots() const { return m_spots; }
    // The selected row, or -1.
    int currentIndex() const;
    void setCurrentIndex(int index);
    const BedsAndTags::Spot *current() const;
    void setIconView(bool icons);
    bool iconView() const;
    QTreeView *detailView() const { return m_detail; }
    QListView *iconList() const { return m_icons; }

    // The picture of a row: free and occupied beds, free and occupied tags,
    // and a neutral one for the other states.
    static QIcon Picture(const BedsAndTags::Spot &spot, Pictures pictures);

Q_SIGNALS:
    void selectionChanged();
    void activated(); // double click on a row

private:
    BedsAndTags::Kind m_kind;
    Pictures m_pictures;
    QStandardItemModel *m_model;
    QListView *m_icons;
    QTreeView *m_detail;
    QList<BedsAndTags::Spot> m_spots;
};
