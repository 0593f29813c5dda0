/*
 * Declares a dialog that owns its generated form and lends it out through ui().
 */
#pragma once
#include <QDialog>
#include <memory>

namespace Ui {
class TForm_Base_DW;
}

// "店面信息设置": the shop-information row, shown read-only.
class TForm_Base_DW : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Base_DW(QWidget *parent = nullptr);
    // Defined in the source file, where the Ui type is complete, as unique_ptr needs.
    ~TForm_Base_DW() override;
    // Valid only as long as the dialog lives.
    Ui::TForm_Base_DW *ui() const { return m_ui.get(); }

private:
    std::unique_ptr<Ui::TForm_Base_DW> m_ui;
};
