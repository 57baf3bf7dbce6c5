/*
 * Shows titles in a given order and hands back the selected one. A vector of places fixes the
 * order and a callback turns a place into text, so the model holds just these two and asks for a
 * title when its row is needed. setTitles sorts a plain list and passes it to setOrderedTitles,
 * which resets the model and selects the first row. From then on KeptSelection holds a row
 * selected until Cancel clears it, and chosenTitle reads what is left.
 */
#include "SortDialog.h"

#include "Colors.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "ShapeOutline.h"
#include "TitleOrder.h"
#include "Twips.h"

#include <QAbstractListModel>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>

#include <algorithm>
#include <memory>

namespace shelfmark {
namespace {

// The title list keeps one title selected: a click beside the items, a Ctrl+click or Ctrl+Space
// on the selected one would leave none, and Show would then do nothing. Only with no current
// item (Cancel takes it away first) does the selection stay empty.
class KeptSelection : public QItemSelectionModel
{
public:
    using QItemSelectionModel::QItemSelectionModel;
    using QItemSelectionModel::select;

    void select(const QItemSelection &selection, SelectionFlags command) override
    {
        // The base class applies the command first, and only an empty outcome is put right. A
        // Ctrl+click on selected row 3 deselects it, but row 3 is still current and so is selected
        // again. Both calls name the base class, or this override would call itself.
        QItemSelectionModel::select(selection, command);
        if (!hasSelection() && currentIndex().isValid())
            QItemSelectionModel::select(QItemSelection(currentIndex(), currentIndex()),
                                        ClearAndSelect);
    }
};

} // namespace

// The titles in their order, each asked for only when the view shows its row.
class SortDialog::OrderedTitles : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setTitles(std::shared_ptr<const std::vector<quint32>> order, TitleAt titleAt)
    {
        // Order and callback belong together and change inside one reset, so the view never pairs
        // a place from one list with the callback of another. The reset also makes the view drop
        // its old rows and selection.
        beginResetModel();
        m_order = std::move(order);
        m_titleAt = std::move(titleAt);
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        // Rows of a flat list have no children, hence 0 for a valid parent. Before the first
        // setTitles there is no order yet, and the list counts as empty.
        return parent.isValid() || !m_order ? 0 : int(m_order->size());
    }
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        // Views also ask for fonts, colours and icons by role; turning those away first keeps
        // titleAt from running for them. The row test also covers a missing order, for which
        // rowCount() is 0.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
            return {};
        return m_titleAt((*m_order)[size_t(index.row())]);
    }

private:
    std::shared_ptr<const std::vector<quint32>> m_order;
    TitleAt m_titleAt;
};

SortDialog::SortDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmSort"), Frame::TitleOnly, QRect(2100, 510, 5655, 6525),
                  parent),
      m_titles(new OrderedTitles(this))
{
    setAccessibleName(QStringLiteral("Sorted index"));
    lblLabel = new PlainLabel(this);
    lblLabel->setObjectName(QStringLiteral("lblLabel"));
    lblLabel->setGeometry(twipsRect(240, 180, 5175, 255));
    lblLabel->setFont(programFont(Face::Serif, 9.75, true));
    setTextColor(lblLabel, colors::darkRed);

    lstSort = new QListView(this);
    lstSort->setObjectName(QStringLiteral("lstSort"));
    lstSort->setGeometry(twipsRect(240, 480, 5175, 4650));
    lstSort->setFont(programFont(Face::Arial, 8.25, true));
    lstSort->setModel(m_titles);
    // setSelectionModel does not delete the model it replaces, so the one made by setModel is
    // fetched before and deleted after. setModel has to come earlier: calling it later would put a
    // plain selection model in place of KeptSelection.
    QItemSelectionModel *given = lstSort->selectionModel();
    lstSort->setSelectionModel(new KeptSelection(m_titles, lstSort));
    delete given;
    lstSort->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSort->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the same height and one line: the view need not measure a million of them,
    // nor ask for any title but those it draws.
    lstSort->setUniformItemSizes(true);
    lstSort->setLayoutMode(QListView::SinglePass);
    lstSort->setTextElideMode(Qt::ElideNone);
    lstSort->setWordWrap(false);

    auto *frame = new ShapeOutline(colors::darkGray, 5, this);
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setGeometry(twipsRect(225, 470, 5180, 4650));
    // Made after the list, the outline would otherwise be stacked above it.
    frame->lower();

    QLabel *strip = addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/strip.svg"),
                               QSize(313, 29), QRect(240, 5280, 5175, 435));
    strip->setScaledContents(true);
    // Made after the strip so that it lies on top: its height, 5400 to 5655, falls within the
    // strip's 5280 to 5715.
    lblStatus = new PlainLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(twipsRect(360, 5400, 4935, 255));

    Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("&Show"),
                         QRect(1080, 5880, 1100, 500));
    Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("&Cancel"),
                         QRect(2400, 5880, 1100, 500));
    Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("&Help"),
                         QRect(3720, 5880, 1100, 500));

    connect(Command1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    // The first press of the double-click has already selected the row, so closing with Accepted
    // is enough.
    connect(lstSort, &QListView::doubleClicked, this, [this] { done(QDialog::Accepted); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        // The current item has to go first; with one still set, KeptSelection would answer
        // clearSelection by selecting it again, and chosenTitle() would return a title after
        // Cancel.
        lstSort->setCurrentIndex(QModelIndex());
        lstSort->clearSelection();
        done(QDialog::Rejected);
    });
    connectHelp(Command3, platform, QStringLiteral("Display Sort"));
}

void SortDialog::setTitles(const QStringList &titles)
{
    // An order of {1, 0} puts titles.at(1) in row 0. The sorting callback may borrow the list, as
    // it is used up within this statement; the one given to the model outlives the call and so
    // captures its own copy, cheap because QStringList shares its data.
    auto order = std::make_shared<const std::vector<quint32>>(
        titleOrder(titles.size(), [&](qsizetype place) { return titles.at(place); }));
    setOrderedTitles(std::move(order), [titles](quint32 place) { return titles.at(place); });
}

void SortDialog::setOrderedTitles(std::shared_ptr<const std::vector<quint32>> order,
                                  TitleAt titleAt)
{
    m_titles->setTitles(std::move(order), std::move(titleAt));
    // An empty list gets no current row, so chosenTitle() gives none even when Show is pressed.
    if (m_titles->rowCount() > 0)
        lstSort->setCurrentIndex(m_titles->index(0));
}

void SortDialog::setCaption(const QString &caption)
{
    lblLabel->setText(caption);
    // Comes after setText, so that the list is named by the new heading.
    nameByCaption(*lblLabel, *lstSort);
}

QStringList SortDialog::titles() const
{
    QStringList all;
    for (int row = 0; row < m_titles->rowCount(); ++row)
        all.append(m_titles->data(m_titles->index(row)).toString());
    return all;
}

std::optional<QString> SortDialog::chosenTitle() const
{
    const QModelIndexList selected = lstSort->selectionModel()->selectedIndexes();
    // None means nothing is selected; a selected record with a blank title gives an empty string
    // instead, and callers can tell the two apart.
    if (selected.isEmpty())
        return std::nullopt;
    return m_titles->data(selected.first(), Qt::DisplayRole).toString();
}

} // namespace shelfmark
