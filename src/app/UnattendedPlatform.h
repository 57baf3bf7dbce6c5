#pragma once

#include "QtPlatform.h"

#include <QTextStream>

namespace shelfmark {

// The desktop for a run without a person (--self-check): every message box and dialog that
// would wait for an answer is written to the error stream instead, and answered as a user who
// declines would (OK, No, Cancel), so that the run never waits.
class UnattendedPlatform : public QtPlatform
{
public:
    explicit UnattendedPlatform(QTextStream &err) : m_err(err) {}

    MessageAnswer showMessage(QWidget *parent, const QString &text, const QString &title,
                              MessageIcon icon, MessageButtons buttons,
                              const QString &purpose = QString()) override;
    int runModal(QDialog &dialog) override;
    QString chooseFile(QWidget *parent, FileChoice choice, const QString &caption,
                       const QString &suggested, const QString &filter) override;
    // How many were shown: a check that had something to say has not passed.
    int shown() const { return m_shown; }

    // A message as one line of a report, so that a script can read it: its lines stay apart.
    static QString reportLine(const QString &text);

private:
    QTextStream &m_err;
    int m_shown = 0;
};

} // namespace shelfmark
