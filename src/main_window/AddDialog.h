#pragma once

#include "DialogFrame.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace shelfmark {

class FieldBox;
class Platform;

// frmAdd: the nine inputs of a new record. It never touches the catalogue; it hides itself
// and the main window reads the boxes and the result while it is hidden.
class AddDialog : public DialogFrame
{
    Q_OBJECT

public:
    AddDialog(Platform &platform, QWidget *parent = nullptr);

    // True when the user pressed Add with a title; readable after the dialog has hidden.
    bool AddAccepted() const { return m_accepted; }

    QLineEdit *txtTitle = nullptr;
    QLineEdit *txtAuthor = nullptr;
    QComboBox *cboYear = nullptr;
    QLineEdit *txtPublisher = nullptr;
    FieldBox *txtDescription = nullptr;
    QLineEdit *txtISBN = nullptr;
    QLineEdit *txtPages = nullptr;
    QComboBox *cboType = nullptr;
    QLineEdit *txtPrice = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;
    QLabel *Label1 = nullptr;

private:
    void addPressed();
    void cancelPressed();

    Platform &m_platform;
    // The result starts as accepted; Cancel and an empty title take it back.
    bool m_accepted = true;
};

} // namespace shelfmark
