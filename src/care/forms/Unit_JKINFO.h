#pragma once
#include "care/BodyRecords.h"

#include <QDialog>
#include <QHash>

class ListModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QGroupBox;

// "会员健康档案": the health file of the member of an active card.
class TForm_JKDA : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_JKDA(QWidget *parent = nullptr);
    void query();      // "查询" and Enter in the card box
    void save();       // "保存"
    QLineEdit *cardBox() const { return m_card; }
    QPushButton *saveButton() const { return m_save; }
    QWidget *box(const QString &field) const { return m_boxes.value(field); }
    QLabel *panelValue(int i) const { return m_panel.value(i); }
    ListModel *model() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing with changes not saved asks before they are dropped.
    void done(int result) override;

private:
    void showFile();
    void set(const QString &field, const QVariant &value);

    ListModel *m_model;
    QLineEdit *m_card;
    QPushButton *m_save;
    QGroupBox *m_memberGroup;
    QGroupBox *m_fileGroup;
    QList<QLabel *> m_panel;
    QHash<QString, QWidget *> m_boxes;
    bool m_loading = false;
    bool m_found = false;
};
