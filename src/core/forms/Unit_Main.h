#pragma once
#include <QMainWindow>

class QLabel;

// The main window.
class TForm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit TForm_Main(QWidget *parent = nullptr);

    // "2024年03月01日 星期五"
    static QString DateCaption(const QDate &day);

private:
    QLabel *m_date;
};

extern TForm_Main *Form_Main;
