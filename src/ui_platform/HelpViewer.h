#pragma once

#include <QProcess>
#include <QRect>
#include <QString>

namespace shelfmark {

// The help viewer: Qt Assistant on the program's compiled help collection, started once and
// then driven through its remote control, so that it runs beside the program.
class HelpViewer
{
public:
    HelpViewer(QString collectionFile, QString assistantProgram);
    ~HelpViewer();
    HelpViewer(const HelpViewer &) = delete;
    HelpViewer &operator=(const HelpViewer &) = delete;

    // Brings the viewer (started if needed) to the topic with the keyword. Returns false and
    // the reason when it cannot be started.
    bool showKeyword(const QString &keyword, QString *reason);

    // The screen's room for windows, in the desktop's own units, where the viewer opens: it
    // takes most of it, centred. Left to itself the viewer takes two thirds of the screen's
    // size, which at a desktop scale of 2 leaves its topic a strip a few words wide. Qt on X11
    // takes it as the -geometry option (byOption); elsewhere (Wayland) the viewer refuses that
    // option and does not start, so the size goes in the user's copy of the collection instead,
    // where the viewer keeps the size its window last had.
    void setScreenArea(const QRect &available, bool byOption)
    {
        m_screenArea = available;
        m_geometryByOption = byOption;
    }
    // The window the viewer opens with on that area, and as the standard -geometry option says it.
    static QRect windowRect(const QRect &available);
    static QString windowGeometry(const QRect &available);

    // Gives the viewer's window the rectangle in the user's copy of the collection (made from the
    // collection when there is none yet), unless a size is there already: one the user chose is
    // kept. Returns false when the copy cannot be made or written; the viewer then opens at its
    // own size.
    static bool presetWindowGeometry(const QString &collectionFile, const QString &userCopy,
                                     const QRect &window);
    // Where the viewer keeps its user's copy of the collection (the cache folder named in
    // shelfmark.qhcp, under the user's data folder).
    static QString userCollectionFile(const QString &collectionFile);

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

    // Where the compiled help and the viewer are found for this installation.
    static QString defaultCollectionFile();
    static QString defaultAssistantProgram();

private:
    bool start(QString *reason);

    QString m_collectionFile;
    QString m_assistantProgram;
    QRect m_screenArea;
    bool m_geometryByOption = false;
    QProcess m_process;
};

} // namespace shelfmark
