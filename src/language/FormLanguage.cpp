/*
 * Builds the language picker, fills its tree from the language list and applies the chosen entry.
 * createWindow makes the controls, and Form_Load then restores the position and adds the nodes. A
 * double click and OK take the same path: the selected node's stored name goes into the player
 * state, the language is applied and the form unloads. More enlarges the window to uncover a
 * second row of buttons.
 */
#include "language/FormLanguage.h"

#include "controls/XpCmdButton.h"
#include "language/LanguageList.h"
#include "language/ModuleLanguage.h"
#include "platform/PlatformServices.h"
#include "platform/Twips.h"
#include "player/Main.h"
#include "player/PlayerState.h"
#include "player/ProgramFiles.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

namespace {

// Loading and saving must use the same number, or the window would not come back where it was
// left.
constexpr int positionNumber = 2;
constexpr int designClientWidth = 3990; // twips
constexpr int designClientHeight = 3690;
constexpr int enlargedHeight = 4545; // outer, after More
constexpr int pictureSide = 8; // pixels
const QColor dialogBack(237, 233, 235);

// The base name a node stands for, kept beside its text.
constexpr int languageNameRole = Qt::UserRole;

// Converts each measure on its own: at 15 twips to the pixel, the OK button's 120, 3240, 1575, 375
// become 8, 216, 105, 25.
QRect designRect(int left, int top, int width, int height)
{
    return QRect(Twips::toPixels(left), Twips::toPixels(top), Twips::toPixels(width),
                 Twips::toPixels(height));
}

// The window is the button's parent, so it owns the button and deletes it; button() later finds it
// there by its object name.
XpCmdButton *addButton(QWidget *window, const QString &name, const QString &caption, int left,
                       int top, int width, int height)
{
    DesignProperties design {{QStringLiteral("Left"), left},
                             {QStringLiteral("Top"), top},
                             {QStringLiteral("Width"), width},
                             {QStringLiteral("Height"), height}};
    // A button without a saved caption shows its name.
    if (!caption.isEmpty())
        design.insert(QStringLiteral("Caption"), caption);
    return new XpCmdButton(name, window, design);
}

} // namespace

FormLanguage::FormLanguage()
    : Form(QStringLiteral("FormLanguage"))
{ }

