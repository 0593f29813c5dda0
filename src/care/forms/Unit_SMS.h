#pragma once
#include "care/SmsLists.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QWidget;
class QFrame;

// "短信群发平台": the recipient list drawn up by the extractions, typed or
// imported, and the message handed to the sending service.
class TForm_SMS : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_SMS(QWidget *parent = nullptr);

    Sms::RecipientList &list() { return m_list; }
    QTableWidget *table() const { return m_table; }
    QPlainTextEdit *message() const { return m_message; }
    QLabel *lengthLabel() const { return m_length; }
    QLabel *foundLabel() const { return m_found; }
    QLabel *selectedLabel() const { return m_selected; }
    QLabel *duplicateLabel() const { return m_duplicates; }
    QLineEdit *phoneBox() const { return m_phone; }
    QPushButton *button(const QString &caption) const;

    // Runs one extraction with its filter already chosen and shows the list.
    void RunExtraction(Sms::Extraction kind, const Sms::Filter &filter);
    // A click on a row toggles it.
    void ToggleRow(int row);
    // "全部选择" / "取消全选".
    void ToggleAll();
    // "加入号码".
    void AddTypedPhone();
    // "删除号码".
    void RemoveSelected();
    // "导入" and "导出" with the file already chosen.
    void ImportFile(const QString &path);
    void ExportFile(const QString &path);
    // "发送".
    void Send();
    // Reloads the quick texts of the drop-down.
    void LoadQuickTexts();

private:
    void extract(Sms::Extraction kind);
    void showList();
    void showSelected();
    void messageChanged();

    Sms::RecipientList m_list;
    QTableWidget *m_table;
    QComboBox *m_quick;
    QPlainTextEdit *m_message;
    QLabel *m_length;
    QLabel *m_found;
    QLabel *m_selected;
    QLabel *m_duplicates;
    QLineEdit *m_phone;
    QPushButton *m_all;
    QFrame *m_sending;
    QList<QPushButton *> m_buttons;
    bool m_adjusting = false;
};
