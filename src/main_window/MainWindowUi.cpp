#include "MainWindowUi.h"

#include "ButtonPanel.h"
#include "Colors.h"
#include "CommandTable.h"
#include "EventLabel.h"
#include "FieldBox.h"
#include "FieldNames.h"
#include "Fonts.h"
#include "IndexList.h"
#include "MenuItemAccessible.h"
#include "PictureButton.h"
#include "PushButton.h"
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

// The parent owns the label, so callers keep a bare pointer and never delete it. The geometry
// counts from the parent's corner, not the window's.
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
    // Without a resource name the label stays empty but still takes its place.
    if (!resource.isEmpty())
        picture->setPixmap(QIcon(resource).pixmap(geometry.size()));
    picture->setGeometry(geometry);
    return picture;
}

// Positions and sizes are in twips, counted from the canvas corner. The label number is separate
// from the field's own value: Publisher has caption 2 and Year caption 3, although Year comes
// first among the fields.
struct FieldEntry {
    Field field;
    const char *box;
    int label; // index of its caption lblLabel(n)
    int labelLeft, labelTop;
    int left, top, width, height;
};

// Caption numbers run from 0 to 9 without 8, which buildFields gives to the caption of the index
// list. A number used twice would overwrite a pointer in lblLabel.
constexpr FieldEntry kFieldEntries[] = {
    {Field::Title, "txtTitle", 0, 4200, 90, 4200, 360, 5055, 375},
    {Field::Author, "txtAuthor", 1, 4200, 810, 4200, 1080, 3855, 375},
    {Field::Year, "txtYear", 3, 8280, 810, 8280, 1080, 975, 375},
    {Field::Publisher, "txtPublisher", 2, 4200, 1530, 4200, 1800, 5055, 615},
    {Field::Description, "txtDescription", 4, 4200, 2490, 4200, 2760, 5055, 1455},
    {Field::ISBN, "txtISBN", 5, 4200, 4290, 4200, 4560, 5055, 375},
    {Field::Type, "txtType", 6, 4200, 5010, 4200, 5280, 2175, 375},
    {Field::Pages, "txtPages", 7, 6600, 5010, 6600, 5280, 1215, 375},
    {Field::Price, "txtPrice", 9, 8040, 5010, 8040, 5280, 1215, 375},
};

} // namespace

