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
    // size, which at a desktop scale of 2 leaves its topic a strip a few words wide. Given as
    // Qt's -geometry option, which only Qt on X11 takes: set it only there.
    void setScreenArea(const QRect &available) { m_screenArea = available; }
    // The window the viewer opens with on that area, as the standard -geometry option says it.
    static QString windowGeometry(const QRect &available);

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
