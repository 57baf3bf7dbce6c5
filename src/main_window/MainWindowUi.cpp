#include "MainWindowUi.h"

#include "Colors.h"
#include "EventLabel.h"
#include "FieldBox.h"
#include "Fonts.h"
#include "IndexList.h"
#include "ShapeOutline.h"
#include "Twips.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

namespace shelfmark {
namespace {

const QColor kLightGray(192, 192, 192);
const QColor kDarkGray(128, 128, 128);
const QColor kCyan(0, 255, 255);
const QColor kCaptionYellow(255, 255, 128);

EventLabel *makeLabel(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *label = new EventLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

// Pictures are shown at their natural size, which is the size given here.
EventLabel *makePicture(QWidget *parent, const QString &name, const QString &resource,
                        const QRect &geometry)
{
    auto *picture = new EventLabel(parent);
    picture->setObjectName(name);
    if (!resource.isEmpty())
        picture->setPixmap(QIcon(resource).pixmap(geometry.size()));
    picture->setGeometry(geometry);
    return picture;
}

struct MenuEntry {
    const char *menu;
    const char *name;
    const char *caption; // nullptr for a separator
    const char *shortcut;
    bool enabled;
    bool checked;
};

// The menu bar as the user sees it, in order; captions keep their trailing blanks.
constexpr MenuEntry kMenuEntries[] = {
    {"mnuFile", "mnuFileBackup", "&Create Backup", nullptr, true, false},
    {"mnuFile", "mnuFileRestore", "&Restore Backup", nullptr, true, false},
    {"mnuFile", "barFile1", nullptr, nullptr, true, false},
    {"mnuFile", "mnuFileExit", "&Exit", nullptr, true, false},
    {"mnuEdit", "mnuEditCopy", "&Copy      ", "Ctrl+C", false, false},
    {"mnuEdit", "mnuEditCut", "C&ut", "Ctrl+X", false, false},
    {"mnuEdit", "mnuEditPaste", "&Paste", "Ctrl+V", false, false},
    {"mnuEdit", "mnuEditDelete", "&Delete", nullptr, false, false},
    {"mnuRecord", "mnuRecordAdd", "&Add ...", "Ctrl+A", true, false},
    {"mnuRecord", "mnuRecordDelete", "&Delete", "Ctrl+D", true, false},
    {"mnuRecord", "mnuRecordSearch", "&Search ...  ", "Ctrl+S", true, false},
    {"mnuRecord", "mnuRecordPrint", "&Print", "Ctrl+P", true, false},
    {"mnuRecord", "barRecord1", nullptr, nullptr, true, false},
    {"mnuRecord", "mnuRecordFirst", "&First", nullptr, true, false},
    {"mnuRecord", "mnuRecordLast", "&Last", nullptr, true, false},
    {"mnuRecord", "mnuRecordPrevious", "P&revious", nullptr, true, false},
    {"mnuRecord", "mnuRecordNext", "&Next ", nullptr, true, false},
    {"mnuRecord", "mnuRecordGoto", "&Goto ...", nullptr, true, false},
    {"mnuRecord", "barRecord2", nullptr, nullptr, true, false},
    {"mnuRecord", "mnuRecordType", "Display records by &Type ...", nullptr, true, false},
    {"mnuRecord", "mnuRecordDisplay", "Display sorted &Index ...", nullptr, true, false},
    {"mnuOption", "mnuOptionNormal", "Font &Normal", nullptr, true, true},
    {"mnuOption", "mnuOptionBold", "Font &Bold", nullptr, true, false},
    {"mnuOption", "mnuOptionItalic", "Font &Italic", nullptr, true, false},
    {"mnuOption", "mnuOptionBar", nullptr, nullptr, true, false},
    {"mnuOption", "mnuOptionIndex", "In&dex Font Bold", nullptr, true, true},
    {"mnuOption", "barOption1", nullptr, nullptr, true, false},
    {"mnuOption", "mnuOptionToolbar", "&Tool Bar", nullptr, true, true},
    {"mnuOption", "mnuOptionStatus", "&Status Bar", nullptr, true, true},
    {"mnuOption", "barOption2", nullptr, nullptr, true, false},
    {"mnuOption", "mnuOptionWhite", "&White background", nullptr, true, false},
    {"mnuAbout", "mnuAboutHelp", "&ShelfMark Help", nullptr, true, false},
    {"mnuAbout", "barAbout1", nullptr, nullptr, true, false},
    {"mnuAbout", "mnuAboutAbout", "&About", nullptr, true, false},
};

struct ToolbarEntry {
    const char *name;
    const char *file;
    int left, top; // inside the panel
    int captionLeft, captionTop, captionWidth;
    const char *caption;
    const char *hint;
    const char *twin;
};

constexpr ToolbarEntry kToolbarEntries[] = {
    {"Backup", "backup", 0, 0, 120, 1500, 615, "Backup", "Make backup of all records.",
     "mnuFileBackup"},
    {"First", "first", 480, 0, 840, 1500, 375, "First", "Goto first record.", "mnuRecordFirst"},
    {"Last", "last", 960, 0, 1320, 1500, 375, "Last", "Goto last record.", "mnuRecordLast"},
    {"Print", "print", 1440, 0, 1800, 1500, 375, "Print", "Print record on default printer.",
     "mnuRecordPrint"},
    {"Delete", "delete", 1920, 0, 2280, 1500, 555, "Delete", "Delete current record.",
     "mnuRecordDelete"},
    {"Sort", "sort", 2400, 0, 2520, 1500, 975, "Display Sort", "Display sorted Index.",
     "mnuRecordDisplay"},
    {"Goto", "goto", 2880, 0, 3300, 1500, 435, "Goto", "Goto a particular record.",
     "mnuRecordGoto"},
    {"Restore", "restore", 0, 480, 240, 2820, 615, "Restore", "Restore backup made previously.",
     "mnuFileRestore"},
    {"Previous", "previous", 480, 480, 840, 2820, 675, "Previous", "Goto previous record.",
     "mnuRecordPrevious"},
    {"Next", "next", 960, 480, 1440, 2820, 375, "Next", "Goto next record.", "mnuRecordNext"},
    {"Search", "search", 1440, 480, 1800, 2820, 600, "Search", "Search for a record.",
     "mnuRecordSearch"},
    {"Add", "add", 1920, 480, 2400, 2820, 375, "Add", "Add a new record.", "mnuRecordAdd"},
    {"Type", "type", 2400, 480, 2520, 2820, 975, "Display Type", "Display records by Type.",
     "mnuRecordType"},
    {"Exit", "exit", 2880, 480, 3480, 2820, 375, "Exit", "Exit application.", "mnuFileExit"},
};

struct FieldEntry {
    Field field;
    const char *box;
    int label; // index of its caption lblLabel(n)
    const char *caption;
    int labelLeft, labelTop;
    int left, top, width, height;
};

constexpr FieldEntry kFieldEntries[] = {
    {Field::Title, "txtTitle", 0, "Title", 4200, 90, 4200, 360, 5055, 375},
    {Field::Author, "txtAuthor", 1, "Author", 4200, 810, 4200, 1080, 3855, 375},
    {Field::Year, "txtYear", 3, "Year", 8280, 810, 8280, 1080, 975, 375},
    {Field::Publisher, "txtPublisher", 2, "Publisher", 4200, 1530, 4200, 1800, 5055, 615},
    {Field::Description, "txtDescription", 4, "Description", 4200, 2490, 4200, 2760, 5055, 1455},
    {Field::ISBN, "txtISBN", 5, "ISBN", 4200, 4290, 4200, 4560, 5055, 375},
    {Field::Type, "txtType", 6, "Type", 4200, 5010, 4200, 5280, 2175, 375},
    {Field::Pages, "txtPages", 7, "No. of pages", 6600, 5010, 6600, 5280, 1215, 375},
    {Field::Price, "txtPrice", 9, "Price", 8040, 5010, 8040, 5280, 1215, 375},
};

} // namespace

void MainWindowUi::build(QMainWindow *window)
{
    canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("frmBookClient"));
    setBackgroundColor(canvas, kLightGray);
    canvas->setMouseTracking(true);
    // The layout reaches down to the status line; keep all of it reachable on a small screen.
    canvas->setMinimumSize(twips(9360), twips(6480));

