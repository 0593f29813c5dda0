#pragma once
#include <QWidget>

class QTimer;

// The busy window: borderless, always on top, centred, 265 x 46, shown around
// long work. Busy() is the usual way to use it.
class TForm_Wait : public QWidget
{
    Q_OBJECT
public:
    explicit TForm_Wait(QWidget *parent = nullptr);

    // Shows the window centred on the screen and paints it at once.
    void showBusy();

    static inline const QString Text = QStringLiteral("数据正在处理中，请稍等......");

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer *m_timer;
    int m_frame = 0;
};

// The one busy window of the run (created at start-up; may be null in tests).
extern TForm_Wait *Form_Wait;

// Shows Form_Wait for the life of the object.
class Busy
{
public:
    Busy();
    ~Busy();
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
};
