/*
 * Opens the staff picker for a single choice and carries the chosen code into the combo box;
 * without a result the box keeps its selection.
 */
#include "staff/forms/StaffPick.h"

#include "core/forms/Entries.h"

#include <QComboBox>

void PickStaffInto(QComboBox *box, QWidget *parent)
{
    const auto result = Entries::open(QStringLiteral("TForm_SYG"),
                                      {{QStringLiteral("ShowPositionFilter"), 1}, {QStringLiteral("MultiSelect"), 0}},
                                      {QStringLiteral("SelectedCodes")}, parent);
    if (!result) return;
    const QString code = result->value(QStringLiteral("SelectedCodes")).toStringList().value(0);
    // findData() gives -1 for an unlisted code, which becomes entry 0.
    box->setCurrentIndex(qMax(0, box->findData(code)));
}
