#pragma once
#include "care/BodyRecords.h"

#include <QDialog>

class ListGrid;
class ListModel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class PhotoBox;

// "皮肤检测": the skin tests of the member of an active card, each with its
// care plan and a photo of the part tested.
class TForm_HLJH : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_HLJH(QWidget *parent = nullptr);
    void query();       // "查询" and Enter in the card box
    void addTest();     // "增加" of the tool bar
    void saveTests();   // "保存"
    void deleteTest();  // "删除"
    void addAdvice();   // "增加" of the care plan
    void pickProduct(); // the button of "推荐产品："

    QLineEdit *cardBox() const { return m_card; }
    ListModel *model() const { return m_model; }
    ListGrid *grid() const { return m_grid; }
    QToolBar *toolBar() const { return m_tools; }
    QGroupBox *carePlan() const { return m_plan; }
    QComboBox *adviceBox() const { return m_advice; }
    QLineEdit *productBox() const { return m_product; }
    QPlainTextEdit *planText() const { return m_planText; }
    PhotoBox *photo() const { return m_photo; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Closing with tests changed and not saved asks first.
    void done(int result) override;

private:
    void showCurrent();
    void setRecordPartsEnabled(bool on);

    ListModel *m_model;
    ListGrid *m_grid;
    QToolBar *m_tools;
    QLineEdit *m_card;
    QGroupBox *m_plan;
    QComboBox *m_advice;
    QLineEdit *m_product;
    QPlainTextEdit *m_planText;
    QGroupBox *m_photoGroup;
    PhotoBox *m_photo;
    std::optional<BodyRecords::Member> m_member;
    bool m_loading = false;
};
