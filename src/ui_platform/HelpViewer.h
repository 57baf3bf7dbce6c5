#pragma once

#include <QProcess>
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

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }

    // Where the compiled help and the viewer are found for this installation.
    static QString defaultCollectionFile();
    static QString defaultAssistantProgram();

private:
    bool start(QString *reason);

    QString m_collectionFile;
    QString m_assistantProgram;
    QProcess m_process;
};

} // namespace shelfmark
