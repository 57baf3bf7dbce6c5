#pragma once

#include "DialogFrame.h"

#include <QElapsedTimer>

#include <functional>

class QProgressBar;
class QPushButton;

namespace shelfmark {

// A long job of the window's with a progress bar and Cancel. The job runs as the dialog's
// event loop starts, on this thread; each step it reports lets the window repaint and the
// Cancel button be pressed, and a step after Cancel is told to stop.
class ProgressDialog : public DialogFrame
{
    Q_OBJECT
    Q_PROPERTY(bool finished READ finished)

public:
    // Each call says how far the job is (done of total) and returns false once it is to stop.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    using Job = std::function<void(const Progress &progress)>;
    ProgressDialog(const QString &heading, Job job, QWidget *parent);

    bool finished() const { return m_finished; }
    bool cancelled() const { return m_cancelled; }

    QProgressBar *barProgress = nullptr;
    QPushButton *cmdCancel = nullptr;

signals:
    void progressed(qint64 done, qint64 total);

private:
    void run();
    bool step(qint64 done, qint64 total);

    Job m_job;
    QElapsedTimer m_sinceEvents;
    bool m_started = false;
    bool m_finished = false;
    bool m_cancelled = false;
};

} // namespace shelfmark
