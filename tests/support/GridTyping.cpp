/*
 * Drives a grid cell's editor through the view, then runs the event loop briefly so that the edit
 * has settled when the caller looks at the model.
 */
#include "support/GridTyping.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>

bool TypeIntoCell(QTableView *view, const QModelIndex &index, const QString &text)
{
    view->setCurrentIndex(index);
    view->setFocus();
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    if (!editor) return false;
    editor->setFocus();
    editor->setText(text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(20); // what the key posted, and the editor's deletion
    return true;
}
