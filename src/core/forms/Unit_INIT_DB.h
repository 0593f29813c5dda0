#pragma once
#include <QDialog>

class QCheckBox;
class QProgressBar;

// "数据库初始化": empties the database for a shop that starts to use the
// program, behind the administrator's password and two questions.
class TForm_INIT_DB : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_INIT_DB(QWidget *parent = nullptr);

    QCheckBox *keepBaseBox() const { return m_keepBase; }
    QCheckBox *keepCommissionBox() const { return m_keepCommissions; }
    QProgressBar *progressBar() const { return m_progress; }

    void Start(); // "开始"

    static inline const QString Question = QStringLiteral("您是否要初始化数据库 ? ");
    static inline const QString Confirm = QStringLiteral("再次确认，您是否要初始化数据库 ? ");
    static inline const QString Done = QStringLiteral("数据库初始化完毕");

private:
    QCheckBox *m_keepBase;
    QCheckBox *m_keepCommissions;
    QProgressBar *m_progress;
};
