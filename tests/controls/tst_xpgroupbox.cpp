/*
 * Checks how an XpGroupBox paints its frame and caption and which mouse events it raises. The
 * painting tests render a box from makeBox() and compare single pixels with dialogBack or test
 * them with isLine(), so that constant and the BackColor in makeBox() have to stay the same
 * colour. Probe points come from topLineRow() and captionRect() where they depend on the font.
 */
#include "ControlTestKit.h"

#include "controls/XpGroupBox.h"

using namespace ControlTestKit;

namespace {

const QColor dialogBack(237, 233, 235);

XpGroupBox *makeBox(QWidget *parent, const QString &caption)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels keeps the caption's height independent of the screen's resolution.
    font.setPixelSize(11);
    // An OLE colour has red in its lowest byte: 0x00EBE9ED is red 0xED = 237, green 0xE9 = 233 and
    // blue 0xEB = 235, which is dialogBack.
    auto *box = new XpGroupBox(QStringLiteral("Fsettings"), parent,
                               {{QStringLiteral("BackColor"), 0x00EBE9ED},
                                {QStringLiteral("Font"), font},
                                {QStringLiteral("Caption"), caption}});
    box->setGeometry(10, 10, 160, 90);
    return box;
}

// The back colour has a lightness of (237 + 233) / 2 = 235. The limit of 225 keeps faint smoothing
// pixels from counting as part of the line.
bool isLine(const QColor &c)
{
    return c != dialogBack && c.lightness() < 225;
}

} // namespace

class TestXpGroupBox : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void frameAtHalfTheCaptionHeight();
    void captionBreaksTheTopLine();
    void largerFontMovesTheLineDown();
    void growingLeavesNoOldLines();
    void disabledGreysOnlyTheCaption();
    void clickOnlyOnTheCaption();
    void designValues();
};

void TestXpGroupBox::frameAtHalfTheCaptionHeight()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QString());
    // An empty caption still has the height of its font, so the row can be worked out without
    // text. The division rounds down: a height of 13 would give row 6.
    const int hL = box->captionRect().height();
    const int h = hL / 2;
    QCOMPARE(box->topLineRow(), h);
    const QImage image = render(box);
    const int W = box->width();
    const int H = box->height();
    // Rows above the line keep the back colour; the line runs along row h and the bottom row.
    for (int y = 0; y < h; ++y)
        QCOMPARE(image.pixelColor(W / 2, y), dialogBack);
    QVERIFY(isLine(image.pixelColor(W / 2, h)));
    QVERIFY(isLine(image.pixelColor(W / 2, H - 1)));
    // Side lines from h + 3 down to the bottom corners.
    QVERIFY(isLine(image.pixelColor(0, h + 3)));
    QVERIFY(isLine(image.pixelColor(W - 1, H - 4)));
    QVERIFY(isLine(image.pixelColor(0, (h + H) / 2)));
    // Corners are rounded: their very corner pixels stay clear.
    QCOMPARE(image.pixelColor(0, h), dialogBack);
    QCOMPARE(image.pixelColor(W - 1, H - 1), dialogBack);
    // Inside is clear.
    QCOMPARE(image.pixelColor(W / 2, H / 2), dialogBack);
}

void TestXpGroupBox::captionBreaksTheTopLine()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QStringLiteral("Show this window when:"));
    const QRect caption = box->captionRect();
    QCOMPARE(caption.topLeft(), QPoint(15, 0));
    const QImage image = render(box);
    const int h = box->topLineRow();
    // Before the caption and after it the line shows; within it only the caption's own pixels.
    QVERIFY(isLine(image.pixelColor(10, h)));
    QVERIFY(isLine(image.pixelColor(caption.right() + 3, h)));
    const QColor ink = darkest(image, caption);
    QVERIFY2(cool(ink) && ink.blue() > 150, qPrintable(ink.name()));
    int lineInGap = 0;
    // right() is the last column inside the rectangle, so the loop covers the whole caption. A
    // pixel in exactly the line's colour from column 10 would mean that the line runs on behind
    // the text.
    for (int x = caption.left(); x <= caption.right(); ++x)
        if (image.pixelColor(x, h) == image.pixelColor(10, h))
            ++lineInGap;
    QCOMPARE(lineInGap, 0);
}

void TestXpGroupBox::largerFontMovesTheLineDown()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QStringLiteral("Speed"));
    const int before = box->topLineRow();
    QFont big = box->Font();
    big.setPixelSize(24);
    box->setFont(big);
    const int after = box->topLineRow();
    QVERIFY(after > before);
    const QImage image = render(box);
    // Column 160 / 2 + 40 = 120 lies to the right of the caption, where the line shows. The old
    // row has to be back colour there again.
    QVERIFY(isLine(image.pixelColor(box->width() / 2 + 40, after)));
    QCOMPARE(image.pixelColor(box->width() / 2 + 40, before), dialogBack);
}

