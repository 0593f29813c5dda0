#pragma once
#include <QDialog>
#include <functional>

class QLabel;

// "数据库备份": copies the database into the backup folder, or to a file the
// user chooses, reports the outcome and closes.
class TForm_BK : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_BK(QWidget *parent = nullptr);
    QString statusText() const;

    void DefaultBackup(); // "默认备份"
    void BackupToFile();  // "备份到文件(U盘)"

    // Chooses the file of "备份到文件(U盘)"; the default shows the save
    // dialog. Tests replace it; an empty result means cancelled.
    static inline std::function<QString(QWidget *parent, const QString &proposed)> ChooseFile;

private:
    void copyTo(const QString &target);
    QLabel *m_status;
};
