#pragma once
#include <QDialog>
#include <functional>

class ListGrid;
class ListModel;
class QLabel;
class QListWidget;
class QPushButton;

// "会员数据导入": every member in a grid, and the import of members with
// their opened cards from a spreadsheet file, row by row, each row's outcome
// added to the message list.
class TForm_INPUT_HY : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_INPUT_HY(QWidget *parent = nullptr);

    // The file dialog; tests replace it. Empty: cancelled.
    static inline std::function<QString(QWidget *parent)> ChooseFile;

    // "导入会员Excel数据文件".
    void importFile();
    // "查看标准Excel数据导入文件模版。"
    void openTemplate();

    ListModel *memberModel() const { return m_members; }
    QListWidget *messageList() const { return m_messages; }
    QLabel *progressLabel() const { return m_progress; }
    QPushButton *importButton() const { return m_import; }

    // Closing waits for a running import to end.
    void reject() override;

private:
    void loadMembers();
    void addMessage(const QString &text);

    ListModel *m_members;
    ListGrid *m_grid;
    QLabel *m_progress;
    QListWidget *m_messages;
    QPushButton *m_import;
    QPushButton *m_exit = nullptr;
    bool m_importing = false;
};