// To be called once, before any lookup. The tab order needs the boxes, list, toolbar panel and
// Update button to exist, so it is set after the build steps.
void MainWindowUi::build(QMainWindow *window)
{
    canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("frmBookClient"));
    setBackgroundColor(canvas, colors::lightGray);
    // Without tracking, the canvas would get mouse moves only while a button is held down.
    canvas->setMouseTracking(true);
    // The layout reaches down to the status line; keep all of it reachable on a small screen.
    canvas->setMinimumSize(twips(9360), twips(6480));

    imgLogo = makePicture(canvas, QStringLiteral("imgLogo"), QStringLiteral(":/images/logo.svg"),
                          QRect(twips(120), twips(120), 264, 89));
    imgLogo2 = makePicture(canvas, QStringLiteral("imgLogo2"), QStringLiteral(":/images/logo2.svg"),
                           QRect(twips(120), twips(120), 264, 87));
    // Both logos start at the same corner, so only one may show at a time; being disabled, the
    // second also takes no mouse clicks.
    imgLogo2->hide();
    imgLogo2->setEnabled(false);
    // Pictures have no text of their own for a screen reader to read.
    imgLogo->setAccessibleName(QStringLiteral("ShelfMark logo"));
    imgLogo->setAccessibleDescription(
        QStringLiteral("Books on a shelf, one marked with a ribbon."));
    imgLogo2->setAccessibleName(QStringLiteral("ShelfMark logo by moonlight"));

    buildToolbar();
    buildFields();

    imgOK = new PushButton(QStringLiteral("&Update"), canvas);
    imgOK->setObjectName(QStringLiteral("imgOK"));
    // This place lies inside the index list's area, 360 to 3855 twips across and 3240 to 6420
    // down. The button therefore starts hidden and is shown only while editing has hidden the
    // list.
    imgOK->setGeometry(twipsRect(1560, 5520, 1100, 495));
    imgOK->setFont(programFont(Face::Arial, 9.75, true));
    imgOK->hide();

    buildStatusLine();
    buildMenus(window);

    // The timer is only created here, with no interval and not started; the window owns it.
    Timer1 = new QTimer(window);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Each call places its second widget right after its first, so the chain has to be laid from
    // front to back. Tab skips a disabled box, as the Type box is at the start.
    QWidget::setTabOrder(box(Field::Title), box(Field::Author));
    QWidget::setTabOrder(box(Field::Author), box(Field::Year));
    QWidget::setTabOrder(box(Field::Year), box(Field::Publisher));
    QWidget::setTabOrder(box(Field::Publisher), box(Field::Description));
    QWidget::setTabOrder(box(Field::Description), box(Field::ISBN));
    QWidget::setTabOrder(box(Field::ISBN), box(Field::Type));
    QWidget::setTabOrder(box(Field::Type), box(Field::Pages));
    QWidget::setTabOrder(box(Field::Pages), box(Field::Price));
    QWidget::setTabOrder(box(Field::Price), lstContents);
    // The toolbar panel takes its turn in the keyboard order, between the list and Update.
    picToolbar->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(lstContents, picToolbar);
    QWidget::setTabOrder(picToolbar, imgOK);

    // On a screen smaller than the layout, scroll bars keep every control reachable.
    auto *scroller = new QScrollArea;
    scroller->setObjectName(QStringLiteral("frmBookScroller"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setFocusPolicy(Qt::NoFocus);
    // The canvas grows with the window but never below its minimum size; from there on the scroll
    // bars appear.
    scroller->setWidgetResizable(true);
    scroller->setWidget(canvas);
    window->setCentralWidget(scroller);
}

void MainWindowUi::buildToolbar()
{
    // The panel is a toolbar to the keyboard and to assistive technology.
    picToolbar = new ButtonPanel(canvas);
    picToolbar->setObjectName(QStringLiteral("picToolbar"));
    picToolbar->setGeometry(twipsRect(360, 1800, 3375, 975));
    setBackgroundColor(picToolbar, colors::lightGray);
    picToolbar->setAccessibleName(QStringLiteral("Toolbar"));

    // Counts only the rows that have a button. The command table must hold exactly fourteen of
    // them: one more would run past the array, one fewer would leave an entry without the command
    // that buildMenus reads.
    int i = 0;
    for (const Command &command : commandTable()) {
        const ToolbarPlace &entry = command.toolbar;
        if (!entry.button)
            continue;
        ToolbarButton &button = toolbar[i++];
        // Keeps the address of the row, not a copy; buildMenus reads the command's name through it
        // later.
        button.command = &command;
        button.name = QString::fromLatin1(entry.button);
        // One picture entry stands for two files, told apart by the endings -up.svg and -down.svg.
        const QString base = QStringLiteral(":/images/toolbar/") + QLatin1String(entry.picture);
        const QRect at(twips(entry.left), twips(entry.top), 32, 32);
        button.up = makePicture(picToolbar, QStringLiteral("img%1Up").arg(button.name),
                                base + QStringLiteral("-up.svg"), at);
        button.up->hide();
        button.down = makePicture(picToolbar, QStringLiteral("img%1Down").arg(button.name),
                                  base + QStringLiteral("-down.svg"), at);
        button.down->hide();
        // The button starts with the released picture of its Up holder.
        button.button = new PictureButton(picToolbar);
        button.button->setObjectName(QStringLiteral("img%1").arg(button.name));
        button.button->setGeometry(at);
        button.button->setPixmap(button.up->pixmap());
        button.hint = QString::fromLatin1(entry.hint);
        // A screen reader says what the hover caption and the status hint show.
        button.button->setAccessibleName(QString::fromLatin1(entry.caption));
        button.button->setAccessibleDescription(button.hint);

        // The caption is a child of the canvas, not of the panel, so the panel's edges do not clip
        // it and its place is counted from the canvas corner.
        button.caption =
            makeLabel(canvas, QStringLiteral("lbl%1").arg(button.name),
                      twipsRect(entry.captionLeft, entry.captionTop, entry.captionWidth, 225));
        button.caption->setText(QString::fromLatin1(entry.caption));
        button.caption->setAlignment(Qt::AlignCenter);
        button.caption->setFrameStyle(QFrame::Box | QFrame::Plain);
        button.caption->setLineWidth(1);
        button.caption->setFont(programFont(Face::SansSerif, 8.25));
        setBackgroundColor(button.caption, colors::paleYellow);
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
        // Needs the text and font set first, as the size hint depends on both. A caption wider
        // than 1095 twips widens its label instead of being cut off; a shorter one keeps the 1095.
        label->resize(std::max(label->sizeHint().width(), twips(1095)), twips(255));
        lblLabel[index] = label;
        return label;
    };

    for (const FieldEntry &entry : kFieldEntries) {
        EventLabel *caption =
            makeCaption(entry.label, QString::fromLatin1(fieldNames(entry.field).caption),
                        entry.labelLeft, entry.labelTop);
        const QRect geometry = twipsRect(entry.left, entry.top, entry.width, entry.height);
        // The outline reaches three pixels beyond the box on each side. It is made before the box
        // because later siblings lie on top; the other way round it would cover the box.
        auto *shape = new ShapeOutline(colors::darkGray, 2, canvas);
        // Names count from one while fields count from zero: Title gets Shape1 and Price Shape9,
        // which leaves Shape10 and Shape11 for the list.
        shape->setObjectName(QStringLiteral("Shape%1").arg(static_cast<int>(entry.field) + 1));
        shape->setGeometry(geometry.adjusted(-3, -3, 3, 3));
        fieldShapes[static_cast<int>(entry.field)] = shape;

        auto *box = new FieldBox(fieldWidth(entry.field), canvas);
        box->setObjectName(QString::fromLatin1(entry.box));
        box->setGeometry(geometry);
        box->setFont(boxFont);
        setBackgroundColor(box, colors::cyan);
        setTextColor(box, Qt::black);
        if (entry.field == Field::Description)
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // Stored under the field's value, which is the index box() uses, whatever the order of the
        // table.
        boxes[static_cast<int>(entry.field)] = box;
        // The caption names its box to a screen reader; its own text stays what it reads.
        caption->setBuddy(box);
    }
    // A disabled box takes no typing, so it cannot start an edit. A double-click on the status
    // picture switches it on and off.
    box(Field::Type)->setEnabled(false);

    makeCaption(8, QStringLiteral("Index"), 360, 2970);
    Shape10 = new ShapeOutline(colors::darkGray, 3, canvas);
    Shape10->setObjectName(QStringLiteral("Shape10"));
    Shape10->setGeometry(twipsRect(330, 3210, 3525, 3225));
    // The alternative frame for when the toolbar is switched off: it starts 1200 twips higher than
    // Shape10, in the space of the panel. Only one of the two frames is meant to show.
    Shape11 = new ShapeOutline(colors::darkGray, 3, canvas);
    Shape11->setObjectName(QStringLiteral("Shape11"));
    Shape11->setGeometry(twipsRect(330, 2010, 3525, 4485));
    Shape11->hide();

    lstContents = new IndexList(canvas);
    lstContents->setObjectName(QStringLiteral("lstContents"));
    lstContents->setGeometry(twipsRect(360, 3240, 3495, 3180));
    lstContents->setFont(programFont(Face::Arial, 8.25, true));
    setBackgroundColor(lstContents, colors::cyan);
    setTextColor(lstContents, Qt::black);
    // A list takes no name from a caption beside it; it gets its caption's text.
    lstContents->setAccessibleName(lblLabel[8]->text());
}

void MainWindowUi::buildStatusLine()
{
    imgStatus =
        makePicture(canvas, QStringLiteral("imgStatus"), QStringLiteral(":/images/status.svg"),
                    QRect(twips(4200), twips(6000), 337, 29));
    imgStatus->setAccessibleName(QStringLiteral("Status line"));

    const QFont regular = programFont(Face::SansSerif, 8.25);
    const QFont bold = programFont(Face::SansSerif, 8.25, true);
    lblRecord = makeLabel(canvas, QStringLiteral("lblRecord"), twipsRect(4320, 6120, 1575, 255));
    lblRecord->setFont(regular);
    // Long counts wrap onto a second line below the panel rather than run under the hint.
    lblRecord->setWordWrap(true);
    lblRecord->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStatus = makeLabel(canvas, QStringLiteral("lblStatus"), twipsRect(6030, 6120, 3135, 255));
    lblStatus->setFont(bold);
    setTextColor(lblStatus, Qt::black);
    lblStatus2 = makeLabel(canvas, QStringLiteral("lblStatus2"), twipsRect(6000, 6120, 3135, 255));
    lblStatus2->setFont(bold);
    setTextColor(lblStatus2, colors::red);
    lblStatus3 = new ClockLabel(canvas);
    lblStatus3->setObjectName(QStringLiteral("lblStatus3"));
    lblStatus3->setGeometry(twipsRect(6480, 6120, 2655, 255));
    lblStatus3->setFont(regular);
    lblStatus3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setTextColor(lblStatus3, Qt::black);
    // The editing message reaches under the clock, which keeps running in light grey meanwhile:
    // the message lies above it.
    lblStatus2->raise();
    // Descriptions only: a label's name is its text, which must stay what a reader hears (but for
    // the clock, ClockLabel).
    lblRecord->setAccessibleDescription(QStringLiteral("Record number"));
    lblStatus->setAccessibleDescription(QStringLiteral("Hint"));
    lblStatus2->setAccessibleDescription(QStringLiteral("Editing"));
}

void MainWindowUi::buildMenus(QMainWindow *window)
{
    // The captions keep their padding on screen; a reader hears them without it.
    installMenuItemAccessibility();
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

    for (const Command &entry : commandTable()) {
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

    // The window's shortcuts work while a field box has the focus: Ctrl+A adds rather than
    // selects all, and while editing Ctrl+C, Ctrl+X and Ctrl+V run the Edit menu's items rather
    // than the box's own. A key whose item is off is still the box's own key.
    QList<QKeySequence> windowShortcuts;
    for (const Command &entry : commandTable()) {
        if (entry.shortcut)
            windowShortcuts.append(action(QString::fromLatin1(entry.name))->shortcut());
    }
    for (FieldBox *fieldBox : boxes)
        fieldBox->setPassThroughShortcuts(windowShortcuts);

    for (ToolbarButton &button : toolbar)
        button.twin = action(QString::fromLatin1(button.command->name));
}

// Compares the whole name, case included, and returns null when nothing matches. Callers such as
// EnterEditing use the result unchecked, so a renamed command has to be renamed there as well.
QAction *MainWindowUi::action(const QString &name) const
{
    for (QAction *item : actions) {
        if (item->objectName() == name)
            return item;
    }
    return nullptr;
}

// Accepts the bare name or the object name: "Add" and "imgAdd" find the same entry. It must not
// run before build(), as the comparison reads through each entry's button pointer. The result
// points into the array and is null for an unknown name.
const ToolbarButton *MainWindowUi::toolbarButton(const QString &name) const
{
    for (const ToolbarButton &button : toolbar) {
        if (button.name == name || button.button->objectName() == name)
            return &button;
    }
    return nullptr;
}

} // namespace shelfmark
