#pragma once

#include <QString>

// The current language's message texts and unit words. They hold the English texts from the
// start, so a message shown before the first language is applied is never empty.
struct MessageTexts
{
    QString MsgError = QStringLiteral("error");
    QString Msg1 = QStringLiteral("Please open a SWF file first.");
    QString Msg2 =
        QStringLiteral("This isn't a SWF Movie(.swf) or it is damaged.Select another one please.");
    QString Msg3 = QStringLiteral("Input a number please.");
    QString Msg4 =
        QStringLiteral("The number of seconds must be greater than 0.Please input another number.");
    QString Msg5 =
        QStringLiteral("The number of frames must be greater than 0.Please input another number.");
    QString Msg6 = QStringLiteral("Are you sure to clear all the URLs?");
    QString Msg7 = QStringLiteral("Are you sure to download the SWF Movie now?");
    QString Msg8 = QStringLiteral("Please input an URL");
    QString Msg9 =
        QStringLiteral("Zevra couldn't get the SWF Movie or it is damaged or it is not a SWF "
                       "Movie(.swf).Please check the URL or the network.");
    QString Msg10 = QStringLiteral("The number of  seconds  is too large.");
    QString Msg11 = QStringLiteral("Input a number please.");
    QString Msg12 = QStringLiteral("The number must be between 1 and 96.");
    QString UnitFramesPerSecond = QStringLiteral("frame(s)/second");
    QString UnitSeconds = QStringLiteral("second(s)");
    QString UnitMinutes = QStringLiteral("minute(s)");

    // "Zevra " followed by the word for error: the title of most message boxes.
    QString errorTitle() const { return QStringLiteral("Zevra ") + MsgError; }
};

MessageTexts &messageTexts();
