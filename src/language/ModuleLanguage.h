#pragma once

// Loads the texts of the language named by LanguageName into the main window, the localised
// dialogs and the message texts, and shows the language's welcome movie while no movie is open.
// Every text is read anew from the file; a missing file, section or key gives its default.
void ApplyLanguage();

// The steps of ApplyLanguage, in the order it runs them. Later steps copy texts that earlier
// ones set (tooltips and dialog titles are copies of menu captions).
void LanguageMainMenu(); // the menu captions, section "Menu"
void LanguageMainWindow(); // labels, check-box captions and button tooltips, section "Windows"
void LanguageDialogTitles(); // dialog titles copied from menu captions
void LanguageMessages(); // MsgError and Msg1 to Msg12, section "Messages"
void LanguageStartMovie(); // the welcome movie, only while no movie is open
void LanguageFormSpeed(); // the speed dialog, sections "Windows" and "Tooltips"
void LanguageFormFullscreen(); // the full-screen window's tooltips and go-to box
void LanguageFormManualControl(); // the manual-control dialog
void LanguageFormLastPlayed(); // the recovery window's title and buttons
void LanguageFormPercentLoaded2(); // the load-progress window and the unit words
void LanguageFormOpen_URL(); // the open-address dialog; copies the speed dialog's OK and Cancel
