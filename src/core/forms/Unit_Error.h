#pragma once
#include <QDialog>

namespace Ui {
class TForm_Error;
}

// "系统级错误": shows the message of an error that no handler caught, while a
// login window is open.
class TForm_Error : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(QString ErrorText READ ErrorText WRITE SetErrorText)
public:
    explicit TForm_Error(QWidget *parent = nullptr);
    ~TForm_Error() override;

    QString ErrorText() const;
    void SetErrorText(const QString &text);

    // "复制": the message to the clipboard, confirmed with "拷贝完成".
    void CopyText();

    // The presenter of the error policy: shows the window modally.
    static void Present(const QString &message);

private:
    Ui::TForm_Error *ui;
};
