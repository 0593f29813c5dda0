#pragma once
#include <QDialog>
#include <QUrl>
#include <functional>
#include <memory>

namespace Ui {
class TForm_About;
}

// "关于本软件...": the version and the company texts of this installation.
class TForm_About : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_About(QWidget *parent = nullptr);
    ~TForm_About() override;

    // A click on the web address opens it through this (the desktop's
    // browser; tests replace it).
    std::function<void(const QUrl &)> OpenUrl;

private:
    std::unique_ptr<Ui::TForm_About> ui;
};
