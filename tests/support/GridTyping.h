#pragma once
#include <QModelIndex>
#include <QString>

class QTableView;

// Types a text into a cell of a grid as a user does: makes the cell current,
// opens its editor, replaces the editor's text and presses Enter. False when
// no text editor opened.
bool TypeIntoCell(QTableView *view, const QModelIndex &index, const QString &text);
