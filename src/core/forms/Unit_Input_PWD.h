#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TForm_Input_PWD;
}

// "录入授权密码": the prompt in front of a sensitive operation. The caller
// sets RightIndex (1 cancelling a settled bill, 2 card cancellation, 3 points
// edit; 0 administrator only), shows it modally and goes on only on OK.
class TForm_Input_PWD : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int RightIndex MEMBER RightIndex)
public:
    explicit TForm_Input_PWD(QWidget *parent = nullptr);
    ~TForm_Input_PWD() override;

    int RightIndex = 0;

    // "确定": closes with OK when the password authorises, else shows why.
    void PressOK();

private:
    std::unique_ptr<Ui::TForm_Input_PWD> ui;
};

// Puts the prompt in front of an operation: true when the operation may go
// on (the prompt was closed with OK).
bool AskAuthorisation(int rightIndex, QWidget *parent = nullptr);

// Tests answer the prompt through this instead of a modal window; an empty
// function restores the window.
void SetAuthorisationHook(std::function<bool(int rightIndex)> hook);