void TestXpGroupBox::growingLeavesNoOldLines()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QString());
    // At 100 x 60 the right line is column 99 and the bottom line row 59. After growing, both
    // places must be clear and the right line must be at column 149.
    box->resize(100, 60);
    box->resize(150, 90);
    const QImage image = render(box);
    QCOMPARE(image.pixelColor(99, 40), dialogBack);
    QCOMPARE(image.pixelColor(50, 59), dialogBack);
    QVERIFY(isLine(image.pixelColor(149, 40)));
}

void TestXpGroupBox::disabledGreysOnlyTheCaption()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QStringLiteral("Custom"));
    const QImage enabled = render(box);
    box->setEnabled(false);
    const QImage disabled = render(box);
    const QColor grey = darkest(disabled, box->captionRect());
    QVERIFY2(qAbs(grey.red() - 161) < 16 && qAbs(grey.blue() - 146) < 16, qPrintable(grey.name()));
    const int h = box->topLineRow();
    // Column 150 of the top line and row 50 of the left line stand for the frame, which must not
    // change with the caption.
    QCOMPARE(disabled.pixelColor(box->width() - 10, h), enabled.pixelColor(box->width() - 10, h));
    QCOMPARE(disabled.pixelColor(0, 50), enabled.pixelColor(0, 50));
    box->setEnabled(true);
    QVERIFY(sameImage(render(box), enabled));
}

void TestXpGroupBox::clickOnlyOnTheCaption()
{
    Rig rig;
    XpGroupBox *box = makeBox(&rig.window, QStringLiteral("Speed"));
    rig.show();
    QStringList log;
    connect(box, &XpGroupBox::MouseDown, box, [&](int b, int, float x, float y) {
        log << QStringLiteral("MouseDown(%1,%2,%3)").arg(b).arg(x).arg(y);
    });
    connect(box, &XpGroupBox::MouseUp, box,
            [&](int b, int, float, float) { log << QStringLiteral("MouseUp(%1)").arg(b); });
    connect(box, &XpGroupBox::Click, box, [&] { log << QStringLiteral("Click"); });
    connect(box, &XpGroupBox::DblClick, box, [&] { log << QStringLiteral("DblClick"); });
    // Away from the caption, press and release are reported in the box's coordinates but no Click
    // follows.
    rig.click(box, {80, 50});
    rig.click(box, {0, 50}); // on the frame's line
    QCOMPARE(log,
             QStringList({"MouseDown(1,80,50)", "MouseUp(1)", "MouseDown(1,0,50)", "MouseUp(1)"}));
    log.clear();
    // With the caption at (15, 0) this is (18, 4) in the box and (3, 4) in the caption.
    const QPoint onCaption = box->captionRect().topLeft() + QPoint(3, 4);
    rig.click(box, onCaption);
    // Over the caption the coordinates are the caption's own.
    QCOMPARE(log, QStringList({"MouseDown(1,3,4)", "MouseUp(1)", "Click"}));
    log.clear();
    // Stands for the second press of a double click. It raises DblClick in place of MouseDown, and
    // the release after it brings no further Click.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(onCaption),
                      QPointF(box->mapToGlobal(onCaption)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(box, &twice);
    rig.release(box, onCaption);
    QCOMPARE(log, QStringList({"DblClick", "MouseUp(1)"}));
}

void TestXpGroupBox::designValues()
{
    Rig rig;
    auto *plain = new XpGroupBox(QStringLiteral("Fcustom"), &rig.window);
    QCOMPARE(plain->Caption(), QStringLiteral("Fcustom"));
    // 65535 is 0x00FFFF, full red and green without blue, hence the yellow expected below.
    QCOMPARE(plain->BackColor(), OleColor(65535));
    QCOMPARE(render(plain).pixelColor(plain->width() / 2, plain->height() / 2),
             QColor(255, 255, 0));
    // A caption saved as empty stays empty and is not replaced by the name. The high bit of
    // 0x8000000F marks a system colour, here the button face; the number is too large for a signed
    // 32-bit int, hence qint64. The text False counts as false.
    auto *empty = new XpGroupBox(QStringLiteral("Frame"), &rig.window,
                                 {{QStringLiteral("caption"), QString()},
                                  {QStringLiteral("BACKCOLOR"), qint64(0x8000000F)},
                                  {QStringLiteral("Enabled"), QStringLiteral("False")}});
    QCOMPARE(empty->Caption(), QString());
    QVERIFY(!empty->Enabled());
    QCOMPARE(render(empty).pixelColor(empty->width() / 2, empty->height() / 2),
             OleColors::toQColor(OleColors::buttonFace));
}

QTEST_MAIN(TestXpGroupBox)
#include "tst_xpgroupbox.moc"
