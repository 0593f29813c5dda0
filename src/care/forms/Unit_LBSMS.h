#pragma once
#include "care/DailyFigures.h"

#include <QDate>
#include <QDialog>
#include <array>

class ListModel;
class ListGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;

// "当日营业数据报送": the twelve figures of a day with a send choice each,
// and the receivers of the figures.
class TForm_LBSMS : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_LBSMS(QWidget *parent = nullptr);

    QDate day() const { return m_day; }
    // Moves the day and recomputes the figures ("上一天", "下一天").
    void setDay(const QDate &day);
    const DailyFigures::Values &values() const { return m_values; }
    QCheckBox *checkBox(int item) const { return m_checks[item]; }
    QLabel *valueLabel(int item) const { return m_labels[item]; }
    std::array<bool, DailyFigures::ItemCount> ticked() const;
    ListModel *receivers() const { return m_receivers; }

    // "设定接收手机": the authorisation prompt, then the receivers' editor.
    void SetReceivers();
    // "发送": the ticked items and the receivers' numbers to the sending service.
    void Send();

protected:
    void done(int result) override;

private:
    void recompute();
    void showValues();

    QDate m_day;
    DailyFigures::Values m_values;
    std::array<QCheckBox *, DailyFigures::ItemCount> m_checks{};
    std::array<QLabel *, DailyFigures::ItemCount> m_labels{};
    QLabel *m_clock;
    QLabel *m_dayLabel;
    QTimer *m_timer;
    ListModel *m_receivers;
    ListGrid *m_grid;
};
