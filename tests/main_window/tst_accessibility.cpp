#include "WindowHarness.h"

#include "CommandTable.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>

using namespace shelfmark;
using namespace shelfmark::test;

namespace {

// A control a user can act on: one that takes the focus, a button, or one of the window's
// pictures (every picture of the window answers clicks: the toolbar, the logos, the status
// panel).
bool isActedOn(const QWidget *widget)
{
    if (widget->focusPolicy() != Qt::NoFocus || qobject_cast<const QAbstractButton *>(widget))
        return true;
    const auto *label = qobject_cast<const EventLabel *>(widget);
    return label && !label->pixmap().isNull();
}

struct Node {
    QAccessibleInterface *face;
    QString path;
};

// Every node of the accessible tree below root, depth first, with the roles that lead to it.
QList<Node> walk(QAccessibleInterface *root)
{
    QList<Node> nodes;
    QList<Node> pending{{root, QStringLiteral("window")}};
    while (!pending.isEmpty()) {
        const Node node = pending.takeLast();
        nodes.append(node);
        for (int i = 0; i < node.face->childCount(); ++i) {
            QAccessibleInterface *child = node.face->child(i);
            if (!child || child->state().invisible)
                continue;
            const QObject *object = child->object();
            const QString step = object && !object->objectName().isEmpty()
                                     ? object->objectName()
                                     : QString::number(int(child->role()), 16);
            pending.append({child, node.path + u'/' + step});
        }
    }
    return nodes;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private slots:
    void everyControlHasAName();
    void picturesReadTheirCaptionAndHint();
    void everyToolbarCommandHasAKeyboardWay();
};

void TestAccessibility::everyControlHasAName()
{
    WindowHarness h;
    h.fixture.writeTitles({QStringLiteral("Dune"), QStringLiteral("Emma")});
    h.start();

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(h.window.get());
    QVERIFY(root);
    QSet<const QWidget *> reached;
    QStringList nameless;
    int menuItems = 0;
    for (const Node &node : walk(root)) {
        const QString name = node.face->text(QAccessible::Name);
        if (node.face->role() == QAccessible::MenuItem) {
            ++menuItems;
            if (name.isEmpty())
                nameless.append(node.path);
        }
        const auto *widget = qobject_cast<const QWidget *>(node.face->object());
        if (!widget || !node.face->isValid())
            continue;
        reached.insert(widget);
        if (isActedOn(widget) && name.trimmed().isEmpty())
            nameless.append(node.path);
        // A label reads its own visible text: nothing set on it may hide that.
        const auto *label = qobject_cast<const QLabel *>(widget);
        if (label && !label->text().isEmpty())
            QCOMPARE(name, label->text());
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(u'\n')));
    // The menu bar's own entries were all reached; their menus are closed.
    int menus = 0;
    for (const QAction *menu : h.window->menuBar()->actions())
        menus += menu->isVisible();
    QVERIFY(menus >= 5);
    QCOMPARE(menuItems, menus);

    // The tree reaches every visible control a user can act on, so none was skipped above.
    QStringList unreached;
    for (const QWidget *widget : h.window->findChildren<QWidget *>()) {
        if (widget->isVisible() && isActedOn(widget) && !reached.contains(widget))
            unreached.append(widget->objectName());
    }
    QVERIFY2(unreached.isEmpty(), qPrintable(unreached.join(u' ')));
    for (const char *name :
         {"imgAdd", "imgType", "imgLogo", "imgStatus", "txtTitle", "lstContents", "picToolbar"})
        QVERIFY2(reached.contains(h.find(QLatin1String(name))), name);
}

void TestAccessibility::picturesReadTheirCaptionAndHint()
{
    WindowHarness h;
    h.start();
    const auto read = [&h](const char *name) {
        QAccessibleInterface *face =
            QAccessible::queryAccessibleInterface(h.find(QLatin1String(name)));
        return face->text(QAccessible::Name) + u'|' + face->text(QAccessible::Description);
    };
    QCOMPARE(read("imgAdd"), QStringLiteral("Add|Add a new record."));
    QCOMPARE(read("imgSort"), QStringLiteral("Display Sort|Display sorted Index."));
    QCOMPARE(read("imgExit"), QStringLiteral("Exit|Exit application."));
    QCOMPARE(read("txtDescription").section(u'|', 0, 0), QStringLiteral("Description"));
    QCOMPARE(read("txtPages").section(u'|', 0, 0), QStringLiteral("No. of pages"));
    QCOMPARE(read("lstContents").section(u'|', 0, 0), QStringLiteral("Index"));
    QCOMPARE(read("lblRecord"), QStringLiteral("|Record number"));
}

void TestAccessibility::everyToolbarCommandHasAKeyboardWay()
{
    WindowHarness h;
    h.start();
    int buttons = 0;
    for (const Command &command : commandTable()) {
        if (!command.toolbar.button)
            continue;
        ++buttons;
        // Its menu item, under a menu of the bar, both with an access key.
        QAction *item = h.action(QLatin1String(command.name));
        QVERIFY2(item && item->text().contains(u'&'), command.name);
        const auto *menu = h.window->findChild<QMenu *>(QLatin1String(command.menu));
        QVERIFY2(menu && menu->menuAction()->text().contains(u'&'), command.menu);
        QVERIFY(h.window->menuBar()->actions().contains(menu->menuAction()));
        QVERIFY(menu->actions().contains(item));
    }
    QCOMPARE(buttons, 14);
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
