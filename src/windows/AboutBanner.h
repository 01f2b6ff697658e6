#pragma once

#include <QImage>

// The About box's banner, drawn for this program: the name beside a play sign on striped blue.
QImage drawAboutBanner(); // 296 x 170 pixels