    imgLogo = makePicture(canvas, QStringLiteral("imgLogo"), QStringLiteral(":/images/logo.svg"),
                          QRect(twips(120), twips(120), 264, 89));
    imgLogo2 = makePicture(canvas, QStringLiteral("imgLogo2"), QStringLiteral(":/images/logo2.svg"),
                           QRect(twips(120), twips(120), 264, 87));
    imgLogo2->hide();
    imgLogo2->setEnabled(false);

    buildToolbar();
    buildFields();

    imgOK = new QPushButton(QStringLiteral("&Update"), canvas);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    imgOK->setGeometry(twipsRect(1560, 5520, 1100, 495));
    imgOK->setFont(programFont(Face::Arial, 9.75, true));
    imgOK->hide();

    buildStatusLine();
    buildMenus(window);

    Timer1 = new QTimer(window);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    QWidget::setTabOrder(box(Field::Title), box(Field::Author));
    QWidget::setTabOrder(box(Field::Author), box(Field::Year));
    QWidget::setTabOrder(box(Field::Year), box(Field::Publisher));
    QWidget::setTabOrder(box(Field::Publisher), box(Field::Description));
    QWidget::setTabOrder(box(Field::Description), box(Field::ISBN));
    QWidget::setTabOrder(box(Field::ISBN), box(Field::Type));
    QWidget::setTabOrder(box(Field::Type), box(Field::Pages));
    QWidget::setTabOrder(box(Field::Pages), box(Field::Price));
    QWidget::setTabOrder(box(Field::Price), lstContents);
    QWidget::setTabOrder(lstContents, imgOK);

