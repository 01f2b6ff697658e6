#pragma once

class Form;
class FormWindow;
class QWidget;

// A dialog of the program: a tool window with a close box only, the dialogs' back colour and no
// owner. Its inside has the given size in twips, which the user cannot change.
FormWindow *createDialogWindow(Form *form, int clientWidthTwips, int clientHeightTwips);

// Fixes the inside at a new size, in pixels.
void fixDialogClientSize(QWidget *window, int widthPixels, int heightPixels);
