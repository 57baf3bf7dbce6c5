#pragma once

#include "DialogFrame.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

namespace shelfmark {

class Platform;

// frmGoto: the record count and an editable list of the record numbers. OK is the only way
// out; an empty entry means "go nowhere".
class GotoDialog : public DialogFrame
{
    Q_OBJECT

public:
    GotoDialog(Platform &platform, QWidget *parent = nullptr);

    // "Total records: N", the numbers 1 to N, and an empty entry.
    void setRecordCount(qint32 count);
    QString entry() const;

    QLabel *lblTotal = nullptr;
    QComboBox *cboGoto = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *Command1 = nullptr;

private:
    QStringListModel *m_numbers;
};

} // namespace shelfmark
