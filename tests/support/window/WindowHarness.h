#pragma once

#include "CatalogueFixture.h"
#include "ScriptedPlatform.h"

#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "MainWindow.h"

#include <QAction>
#include <QTest>

#include <memory>

namespace shelfmark::test {

// A main window on a catalogue in a temporary folder, with every dialog answered by the test.
class WindowHarness
{
public:
    // Builds and loads the window; shows it (offscreen) unless asked not to.
    void start(bool show = true)
    {
        window = std::make_unique<MainWindow>(platform, fixture.path());
        window->load();
        if (show) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
    }

    template <typename T = QWidget> T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    QAction *action(const QString &name) const { return window->ui().action(name); }
    FieldBox *box(const QString &name) const { return find<FieldBox>(name); }
    IndexList *list() const { return find<IndexList>(QStringLiteral("lstContents")); }
    EventLabel *label(const QString &name) const { return find<EventLabel>(name); }
    QString title() const { return box(QStringLiteral("txtTitle"))->text(); }
    QString indicator() const { return label(QStringLiteral("lblRecord"))->text(); }

    CatalogueFixture fixture;
    ScriptedPlatform platform;
    std::unique_ptr<MainWindow> window;
};

inline QString notice(const QString &text)
{
    return ScriptedPlatform::describe(text, QStringLiteral("ShelfMark"), MessageIcon::Exclamation,
                                      MessageButtons::Ok);
}

} // namespace shelfmark::test
