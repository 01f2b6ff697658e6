/*
 * Holds the one shared set of message texts, created on first use.
 */
#include "language/MessageTexts.h"

MessageTexts &messageTexts()
{
    static MessageTexts texts;
    return texts;
}