    // On a screen smaller than the layout, scroll bars keep every control reachable.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("frmBookScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setWidgetResizable(true);
    scroller->setWidget(canvas);
    window->setCentralWidget(scroller);
}

void MainWindowUi::buildToolbar()
{
    picToolbar = makeLabel(canvas, QStringLiteral("picToolbar"), twipsRect(360, 1800, 3375, 975));
    setBackgroundColor(picToolbar, kLightGray);

    int i = 0;
    for (const ToolbarEntry &entry : kToolbarEntries) {
        ToolbarButton &button = toolbar[i++];
        button.name = QString::fromLatin1(entry.name);
        const QString base = QStringLiteral(":/images/toolbar/") + QLatin1String(entry.file);
        const QRect at(twips(entry.left), twips(entry.top), 32, 32);
        button.up = makePicture(picToolbar, QStringLiteral("img%1Up").arg(button.name),
                                base + QStringLiteral("-up.svg"), at);
        button.up->hide();
        button.down = makePicture(picToolbar, QStringLiteral("img%1Down").arg(button.name),
                                  base + QStringLiteral("-down.svg"), at);
        button.down->hide();
        // The button starts with the released picture of its Up holder.
        button.button =
            makePicture(picToolbar, QStringLiteral("img%1").arg(button.name), QString(), at);
        button.button->setPixmap(button.up->pixmap());
        button.hint = QString::fromLatin1(entry.hint);

        button.caption =
            makeLabel(canvas, QStringLiteral("lbl%1").arg(button.name),
                      twipsRect(entry.captionLeft, entry.captionTop, entry.captionWidth, 225));
        button.caption->setText(QString::fromLatin1(entry.caption));
        button.caption->setAlignment(Qt::AlignCenter);
        button.caption->setFrameStyle(QFrame::Box | QFrame::Plain);
        button.caption->setLineWidth(1);
        button.caption->setFont(programFont(Face::SansSerif, 8.25));
        setBackgroundColor(button.caption, kCaptionYellow);
        button.caption->hide();
    }
}

void MainWindowUi::buildFields()
{
    const QFont captionFont = programFont(Face::Serif, 9.75, true);
    const QFont boxFont = programFont(Face::Arial, 8.25);

    auto makeCaption = [&](int index, const QString &text, int left, int top) {
        EventLabel *label = makeLabel(canvas, QStringLiteral("lblLabel(%1)").arg(index),
                                      twipsRect(left, top, 1095, 255));
        label->setText(text);
        label->setFont(captionFont);
        setTextColor(label, Qt::black);
        label->resize(std::max(label->sizeHint().width(), twips(1095)), twips(255));
        lblLabel[index] = label;
    };

    for (const FieldEntry &entry : kFieldEntries) {
        makeCaption(entry.label, QString::fromLatin1(entry.caption), entry.labelLeft,
                    entry.labelTop);
        const QRect geometry = twipsRect(entry.left, entry.top, entry.width, entry.height);
        auto *shape = new ShapeOutline(kDarkGray, 2, canvas);
        shape->setObjectName(QStringLiteral("Shape%1").arg(static_cast<int>(entry.field) + 1));
        shape->setGeometry(geometry.adjusted(-3, -3, 3, 3));
        fieldShapes[static_cast<int>(entry.field)] = shape;

        auto *box = new FieldBox(fieldWidth(entry.field), canvas);
        box->setObjectName(QString::fromLatin1(entry.box));
        box->setGeometry(geometry);
        box->setFont(boxFont);
        setBackgroundColor(box, kCyan);
        setTextColor(box, Qt::black);
        if (entry.field == Field::Description)
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        boxes[static_cast<int>(entry.field)] = box;
    }
    box(Field::Type)->setEnabled(false);

    makeCaption(8, QStringLiteral("Index"), 360, 2970);
    Shape10 = new ShapeOutline(kDarkGray, 3, canvas);
    Shape10->setObjectName(QStringLiteral("Shape10"));
    Shape10->setGeometry(twipsRect(330, 3210, 3525, 3225));
    Shape11 = new ShapeOutline(kDarkGray, 3, canvas);
    Shape11->setObjectName(QStringLiteral("Shape11"));
    Shape11->setGeometry(twipsRect(330, 2010, 3525, 4485));
    Shape11->hide();

    lstContents = new IndexList(canvas);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    lstContents->setGeometry(twipsRect(360, 3240, 3495, 3180));
    lstContents->setFont(programFont(Face::Arial, 8.25, true));
    setBackgroundColor(lstContents, kCyan);
    setTextColor(lstContents, Qt::black);
}

void MainWindowUi::buildStatusLine()
{
    imgStatus =
        makePicture(canvas, QStringLiteral("imgStatus"), QStringLiteral(":/images/status.svg"),
                    QRect(twips(4200), twips(6000), 337, 29));

    const QFont regular = programFont(Face::SansSerif, 8.25);
    const QFont bold = programFont(Face::SansSerif, 8.25, true);
    lblRecord = makeLabel(canvas, QStringLiteral("lblRecord"), twipsRect(4320, 6120, 1575, 255));
    lblRecord->setFont(regular);
    lblStatus = makeLabel(canvas, QStringLiteral("lblStatus"), twipsRect(6030, 6120, 3135, 255));
    lblStatus->setFont(bold);
    setTextColor(lblStatus, Qt::black);
    lblStatus2 = makeLabel(canvas, QStringLiteral("lblStatus2"), twipsRect(6000, 6120, 3135, 255));
    lblStatus2->setFont(bold);
    setTextColor(lblStatus2, QColor(255, 0, 0));
    lblStatus3 = makeLabel(canvas, QStringLiteral("lblStatus3"), twipsRect(6480, 6120, 2655, 255));
    lblStatus3->setFont(regular);
    lblStatus3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lblStatus3, Qt::black);
}

