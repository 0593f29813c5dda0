#pragma once
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// The ticket template designer: the template's text on the left, what it can
// use (the variable groups and the data sets with their fields) on the right,
// and the ticket drawn with example values under them, redrawn as the text
// changes. A double click on a name writes it at the cursor. "保存" writes the
// file (a template with errors is not saved), "打印预览" shows the ticket on
// the page of the print settings, "退出" closes.
class TForm_TicketDesigner : public QDialog
{
    Q_OBJECT
public:
    // A file that does not exist opens as a new A4 portrait template.
    explicit TForm_TicketDesigner(const QString &file, QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    QString messageText() const;
    bool modified() const;

    // Checks and writes the file; false when it was not written.
    bool save();
    void insertName(const QString &name);
    void refreshPreview();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void itemActivated(QTreeWidgetItem *item);
    void printPreview();

    QString m_file;
    QPlainTextEdit *m_edit;
    QTreeWidget *m_names;
    QLabel *m_messages;
    QLabel *m_picture;
    QScrollArea *m_scroll;
    QTimer *m_timer;
};
