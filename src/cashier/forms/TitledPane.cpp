/*
 * Builds the pane with a vertical layout, which makes `content` a child of the pane, deleted along
 * with it.
 */
#include "cashier/forms/TitledPane.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

QWidget *TitledPane(const QString &title, QWidget *content, QWidget *parent)
{
    auto *pane = new QWidget(parent);
    auto *layout = new QVBoxLayout(pane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title, pane));
    layout->addWidget(content);
    return pane;
}
