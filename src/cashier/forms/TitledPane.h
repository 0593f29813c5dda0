#pragma once
#include <QString>

class QWidget;

// A pane of a title line over a widget (a grid of bill lines), without margins.
QWidget *TitledPane(const QString &title, QWidget *content, QWidget *parent);
