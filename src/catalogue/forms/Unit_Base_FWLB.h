#pragma once
#include <QDialog>

class QLineEdit;

// "类别信息": asks for a category name. The caller sets CategoryName before
// running it and reads it after OK.
class TForm_FWLB : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString CategoryName READ categoryName WRITE setCategoryName)
public:
    explicit TForm_FWLB(QWidget *parent = nullptr);
    QString categoryName() const;
    void setCategoryName(const QString &name);
    QLineEdit *nameBox() const { return m_name; }
    // "确定": refuses an empty name, else accepts.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *m_name;
};
