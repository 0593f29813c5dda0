#pragma once
#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;

// "数据上传[远程备份]": a fresh, checked backup copied into the upload folder
// (a synced folder or a removable disk), which the window lets the user
// choose; it is kept in the settings (UPPATH).
class TForm_Upload : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Upload(QWidget *parent = nullptr);

    void ChooseFolder(); // "选择文件夹"
    void StartUpload();  // "开始上传": closes the window when done
    QString statusText() const;
    QString folderText() const;

    // The folder dialog; tests replace it. Empty: cancelled.
    static inline std::function<QString(QWidget *parent, const QString &current)> ChooseDirectory;

private:
    QLineEdit *m_folder;
    QLabel *m_status;
};

// "数据恢复": the user picks a backup file; it is checked, the administrator's
// password asked and the restore confirmed, then the database is restored
// from it (the current data backed up first) and the outcome told.
void RunRestore(QWidget *parent);
// The file dialog of RunRestore; tests replace it. Empty: cancelled.
inline std::function<QString(QWidget *parent, const QString &folder)> ChooseRestoreFile;
