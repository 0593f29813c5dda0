#pragma once

class QWidget;

// Enter in a data-entry window moves to the next field, as Tab does. On a
// button Enter still presses it. Installed once on a window, after its fields
// exist; a field that wants Enter for itself takes it with its own filter,
// installed afterwards.
void InstallEnterAsTab(QWidget *window);
