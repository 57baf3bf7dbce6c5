#pragma once

#include "DialogFrame.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;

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
    // The same for titles already put in order: row i shows titleAt(order[i]), asked for only
    // when the list shows the row, so that a million titles need not be held to be listed.
    using TitleAt = std::function<QString(quint32 place)>;
    void setOrderedTitles(std::shared_ptr<const std::vector<quint32>> order, TitleAt titleAt);
    // Every title of the list, in its order: for tests and small lists.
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
    class OrderedTitles;
    OrderedTitles *m_titles;
};

} // namespace shelfmark
