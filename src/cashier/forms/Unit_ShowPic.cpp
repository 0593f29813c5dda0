/*
 * Decodes the bytes in Photo and draws them, scaled, in a framed label of fixed size; showEvent
 * runs prepare at each show, so Photo has to be set before the dialog is shown.
 */
#include "cashier/forms/Unit_ShowPic.h"

#include "core/CameraPhoto.h"
#include "core/forms/Inputs.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TForm_ShowPic::TForm_ShowPic(QWidget *parent) : QDialog(parent), m_picture(new QLabel(this))
{
    setWindowTitle(QStringLiteral("会员照片"));
    m_picture->setFixedSize(CameraPhoto::Width, CameraPhoto::Height);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Panel);
    m_picture->setFrameShadow(QFrame::Sunken);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_picture, 0, Qt::AlignHCenter);
    QList<QPushButton *> buttons;
    outer->addLayout(Inputs::ButtonRow(this, {QStringLiteral("退出")}, &buttons));
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::reject);
    outer->setSizeConstraint(QLayout::SetFixedSize);
}

void TForm_ShowPic::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    prepare();
}

void TForm_ShowPic::prepare()
{
    QPixmap pixmap;
    // Bytes that are missing or cannot be decoded leave the label empty. The scaling keeps the
    // proportions: in a 202 x 240 box, a 404 x 240 image becomes 202 x 120.
    if (!Photo.isEmpty() && pixmap.loadFromData(Photo))
        m_picture->setPixmap(pixmap.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        m_picture->clear();
}
