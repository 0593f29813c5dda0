#pragma once
#include <QFrame>

class QProgressBar;

// The wait panel of the wage-bill windows: "数据正在处理中，请稍等......"
// with the overall progress (one step per employee) and the progress of the
// current employee. Hidden until a run starts.
class WageWaitPanel : public QFrame
{
    Q_OBJECT
public:
    explicit WageWaitPanel(QWidget *parent = nullptr);

    void start();
    // done employees of count, and part of the current one's parts; shows
    // the panel when it is hidden.
    void progress(int done, int count, int part);
    void finish();

    QProgressBar *overall() const { return m_overall; }
    QProgressBar *current() const { return m_current; }

private:
    QProgressBar *m_overall;
    QProgressBar *m_current;
};
