// How the dialogs' controls look: a disabled caption is drawn differently from an enabled one,
// and a control inside a frame has the dialog's font, not the frame's caption font.
#include "ScriptedPlatform.h"

#include "MessageBox.h"

#include "AboutBox.h"
#include "AddDialog.h"
#include "GotoDialog.h"
#include "PrintDialog.h"
#include "SearchDialog.h"
#include "SortDialog.h"
#include "TypeDialog.h"
#include "YesNoDialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTextLayout>

#include <memory>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// Any name without a branch here gives AboutBox, which is how "frmAbout" gets its dialog. Callers
// declare the platform before the dialog, so the platform is destroyed last and outlives the
// dialog that was given it.
std::unique_ptr<QDialog> makeDialog(const QString &name, Platform &platform)
{
    if (name == QLatin1String("frmPrint"))
        return std::make_unique<PrintDialog>(platform);
    if (name == QLatin1String("frmSearch"))
        return std::make_unique<SearchDialog>(platform);
    if (name == QLatin1String("frmGoto"))
        return std::make_unique<GotoDialog>(platform);
    if (name == QLatin1String("frmSort"))
        return std::make_unique<SortDialog>(platform);
    if (name == QLatin1String("frmType"))
        return std::make_unique<TypeDialog>(platform);
    if (name == QLatin1String("frmAdd"))
        return std::make_unique<AddDialog>(platform);
    if (name == QLatin1String("frmNext"))
        return std::make_unique<YesNoDialog>();
    return std::make_unique<AboutBox>();
}

// The part of the control its caption is drawn in: a check box's or option button's indicator
// is greyed by the style in any case.
QRect captionArea(QWidget *control)
{
    auto *button = qobject_cast<QAbstractButton *>(control);
    const bool check = qobject_cast<QCheckBox *>(control) != nullptr;
    // Labels and push buttons are taken whole. Only check boxes and option buttons have an
    // indicator to leave out.
    if (!button || (!check && !qobject_cast<QRadioButton *>(control)))
        return control->rect();
    QStyleOptionButton option;
    option.initFrom(button);
    // initFrom copies the widget's general state, such as its rectangle and font metrics, but not
    // the text, which is set by hand.
    option.text = button->text();
    return control->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
}

// The room a control's caption has, and the width its text takes there.
struct CaptionRoom {
    // Both stay 0 for a control without a text caption, so the check needed > available passes it.
    int needed = 0;
    int available = 0;
};

// Measures a label by its widest line, or by its height if it wraps, and a button by its text's
// width against the part the style leaves for contents. Other widgets, group boxes among them,
// come back as 0 and 0; captionsFitTheirControls measures the frames' titles itself.
CaptionRoom roomOf(QWidget *control)
{
    CaptionRoom room;
    if (auto *label = qobject_cast<QLabel *>(control)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return room;
        const QRect inside = label->contentsRect();
        if (label->wordWrap()) {
            // A wrapped caption needs the height its lines take at its width.
            room.needed = label->heightForWidth(label->width());
            room.available = label->height();
        } else {
            // Line breaks in the text are kept when nothing wraps, so the lines are measured one
            // by one and the widest counts: "Ab\nAbcd" needs the width of "Abcd".
            for (const QString &line : label->text().split(u'\n'))
                room.needed = std::max(room.needed, label->fontMetrics().horizontalAdvance(line));
            room.available = inside.width();
        }
        return room;
    }
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (!button || button->text().isEmpty())
        return room;
    QString text = button->text();
    // An ampersand that marks a shortcut takes no room, while a doubled one is drawn as one. The
    // pattern drops an ampersand not followed by another: "&Print" becomes "Print" and "R&&D"
    // becomes "R&D".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    room.needed = button->fontMetrics().horizontalAdvance(text);
    if (qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button)) {
        // The area the style reports may reach past the button's edge, where nothing is drawn, so
        // only the part inside the button counts.
        room.available = captionArea(button).intersected(button->rect()).width();
    } else {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        room.available =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    }
    return room;
}

// Leaves the control in the state it was drawn in; the caller must put the earlier state back. The
// control need not be on screen, as grab renders it directly.
QImage drawnCaption(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    return control->grab(captionArea(control)).toImage();
}

} // namespace

