#pragma once

#include <QString>

class Form;

// The program's own files, in its folder.
namespace ProgramFiles {
QString settings(); // set.ini
QString positions(); // positions.ini
QString handOff(); // running.dat
QString addressHistory(); // URL.ini
QString languageFolder(); // Language/
} // namespace ProgramFiles

// The window-position store: section = the window's number, keys "x" and "y" in twips.
void LoadWindowPosition(Form &window, int number);
void SaveWindowPosition(Form &window, int number);
