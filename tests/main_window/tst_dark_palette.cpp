// Every text of the window and its dialogs stays readable under a dark desktop palette: the
// contrast of each caption against what is drawn behind it, light palette against dark.
#include "WindowHarness.h"

#include "AboutBox.h"
#include "AddDialog.h"
#include "GotoDialog.h"
#include "PrintDialog.h"
#include "SearchDialog.h"
#include "SortDialog.h"
#include "TypeDialog.h"
#include "YesNoDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QStyleFactory>
#include <QTest>

#include <cmath>
#include <memory>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A desktop's dark palette, as a dark theme or Fusion's dark variant sets it.
QPalette darkPalette()
{
    // setColor() without a group sets the active, inactive and disabled colours alike, so disabled
    // text in this palette is as bright as enabled text.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::ToolTipBase, QColor(53, 53, 53));
    dark.setColor(QPalette::ToolTipText, QColor(230, 230, 230));
    return dark;
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Grey 53 gives about
// 0.036 and grey 230 about 0.79, so the dark palette's own window text stands at (0.79 + 0.05) /
// (0.036 + 0.05), close to 9.8:1.
double luminance(const QColor &color)
{
    const auto channel = [](double value) {
        value /= 255.0;
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green())
           + 0.0722 * channel(color.blue());
}

// The contrast of a drawn caption: its commonest colour is what lies behind the text, and the
// text's strongest stroke is the pixel farthest from it in luminance.
double drawnContrast(QWidget *control)
{
    const QImage drawn = control->grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ++counts[drawn.pixel(x, y)];
    // Starting at -1 lets the first colour counted win. If two colours are equally common, hash
    // order decides between them.
    QRgb behind = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            behind = it.key();
        }
    }
    const double back = luminance(QColor(behind));
    // 1.0 is the contrast of a colour with itself, so a control drawn in one flat colour yields 1.
    // Black on white yields the upper limit, 1.05 / 0.05 = 21.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double fore = luminance(QColor(it.key()));
        best = std::max(best, (std::max(fore, back) + 0.05) / (std::min(fore, back) + 0.05));
    }
    return best;
}

// Chooses what is worth measuring: labels with text and no picture, and buttons with text.
// isVisible() is also false when a parent is hidden, so captions on hidden panels drop out.
bool hasCaption(const QWidget *widget)
{
    if (!widget->isVisible())
        return false;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().trimmed().isEmpty() && label->pixmap().isNull();
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button && !button->text().trimmed().isEmpty();
}

// Each caption's contrast, by object name, in the window or dialog named.
QHash<QString, double> contrasts(const QString &which)
{
    // Stays empty when a dialog is not exposed in time, which the test then reports as a failed
    // check instead of measuring nothing.
    QHash<QString, double> found;
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune"), QStringLiteral("Emma")});
    // Declared after the harness, so the dialog is destroyed before the platform object that was
    // passed to it.
    std::unique_ptr<QWidget> dialog;
    QWidget *top = nullptr;
    if (which == QLatin1String("frmBook")) {
        h.start();
        // The status line's texts, shown.
        h.window->ui().lblStatus->setText(QStringLiteral("Goto next record."));
        h.window->ui().lblStatus3->setText(QStringLiteral("12:00:00"));
        top = h.window.get();
    } else {
        ScriptedPlatform &platform = h.platform;
        if (which == QLatin1String("frmAdd"))
            dialog = std::make_unique<AddDialog>(platform);
        else if (which == QLatin1String("frmSearch"))
            dialog = std::make_unique<SearchDialog>(platform);
        else if (which == QLatin1String("frmGoto"))
            dialog = std::make_unique<GotoDialog>(platform);
        else if (which == QLatin1String("frmSort"))
            dialog = std::make_unique<SortDialog>(platform);
        else if (which == QLatin1String("frmType"))
            dialog = std::make_unique<TypeDialog>(platform);
        else if (which == QLatin1String("frmPrint"))
            dialog = std::make_unique<PrintDialog>(platform);
        else if (which == QLatin1String("frmNext")) {
            auto question = std::make_unique<YesNoDialog>();
            question->setQuestion(QStringLiteral("Search criteria: <Dune> found."));
            dialog = std::move(question);
        } else
            dialog = std::make_unique<AboutBox>();
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get()))
            return found;
        top = dialog.get();
    }
    // The search goes through all levels of children. Results are keyed by object name, so a later
    // widget with the same name replaces the earlier one. Disabled controls are left out and
    // cannot count as faint.
    for (QWidget *widget : top->findChildren<QWidget *>()) {
        if (hasCaption(widget) && widget->isEnabled())
            found.insert(widget->objectName(), drawnContrast(widget));
    }
    return found;
}

} // namespace

class TestDarkPalette : public QObject
{
    Q_OBJECT

private slots:
    void everyCaptionReadableLightAndDark_data();
    void everyCaptionReadableLightAndDark();
};

void TestDarkPalette::everyCaptionReadableLightAndDark_data()
{
    QTest::addColumn<QString>("which");
    for (const char *name : {"frmBook", "frmAdd", "frmSearch", "frmGoto", "frmSort", "frmType",
                             "frmPrint", "frmNext", "frmAbout"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestDarkPalette::everyCaptionReadableLightAndDark()
{
    QFETCH(QString, which);
    // The same window is built and measured once under each palette. The light palette is put back
    // before the first check, because a failing check returns at once and would leave the dark
    // palette set for the rows that follow.
    const QPalette light = QApplication::palette();
    const QHash<QString, double> underLight = contrasts(which);
    QApplication::setPalette(darkPalette());
    const QHash<QString, double> underDark = contrasts(which);
    QApplication::setPalette(light);
    QVERIFY(!underLight.isEmpty());
    // The loop below walks the dark results, so a caption that went missing under the dark palette
    // would pass unnoticed without this count.
    QCOMPARE(underDark.keys().size(), underLight.keys().size());

    // About as clear dark as light, and at least as clear as large text needs (3:1) where the
    // light palette gives that: the program's own colours, not the desktop's, decide.
    QStringList faint;
    // With 10:1 under light, 7.9:1 under dark is faint, being below 0.8 * 10. With 3.5:1 under
    // light, 2.9:1 passes that first test (limit 2.8) but fails the 3:1 one. With 2.5:1 under
    // light, 2.1:1 is accepted.
    for (auto it = underDark.cbegin(); it != underDark.cend(); ++it) {
        const double lightContrast = underLight.value(it.key());
        if (it.value() < 0.8 * lightContrast || (it.value() < 3.0 && lightContrast >= 3.0))
            faint << QStringLiteral("%1 %2:1 dark, %3:1 light")
                         .arg(it.key())
                         .arg(it.value(), 0, 'f', 1)
                         .arg(lightContrast, 0, 'f', 1);
    }
    // All faint captions are gathered first, so one failure names every one of them with both
    // figures.
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

QTEST_MAIN(TestDarkPalette)
#include "tst_dark_palette.moc"
