#pragma once

#include "DialogFrame.h"

class QComboBox;
class QPushButton;

namespace shelfmark {

class Platform;

// frmType: the book types to pick one from. OK is the only way out; OK without a pick means
// "list nothing".
class TypeDialog : public DialogFrame
{
    Q_OBJECT

public:
    TypeDialog(Platform &platform, QWidget *parent = nullptr);

    // The picked type, empty when none was picked.
    QString chosenType() const;

    QComboBox *cboType = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
};

} // namespace shelfmark
