#include "ProgressDialog.h"

#include "Twips.h"

#include <QCoreApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace shelfmark {

ProgressDialog::ProgressDialog(const QString &heading, Job job, QWidget *parent)
    : DialogFrame(QStringLiteral("frmProgress"), Frame::TitleOnly, QRect(3600, 3000, 5400, 2400),
                  parent),
      m_job(std::move(job))
{
    setAccessibleName(heading);
    addHeading(QStringLiteral("lblHeading"), heading, QRect(360, 240, 4680, 495));
    barProgress = new QProgressBar(this);
    barProgress->setObjectName(QStringLiteral("barProgress"));
    barProgress->setGeometry(twipsRect(360, 960, 4680, 360));
    barProgress->setAccessibleName(heading);
    barProgress->setRange(0, 0);
    cmdCancel = addButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                          QRect(3960, 1620, 1100, 500));
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        cmdCancel->setEnabled(false);
    });
    // Started by the dialog's own event loop, so that it is on screen while the job runs.
    QTimer::singleShot(0, this, &ProgressDialog::run);
}

void ProgressDialog::run()
{
    if (m_started)
        return;
    m_started = true;
    m_sinceEvents.start();
    m_job([this](qint64 done, qint64 total) { return step(done, total); });
    m_finished = true;
    done(m_cancelled ? QDialog::Rejected : QDialog::Accepted);
}

bool ProgressDialog::step(qint64 done, qint64 total)
{
    // The bar counts in thousandths, so that any total fits its int.
    barProgress->setRange(0, 1000);
    barProgress->setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
    emit progressed(done, total);
    // A few times a second is enough for the bar and the button, and costs the job nothing.
    if (m_sinceEvents.elapsed() >= 30) {
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    }
    return !m_cancelled;
}

} // namespace shelfmark
