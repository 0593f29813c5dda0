#pragma once
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TForm_mkrpt;
}

// "报表设计": picks one of the receipt and card-ticket templates and opens it
// in the template designer.
class TForm_mkrpt : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_mkrpt(QWidget *parent = nullptr);
    ~TForm_mkrpt() override;

    // The full path of the chosen entry's template.
    QString chosenFile() const;
    // "开始设计".
    void StartDesign();

    // Opens the designer on a file, modally; tests replace it.
    static inline std::function<void(const QString &file, QWidget *parent)> OpenDesigner;

private:
    std::unique_ptr<Ui::TForm_mkrpt> ui;
};
