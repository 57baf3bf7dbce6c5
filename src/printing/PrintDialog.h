#pragma once

#include "DialogFrame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shelfmark {

class Platform;

// frmPrint: which record, which fields, the date line and the number of copies. It only hides
// itself; the print command reads the controls afterwards.
class PrintDialog : public DialogFrame
{
    Q_OBJECT

public:
    PrintDialog(Platform &platform, QWidget *parent = nullptr);

    // Held as the visibility of the heading lblPrint1: hidden means Cancel.
    bool cancelled() const;

    QLabel *lblPrint1 = nullptr;
    QGroupBox *fraPrint = nullptr;
    QRadioButton *optCurrent = nullptr;
    QRadioButton *optSpecific = nullptr;
    QLabel *lblPrint2 = nullptr;
    QComboBox *cboCopies = nullptr;
    QLabel *lblPrint3 = nullptr;
    QLineEdit *txtRecord = nullptr;
    QGroupBox *fraChoice = nullptr;
    QCheckBox *chkTitle = nullptr;
    QCheckBox *chkAuthor = nullptr;
    QCheckBox *chkYear = nullptr;
    QCheckBox *chkPublisher = nullptr;
    QCheckBox *chkDescription = nullptr;
    QCheckBox *chkISBN = nullptr;
    QCheckBox *chkType = nullptr;
    QCheckBox *chkPages = nullptr;
    QCheckBox *chkPrice = nullptr;
    QCheckBox *chkAll = nullptr;
    QCheckBox *chkPrintDateTime = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

    // The nine field boxes in the order the dialog handles them.
    QList<QCheckBox *> fieldChoices() const;

protected:
    // A close by the window system (Alt+F4) counts as Cancel rather than as a silent OK.
    void closeEvent(QCloseEvent *event) override;

private:
    void allClicked(bool checked);
    void specificToggled(bool checked);
    void cancelPressed();

    Platform &m_platform;
};

} // namespace shelfmark
