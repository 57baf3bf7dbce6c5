// How the dialogs' controls look: a disabled caption is drawn differently from an enabled one,
// and a control inside a frame has the dialog's font, not the frame's caption font.
#include "ScriptedPlatform.h"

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
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <memory>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A name that matches none of the tests falls through to AboutBox, which is how the row "frmAbout"
// gets its dialog; a misspelt row would get it too. The tests create the platform before the
// dialog, so it outlives the dialog built on it.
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
    // Labels and push buttons have no indicator, so their whole rectangle is compared.
    if (!button || (!check && !qobject_cast<QRadioButton *>(control)))
        return control->rect();
    // The style computes the area from this option, not from the button alone: initFrom fills in
    // the button's rectangle and state, and the caption is added by hand because initFrom knows
    // nothing of it.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    return control->style()->subElementRect(
        check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents, &option, button);
}

// Leaves the control in the state asked for, so the caller has to put the earlier one back. grab
// renders the widget without its window being shown.
QImage drawnCaption(QWidget *control, bool enabled)
{
    control->setEnabled(enabled);
    return control->grab(captionArea(control)).toImage();
}

} // namespace

class TestDialogLook : public QObject
{
    Q_OBJECT

private slots:
    void disabledCaptionsLookDisabled_data();
    void disabledCaptionsLookDisabled();
    void framedControlsTakeTheDialogFont_data();
    void framedControlsTakeTheDialogFont();
};

void TestDialogLook::disabledCaptionsLookDisabled_data()
{
    QTest::addColumn<QString>("dialog");
    // Each name is both the row's name and the key that makeDialog looks up.
    for (const char *name : {"frmPrint", "frmSearch", "frmGoto", "frmSort", "frmType", "frmAdd",
                             "frmNext", "frmAbout"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDialogLook::disabledCaptionsLookDisabled()
{
    QFETCH(QString, dialog);
    ScriptedPlatform platform;
    const std::unique_ptr<QDialog> window = makeDialog(dialog, platform);
    QStringList alike;
    for (QWidget *control : window->findChildren<QWidget *>()) {
        const auto *label = qobject_cast<QLabel *>(control);
        const auto *button = qobject_cast<QAbstractButton *>(control);
        // Without a text there is no caption to draw, and both pictures could rightly be the same.
        if (!(label && !label->text().isEmpty()) && !(button && !button->text().isEmpty()))
            continue;
        const bool wasEnabled = control->isEnabled();
        // The two calls may run in either order, as each sets the state it draws. Names are
        // collected instead of failing at the first, so that one run reports all captions of the
        // dialog that look alike.
        if (drawnCaption(control, true) == drawnCaption(control, false))
            alike << control->objectName();
        control->setEnabled(wasEnabled);
    }
    QCOMPARE(alike, QStringList());
}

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
    // Without this check, and the one on the controls below, a dialog that lost its frames or
    // buttons would pass with nothing compared.
    QVERIFY(!frames.isEmpty());
    for (const QGroupBox *frame : frames) {
        // The frame's font must really differ from the dialog's: were they equal, a control that
        // inherited the frame's font would go unnoticed below.
        QVERIFY(frame->font() != window->font());
        const QList<QAbstractButton *> controls = frame->findChildren<QAbstractButton *>();
        QVERIFY(!controls.isEmpty());
        for (const QAbstractButton *control : controls)
            QCOMPARE(control->font(), window->font());
    }
}

QTEST_MAIN(TestDialogLook)
#include "tst_dialog_look.moc"