QPixmap FormLanguage::nodePicture()
{
    // A small globe, pixel by pixel: so few pixels blur when drawn smoothly.
    static const char *const rows[pictureSide] = {
        "..oooo..", //
        ".ollwbo.", //
        "ollbwbbo", //
        "owwwwwwo", //
        "olbbwbbo", //
        "obbbwbdo", //
        ".obbwdo.", //
        "..oooo..", //
    };
    QImage image(pictureSide, pictureSide, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The fill is needed because the '.' cells fall through
    // to the default case and are never written.
    image.fill(Qt::transparent);
    for (int y = 0; y < pictureSide; ++y) {
        for (int x = 0; x < pictureSide; ++x) {
            switch (rows[y][x]) {
            case 'o':
                image.setPixelColor(x, y, QColor(0x1a, 0x3c, 0x8c));
                break;
            case 'l':
                image.setPixelColor(x, y, QColor(0x8c, 0xc2, 0xff));
                break;
            case 'b':
                image.setPixelColor(x, y, QColor(0x3d, 0x7f, 0xe0));
                break;
            case 'd':
                image.setPixelColor(x, y, QColor(0x2a, 0x5c, 0xb4));
                break;
            case 'w':
                image.setPixelColor(x, y, QColor(0xe8, 0xf4, 0xff));
                break;
            default:
                break;
            }
        }
    }
    return QPixmap::fromImage(image);
}

QString FormLanguage::nodeText(const QString &name, const QString &displayName)
{
    return name + QStringLiteral("  ") + displayName;
}

QWidget *FormLanguage::createWindow()
{
    auto *window = new FormWindow(this);
    window->setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setWindowTitle(QStringLiteral("Language"));
    QPalette back = window->palette();
    back.setColor(QPalette::Window, dialogBack);
    window->setPalette(back);
    window->setAutoFillBackground(true);
    QFont font = window->font();
    font.setPointSize(8);
    window->setFont(font);
    // The client area is 3690 twips high, and the second row of buttons starts at 3720, so it
    // stays out of sight until More_Click raises the height.
    window->setFixedSize(Twips::toPixels(designClientWidth), Twips::toPixels(designClientHeight));

    m_tree = new QTreeWidget(window);
    m_tree->setObjectName(QStringLiteral("TreeViewLanguage"));
    m_tree->setGeometry(designRect(120, 120, 3735, 3015));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setRootIsDecorated(false);
    m_tree->setIconSize(QSize(pictureSide, pictureSide));
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lambda drops the clicked item and column; the handler works from the tree's selection,
    // which lets OK_Click call it as well.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { TreeViewLanguage_DblClick(); });

    auto *ok = addButton(window, QStringLiteral("OK"), QString(), 120, 3240, 1575, 375);
    auto *more =
        addButton(window, QStringLiteral("More"), QStringLiteral("More >>"), 3000, 3360, 855, 255);
    auto *download = addButton(window, QStringLiteral("DownloadMyLanguage"),
                               QStringLiteral("Download my language"), 120, 3720, 1935, 375);
    // Clicking it does nothing.
    addButton(window, QStringLiteral("MakeMyLanguage"), QStringLiteral("Make my language"), 2160,
              3720, 1695, 375);
    connect(ok, &XpCmdButton::Click, this, &FormLanguage::OK_Click);
    connect(more, &XpCmdButton::Click, this, &FormLanguage::More_Click);
    connect(download, &XpCmdButton::Click, this, &FormLanguage::DownloadMyLanguage_Click);
    return window;
}

void FormLanguage::Form_Load()
{
    LoadWindowPosition(*this, positionNumber);
    fillList();
}

void FormLanguage::Form_Unload()
{
    SaveWindowPosition(*this, positionNumber);
}

void FormLanguage::fillList()
{
    const QIcon picture(nodePicture());
    for (const LanguageList::Entry &language : LanguageList::languages()) {
        // Passing the tree as parent appends the node at the top level and gives the tree
        // ownership. m_tree must already be set by createWindow.
        auto *node = new QTreeWidgetItem(m_tree);
        node->setText(0, nodeText(language.name, language.displayName));
        node->setIcon(0, picture);
        // The visible text joins two names, so the base name is stored separately and need not be
        // cut out of it again.
        node->setData(0, languageNameRole, language.name);
    }
}

void FormLanguage::TreeViewLanguage_DblClick()
{
    QTreeWidget *tree = TreeViewLanguage();
    const QList<QTreeWidgetItem *> selected =
        tree ? tree->selectedItems() : QList<QTreeWidgetItem *>();
    // Without a chosen node there is no language to take.
    if (selected.isEmpty())
        return;
    // The name must be set before ApplyLanguage, because the language file's path is built from
    // LanguageName at every read. Unload comes last, once nothing more is needed from the tree.
    playerState().LanguageName = selected.first()->data(0, languageNameRole).toString();
    ApplyLanguage();
    Unload();
}

void FormLanguage::OK_Click()
{
    TreeViewLanguage_DblClick();
}

void FormLanguage::More_Click()
{
    QWidget *w = window();
    if (!w)
        return;
    // Fixed in size, but for this step.
    w->setMinimumSize(0, 0);
    w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setHeight(enlargedHeight);
    w->setFixedSize(w->size());
}

void FormLanguage::DownloadMyLanguage_Click()
{
    services().openInBrowser(Main::makerSite() + QStringLiteral("/language/download.htm"));
}

QTreeWidget *FormLanguage::TreeViewLanguage()
{
    // window() has to run before m_tree is read, since loading the form is what creates the tree.
    // The QPointer yields null once the tree is gone.
    return window() ? m_tree.data() : nullptr;
}

XpCmdButton *FormLanguage::button(const QString &name)
{
    QWidget *w = window();
    // Only direct children are searched, which is where addButton puts them. An unknown name gives
    // nullptr, so callers must check the result.
    return w ? w->findChild<XpCmdButton *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}
