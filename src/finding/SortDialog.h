#pragma once

#include "DialogFrame.h"

#include <QStringList>

#include <optional>

class QLabel;
class QListView;
class QPushButton;
class QStringListModel;

namespace shelfmark {

class Platform;

// frmSort: a sorted list of titles to choose one from, with a heading and a count line that
// the command sets. Show and a double-click keep the choice; Cancel leaves none.
class SortDialog : public DialogFrame
{
    Q_OBJECT

public:
    SortDialog(Platform &platform, QWidget *parent = nullptr);

    // Fills the list in its sorted order and selects the first title.
    void setTitles(const QStringList &titles);
    QStringList titles() const;
    // The selected title, none after Cancel.
    std::optional<QString> chosenTitle() const;
    // The heading above the list, which also names the list.
    void setCaption(const QString &caption);

    QLabel *lblLabel = nullptr;
    QListView *lstSort = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *Command1 = nullptr;
    QPushButton *Command2 = nullptr;
    QPushButton *Command3 = nullptr;

private:
    QStringListModel *m_titles;
};

} // namespace shelfmark
