/*
 * Shows four body measurements of one bill record and puts typed changes into its model. The field
 * name ties each box to its column: it is the key in m_boxes, the column showRecord reads and the
 * column the edit handler writes. The model and the current row are held by the base dialog.
 */
#include "care/forms/Unit_SY_MTZL.h"

#include "care/BodyRecords.h"
#include "care/forms/CustomerBox.h"
#include "core/ListModel.h"
#include "core/Rounding.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TForm_SY_MTZL::TForm_SY_MTZL(QWidget *parent)
    : BillRecordDialog(QStringLiteral("美体资料管理"), QStringLiteral("XS_MT"), parent)
{
    auto *layout = new QVBoxLayout(this);
    m_customer = new CustomerBox(false, this);
    layout->addWidget(m_customer);
    auto *group = new QGroupBox(QStringLiteral("美体资料"), this);
    auto *grid = new QGridLayout(group);
    const QList<std::pair<QString, QString>> fields = {{QStringLiteral("W1"), QStringLiteral("胸围：")},
                                                       {QStringLiteral("W2"), QStringLiteral("腰围：")},
                                                       {QStringLiteral("W3"), QStringLiteral("臀围：")},
                                                       {QStringLiteral("TZ"), QStringLiteral("体重：")}};
    int i = 0;
    for (const auto &[field, caption] : fields) {
        auto *edit = new QLineEdit(group);
        edit->setMaxLength(30);
        grid->addWidget(new QLabel(caption, group), i, 0);
        grid->addWidget(edit, i, 1);
        if (field == QLatin1String("TZ")) grid->addWidget(new QLabel(QStringLiteral("公斤"), group), i, 2);
        // The handler keeps its own copy of field, because the list of fields ends with the
        // constructor. Without a model or a current row the typing stays in the box.
        connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
            if (!m_loading && m_model && m_row >= 0) m_model->setValue(m_row, field, t);
        });
        m_boxes.insert(field, edit);
        ++i;
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch();
    finishLayout(layout);
    m_customer->keepCardEnter();
    resize(480, 330);
}

void TForm_SY_MTZL::setupModel(ListModel &model)
{
    BodyRecords::SetupBodyList(model);
}

void TForm_SY_MTZL::showRecord(ListModel *model, int r)
{
    m_customer->showRow(model, r);
    m_loading = true;
    // With r below 0 there is no record: this loop then leaves the model alone and empties each
    // box, so nothing of the record shown before remains.
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        it.value()->setText(r >= 0 ? Rounding::ShownText(model->value(r, it.key())) : QString());
    m_loading = false;
}
