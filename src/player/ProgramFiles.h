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

// A window no larger than the usable part of a screen, with its title bar on a screen: a size or
// place read from a damaged or foreign file never puts a window out of reach.
void keepWindowOnScreen(Form &window);
