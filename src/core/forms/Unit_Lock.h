#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TForm_Lock;
}

// The screen lock: a borderless window over the main window that closes only
// after the logged-in user's own password is typed.
class TForm_Lock : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Lock(QWidget *parent = nullptr);
    ~TForm_Lock() override;

    bool Unlocked() const { return m_unlocked; }
    // "解除锁定": unlocks and closes when the typed text is the current
    // user's password; anything else changes nothing.
    void PressUnlock();

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void centrePanel();

    std::unique_ptr<Ui::TForm_Lock> ui;
    bool m_unlocked = false;
};