// Qt Test runs each test slot once for every row of the slot with the same name plus _data. Each
// run builds its own dialog or box, so no state passes from one row to the next.
class TestDialogLook : public QObject
{
    Q_OBJECT

private slots:
    void disabledCaptionsLookDisabled_data();
    void disabledCaptionsLookDisabled();
    void framedControlsTakeTheDialogFont_data();
    void framedControlsTakeTheDialogFont();
    void captionsFitTheirControls_data();
    void captionsFitTheirControls();
    void headingsClearOfTheBanner_data();
    void headingsClearOfTheBanner();
    void aQuotedTitleStaysWhole_data();
    void aQuotedTitleStaysWhole();
};

void TestDialogLook::aQuotedTitleStaysWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("short") << "Dune";
    QTest::newRow("with blanks") << "Orchard Night / 1";
    QTest::newRow("long") << "The Long Afternoon of the Orchard Keepers";
}

// Lays the label's text out a second time with the label's own font, width and wrapping, then
// compares the line numbers of the two angle brackets.
void TestDialogLook::aQuotedTitleStaysWhole()
{
    // Delete's question, as the box lays it out at this scale: the quoted title on one line
    // wherever a line can hold it.
    QFETCH(QString, title);
    const QString text = QStringLiteral("Delete this record: <") + title + QStringLiteral("> ?");
    const std::unique_ptr<QMessageBox> box =
        buildMessageBox(nullptr, text, programTitle(), MessageIcon::Stop, MessageButtons::YesNo);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // This is the object name Qt itself gives the text label of a QMessageBox.
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    // The same words as asked, whatever line they stand on.
    QCOMPARE(label->text().simplified(), text.simplified());
    const int width = label->contentsRect().width();
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    // Each line must be given its width before the next is created, since the width decides where
    // the next one starts. createLine returns an invalid line once the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(width);
    layout.endLayout();
    const int open = int(label->text().indexOf(u'<'));
    const int close = int(label->text().indexOf(u'>'));
    // Both brackets are included. With "Delete this record: <Dune> ?" they stand at 20 and 25, so
    // 6 characters are taken: "<Dune>".
    const QString quoted = label->text().mid(open, close - open + 1);
    // A quoted title wider than the label has to break somewhere, so it is not checked further.
    if (label->fontMetrics().horizontalAdvance(quoted) <= width)
        QCOMPARE(layout.lineForTextPosition(open).lineNumber(),
                 layout.lineForTextPosition(close).lineNumber());
}

void TestDialogLook::captionsFitTheirControls_data() { disabledCaptionsLookDisabled_data(); }

void TestDialogLook::captionsFitTheirControls()
{
    // Run at the desktop's scale factors too (QT_SCALE_FACTOR, CTest): fonts do not grow
    // quite in step with the controls.
    QFETCH(QString, dialog);
    ScriptedPlatform platform;
    const std::unique_ptr<QDialog> window = makeDialog(dialog, platform);
    // The sizes measured below are final only once the window has been shown and laid out.
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // Failures are gathered rather than checked one at a time, so that one run names all the
    // clipped captions of the dialog.
    QStringList clipped;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const CaptionRoom room = roomOf(control);
        if (room.needed > room.available)
            clipped << QStringLiteral("%1 needs %2, has %3")
                           .arg(control->objectName())
                           .arg(room.needed)
                           .arg(room.available);
    }
    for (const QGroupBox *frame : window->findChildren<QGroupBox *>()) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, frame);
        if (frame->fontMetrics().horizontalAdvance(frame->title()) > title.width())
            clipped << frame->objectName();
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral("; "))));
}

void TestDialogLook::headingsClearOfTheBanner_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("headingName");
    QTest::newRow("frmPrint") << "frmPrint"
                              << "lblPrint1";
    QTest::newRow("frmSearch") << "frmSearch"
                               << "Label1";
    QTest::newRow("frmGoto") << "frmGoto"
                             << "Label2";
    QTest::newRow("frmType") << "frmType"
                             << "Label1";
    QTest::newRow("frmAdd") << "frmAdd"
                            << "Label1";
}

