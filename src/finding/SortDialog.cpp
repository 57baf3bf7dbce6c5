#include "SortDialog.h"

#include "Colors.h"
#include "Fonts.h"
#include "PlainLabel.h"
#include "ShapeOutline.h"
#include "TitleOrder.h"
#include "Twips.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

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
        QItemSelectionModel::select(selection, command);
        if (!hasSelection() && currentIndex().isValid())
            QItemSelectionModel::select(QItemSelection(currentIndex(), currentIndex()),
                                        ClearAndSelect);
    }
};

} // namespace

SortDialog::SortDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmSort"), Frame::TitleOnly, QRect(2100, 510, 5655, 6525),
                  parent),
      m_titles(new QStringListModel(this))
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
    QItemSelectionModel *given = lstSort->selectionModel();
    lstSort->setSelectionModel(new KeptSelection(m_titles, lstSort));
    delete given;
    lstSort->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSort->setSelectionMode(QAbstractItemView::SingleSelection);
    // Every row has the same height: the view need not measure a hundred thousand of them.
    lstSort->setUniformItemSizes(true);

    auto *frame = new ShapeOutline(colors::darkGray, 5, this);
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setGeometry(twipsRect(225, 470, 5180, 4650));
    frame->lower();

    QLabel *strip = addPicture(QStringLiteral("Image1"), QStringLiteral(":/images/strip.svg"),
                               QSize(313, 29), QRect(240, 5280, 5175, 435));
    strip->setScaledContents(true);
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
    connect(lstSort, &QListView::doubleClicked, this, [this] { done(QDialog::Accepted); });
    connect(Command2, &QPushButton::clicked, this, [this] {
        lstSort->setCurrentIndex(QModelIndex());
        lstSort->clearSelection();
        done(QDialog::Rejected);
    });
    connectHelp(Command3, platform, QStringLiteral("Display Sort"));
}

void SortDialog::setTitles(const QStringList &titles)
{
    m_titles->setStringList(sortedTitles(titles));
    if (m_titles->rowCount() > 0)
        lstSort->setCurrentIndex(m_titles->index(0));
}

void SortDialog::setCaption(const QString &caption)
{
    lblLabel->setText(caption);
    nameByCaption(*lblLabel, *lstSort);
}

QStringList SortDialog::titles() const { return m_titles->stringList(); }

std::optional<QString> SortDialog::chosenTitle() const
{
    const QModelIndexList selected = lstSort->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return m_titles->data(selected.first(), Qt::DisplayRole).toString();
}

} // namespace shelfmark