void MainWindowUi::buildMenus(QMainWindow *window)
{
    QMenuBar *bar = window->menuBar();
    auto addMenu = [&](const char *name, const char *title) {
        QMenu *menu = bar->addMenu(QString::fromLatin1(title));
        menu->setObjectName(QString::fromLatin1(name));
        return menu;
    };
    mnuFile = addMenu("mnuFile", "&File");
    mnuEdit = addMenu("mnuEdit", "&Edit");
    mnuRecord = addMenu("mnuRecord", "&Record");
    mnuOption = addMenu("mnuOption", "&Options");
    mnuAbout = addMenu("mnuAbout", "&Help");

    for (const MenuEntry &entry : kMenuEntries) {
        QMenu *menu = bar->findChild<QMenu *>(QString::fromLatin1(entry.menu));
        QAction *item = entry.caption ? menu->addAction(QString::fromLatin1(entry.caption))
                                      : menu->addSeparator();
        item->setObjectName(QString::fromLatin1(entry.name));
        if (entry.shortcut)
            item->setShortcut(QKeySequence(QString::fromLatin1(entry.shortcut)));
        item->setEnabled(entry.enabled);
        if (menu == mnuOption && entry.caption) {
            item->setCheckable(true);
            item->setChecked(entry.checked);
        }
        actions.append(item);
    }

    // Ctrl+A, Ctrl+D, Ctrl+S and Ctrl+P belong to the window even while a field box has the focus.
    QList<QKeySequence> windowShortcuts;
    for (const char *name :
         {"mnuRecordAdd", "mnuRecordDelete", "mnuRecordSearch", "mnuRecordPrint"})
        windowShortcuts.append(action(QString::fromLatin1(name))->shortcut());
    for (FieldBox *fieldBox : boxes)
        fieldBox->setPassThroughShortcuts(windowShortcuts);

    for (ToolbarButton &button : toolbar)
        button.twin = action(QString::fromLatin1(kToolbarEntries[&button - toolbar.data()].twin));
}

QAction *MainWindowUi::action(const QString &name) const
{
    for (QAction *item : actions) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

ToolbarButton *MainWindowUi::toolbarButton(const QString &name)
{
    for (ToolbarButton &button : toolbar) {
        if (button.name == name || button.button->objectName() == name)
            return &button;
    }
    return nullptr;
}

} // namespace shelfmark
