#pragma once
#include <QDialog>
#include <functional>

class CategoryPane;
class QAction;
class QTabWidget;
class SpotList;

// "房间床位/手牌设置": the rooms, the beds of the chosen room and the hand
// tags. Every change is written at once.
class TForm_SP_Set : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_SP_Set(QWidget *parent = nullptr);

    CategoryPane *rooms() const { return m_rooms; }
    SpotList *beds() const { return m_beds; }
    SpotList *tags() const { return m_tags; }
    QTabWidget *tabs() const { return m_tabs; }
    // The buttons of the bed list ("增加", "删除", "修改", "刷新", "图标",
    // "详细", "置空闲") and of the tag list.
    QAction *bedButton(const QString &text) const;
    QAction *tagButton(const QString &text) const;

    void listBeds();
    void listTags();
    void addBed();
    void addTag();
    void renameBed();
    void renameTag();
    void deleteBed();
    void deleteTag();
    void setBedFree();

    // Asks a number with the number prompt; tests replace it. False when
    // cancelled.
    static inline std::function<bool(QWidget *parent, bool tags, QString &number)> AskNumber;

private:
    bool askNumber(bool tags, QString &number);
    void updateButtons();

    QTabWidget *m_tabs;
    CategoryPane *m_rooms;
    SpotList *m_beds;
    SpotList *m_tags;
    QList<QAction *> m_bedButtons;
    QList<QAction *> m_tagButtons;
};
