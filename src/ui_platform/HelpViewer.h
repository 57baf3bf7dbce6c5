#pragma once

#include <QProcess>
#include <QRect>
#include <QString>

class QFontMetrics;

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
    // size and gives its panes their natural width, which at a desktop scale of 2 leaves its
    // topic a strip a few words wide. The size goes in the user's copy of the collection, where
    // the viewer keeps the size its window last had (Qt on Wayland refuses -geometry, and the
    // option cannot lay out the panes).
    void setScreenArea(const QRect &available) { m_screenArea = available; }
    // The window the viewer opens with on that area.
    static QRect windowRect(const QRect &available);
    // The panes beside the topic: as wide as the contents' longest title needs in the font
    // (titleCharacters), and no more than a third of the window's width.
    static int paneWidth(int windowWidth, const QFontMetrics &font);
    static constexpr int titleCharacters = 36;

    // Gives the viewer's window the rectangle and the panes their width in the user's copy of
    // the collection (made from the collection when there is none yet), unless a size is there
    // already: one the user chose is kept. Returns false when the copy cannot be made or
    // written; the viewer then opens at its own size.
    static bool presetWindowGeometry(const QString &collectionFile, const QString &userCopy,
                                     const QRect &window, int paneWidth);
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
    QProcess m_process;
};

} // namespace shelfmark
