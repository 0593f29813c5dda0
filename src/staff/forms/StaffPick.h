#pragma once

class QComboBox;
class QWidget;

// The button beside an employee drop-down when staff are picked by
// position: opens the staff picker with the position filter shown and
// selects the first chosen employee in the box (the empty entry when the
// box does not list that employee).
void PickStaffInto(QComboBox *box, QWidget *parent);
