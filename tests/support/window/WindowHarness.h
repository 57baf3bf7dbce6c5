#pragma once

#include "CatalogueFixture.h"
#include "ScriptedPlatform.h"

#include "EventLabel.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMap>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <functional>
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
            // The title hashes are read once the list is drawn; a test that counts what a step
            // reads starts after that. A huge file under the sanitizers on a small machine takes
            // its time: the wait ends as soon as the reading does.
            QTRY_VERIFY_WITH_TIMEOUT(!window->readingTitlesWhenIdle(), 120000);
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

// The picture a label or picture button shows, to tell its pictures apart.
inline qint64 pictureOf(const QLabel *label) { return label->pixmap().cacheKey(); }

// A mouse move delivered straight to the widget (QTest::mouseMove moves the offscreen cursor,
// which only reaches widgets under it).
inline void sendMove(QWidget *widget, QPoint at = QPoint(3, 3))
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// Scripts the platform so that the command of the toolbar button ("Add", "Next" ...) changes
// nothing: its dialog is left without a change, the delete and restore questions are answered
// No, and the backup goes to a drive A: that is not there. meanwhile, if given, runs while the
// dialog is open, before it is left.
inline void leaveUnchanged(ScriptedPlatform &platform, const QString &button,
                           std::function<void()> meanwhile = {})
{
    const QMap<QString, QString> leaveWith = {
        {QStringLiteral("Add"), QStringLiteral("Command2")},
        {QStringLiteral("Search"), QStringLiteral("Command2")},
        {QStringLiteral("Goto"), QStringLiteral("cmdOk")},
        {QStringLiteral("Print"), QStringLiteral("Command2")},
        {QStringLiteral("Sort"), QStringLiteral("Command2")},
        {QStringLiteral("Type"), QStringLiteral("Command1")},
    };
    if (leaveWith.contains(button)) {
        platform.onNextDialog([leave = leaveWith.value(button), meanwhile](QDialog &dialog) {
            if (meanwhile)
                meanwhile();
            dialog.findChild<QPushButton *>(leave)->click();
        });
    }
    if (button == QLatin1String("Delete") || button == QLatin1String("Restore"))
        platform.answerNext(MessageAnswer::No);
    if (button == QLatin1String("Backup"))
        platform.setAnswerOkByDefault(true);
}

// What EnableRecordCommands and DisableRecordCommands switch, written out here so that a
// change of the program's own table shows up as a failing test.
inline const QStringList &recordCommandNames()
{
    static const QStringList names = {
        QStringLiteral("imgDelete"),       QStringLiteral("imgFirst"),
        QStringLiteral("imgLast"),         QStringLiteral("imgNext"),
        QStringLiteral("imgPrevious"),     QStringLiteral("imgSearch"),
        QStringLiteral("imgGoto"),         QStringLiteral("imgPrint"),
        QStringLiteral("imgSort"),         QStringLiteral("imgType"),
        QStringLiteral("imgBackup"),       QStringLiteral("mnuRecordDelete"),
        QStringLiteral("mnuRecordFirst"),  QStringLiteral("mnuRecordLast"),
        QStringLiteral("mnuRecordNext"),   QStringLiteral("mnuRecordPrevious"),
        QStringLiteral("mnuRecordSearch"), QStringLiteral("mnuRecordGoto"),
        QStringLiteral("mnuRecordPrint"),  QStringLiteral("mnuRecordDisplay"),
        QStringLiteral("mnuRecordType"),   QStringLiteral("mnuFileBackup"),
        QStringLiteral("txtTitle"),        QStringLiteral("txtAuthor"),
        QStringLiteral("txtYear"),         QStringLiteral("txtPublisher"),
        QStringLiteral("txtDescription"),  QStringLiteral("txtISBN"),
        QStringLiteral("txtPages"),        QStringLiteral("txtPrice"),
    };
    return names;
}

inline QString notice(const QString &text)
{
    return ScriptedPlatform::describe(text, QStringLiteral("ShelfMark"), MessageIcon::Exclamation,
                                      MessageButtons::Ok);
}

// A question with Yes and No, as the program asks it.
inline QString question(const QString &text)
{
    return ScriptedPlatform::describe(text, QStringLiteral("ShelfMark"), MessageIcon::Stop,
                                      MessageButtons::YesNo);
}

inline QString deleteQuestion(const QString &title)
{
    return question(QStringLiteral("Delete this record: <") + title + QStringLiteral("> ?"));
}

inline QString updated(const QString &title)
{
    return ScriptedPlatform::describe(
        QStringLiteral("Record : <") + title + QStringLiteral("> has been updated."),
        QStringLiteral("ShelfMark"), MessageIcon::Information, MessageButtons::Ok);
}

// What backup and restore say.
inline const QString kPutDisk = QStringLiteral("Backup: Put a disk in drive A:");
inline const QString kBackedUp = QStringLiteral("Backup successful.");
inline const QString kBackupFailed = QStringLiteral(
    "Error: Backup unsuccessful, please try again! Make sure that there is a disk in drive A:");
inline const QString kRestoreQuestion =
    QStringLiteral("By restoring your backup, you will lose all new records added since you do "
                   "your backup. Continue?");
inline const QString kPutBackup =
    QStringLiteral("Restore Backup: Put the disk that contains the backup in drive A:");
inline const QString kRestored = QStringLiteral("Restore Backup successful.");
inline const QString kRestoreFailed =
    QStringLiteral("Error: Restore Backup unsuccessful, please try again! Make sure that the disk "
                   "in drive A: contains the backup.");

} // namespace shelfmark::test