void TestDialogLook::headingsClearOfTheBanner()
{
    // The heading's text is drawn on the banner's plain part: no picture on the banner shows
    // through the letters.
    QFETCH(QString, dialog);
    QFETCH(QString, headingName);
    ScriptedPlatform platform;
    const std::unique_ptr<QDialog> window = makeDialog(dialog, platform);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    auto *heading = window->findChild<QLabel *>(headingName);
    auto *banner = window->findChild<QLabel *>(QStringLiteral("Image1"));
    QVERIFY(heading && banner);
    // Hidden so that the grab below holds what lies behind the letters and not the letters
    // themselves. Hiding leaves the label's geometry as it was.
    heading->hide();
    // As wide as the text, not the label: a picture behind the label's unused right end does not
    // disturb the letters.
    const QRect text(
        heading->geometry().topLeft(),
        QSize(heading->fontMetrics().horizontalAdvance(heading->text()), heading->height()));
    const QRect behind = text.intersected(banner->geometry());
    // Without an overlap there would be no pixels to count, and the test would pass having looked
    // at nothing.
    QVERIFY(!behind.isEmpty());
    const QImage drawn = window->grab(behind).toImage();
    heading->show();
    const QColor plain = window->palette().color(QPalette::Window);
    int busy = 0;
    // The loops go by the image's own size, which is larger than that of the rectangle when the
    // screen has a scale factor above 1.
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            // The differences of the three channels are added up, so slight shading passes: 30 in
            // each makes 90 and is still plain, while 31, 30 and 30 make 91 and count as picture.
            if (std::abs(pixel.red() - plain.red()) + std::abs(pixel.green() - plain.green())
                    + std::abs(pixel.blue() - plain.blue())
                > 90)
                ++busy;
        }
    }
    // The icon beside the heading is no part of the banner.
    QVERIFY2(
        busy == 0,
        qPrintable(
            QStringLiteral("%1 pixels of picture behind \"%2\"").arg(busy).arg(heading->text())));
}

void TestDialogLook::disabledCaptionsLookDisabled_data()
{
    QTest::addColumn<QString>("dialog");
    for (const char *name : {"frmPrint", "frmSearch", "frmGoto", "frmSort", "frmType", "frmAdd",
                             "frmNext", "frmAbout"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

// Draws each caption enabled and disabled and lists the controls whose two images are identical.
void TestDialogLook::disabledCaptionsLookDisabled()
{
    QFETCH(QString, dialog);
    ScriptedPlatform platform;
    const std::unique_ptr<QDialog> window = makeDialog(dialog, platform);
    QStringList alike;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(control);
        const auto *button = qobject_cast<QAbstractButton *>(control);
        // Controls without a caption, such as entry fields and picture labels, have nothing to
        // compare.
        if (!(label && !label->text().isEmpty()) && !(button && !button->text().isEmpty()))
            continue;
        const bool wasEnabled = control->isEnabled();
        // C++ does not fix which of the two is drawn first. Either order gives the same result,
        // because each call sets the state it needs, but the state left behind is uncertain, hence
        // the reset below.
        if (drawnCaption(control, true) == drawnCaption(control, false))
            alike << control->objectName();
        control->setEnabled(wasEnabled);
    }
    QCOMPARE(alike, QStringList());
}

// Only dialogs with at least one frame belong here, as the test fails for one without.
void TestDialogLook::framedControlsTakeTheDialogFont_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::newRow("frmPrint") << QStringLiteral("frmPrint");
    QTest::newRow("frmSearch") << QStringLiteral("frmSearch");
}

void TestDialogLook::framedControlsTakeTheDialogFont()
{
    QFETCH(QString, dialog);
    ScriptedPlatform platform;
    const std::unique_ptr<QDialog> window = makeDialog(dialog, platform);
    const QList<QGroupBox *> frames = window->findChildren<QGroupBox *>();
    QVERIFY(!frames.isEmpty());
    for (const QGroupBox *frame : frames) {
        // If frame and dialog had the same font, the comparison below could not tell which of them
        // a control had taken.
        QVERIFY(frame->font() != window->font());
        const QList<QAbstractButton *> controls = frame->findChildren<QAbstractButton *>();
        QVERIFY(!controls.isEmpty());
        for (const QAbstractButton *control : controls)
            QCOMPARE(control->font(), window->font());
    }
}

QTEST_MAIN(TestDialogLook)
#include "tst_dialog_look.moc"
