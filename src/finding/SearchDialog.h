#pragma once

#include "DialogFrame.h"

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace shelfmark {

class FieldBox;
class Platform;
struct SearchMode;

// frmSearch: one of eight ways of searching and the text to look for. The first box the user
// clicks, whether it checks or unchecks it, is the only one that stays usable.
class SearchDialog : public DialogFrame
{
    Q_OBJECT

public:
    SearchDialog(Platform &platform, QWidget *parent = nullptr);

    // The first checked box in priority order, or none.
    const SearchMode *modeInForce() const;
    QString searchText() const;

    // In the order of searchModes().
    std::array<QCheckBox *, 8> checkBoxes{};
    QLabel *lblSearchFor = nullptr;
    FieldBox *txtSearch = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

private:
    void boxClicked(QCheckBox *clicked);
};

} // namespace shelfmark
