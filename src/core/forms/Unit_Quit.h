#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TForm_Quit;
}

// "系统退出提示": every closing of the main window passes through here. OK
// lets the program end, after a backup by hand, an automatic backup of the
// day or a data upload; "退出" keeps the program running.
class TForm_Quit : public QDialog
{
    Q_OBJECT
public:
    enum Choice { ManualBackup = 1, AutoBackup = 2, Upload = 3 };

    explicit TForm_Quit(QWidget *parent = nullptr);
    ~TForm_Quit() override;

    Choice SelectedChoice() const;
    void SetChoice(Choice choice);
    // "确定": carries the choice out and closes with OK. A failed automatic
    // backup asks whether to end without one; Cancel keeps the dialog open.
    // The backup by hand and the upload need the right of their menu items
    // ("您无此权限。", the dialog stays open).
    void PressOK();

    inline static const QString BackupItem = QStringLiteral("数据备份");
    inline static const QString UploadItem = QStringLiteral("数据上传[远程备份]");

private:
    std::unique_ptr<Ui::TForm_Quit> ui;
};
