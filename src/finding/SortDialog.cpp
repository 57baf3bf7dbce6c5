#include "SortDialog.h"

#include "Colors.h"
#include "Fonts.h"
#include "InParts.h"
#include "PlainLabel.h"
#include "ShapeOutline.h"
#include "Twips.h"

#include <QCollator>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>

#include <algorithm>
#include <vector>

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

// Titles worth a thread of their own when keying them, and the most threads.
constexpr qsizetype kTitlesPerPart = 1024;
constexpr int kMostParts = 8;

// Dictionary order: "Émile" beside "Emile" and "Ärger" among the A's, not after "Zebra".
// Letter case is ignored and accents count only between titles of the same letters. One fixed
// locale keeps the list the same on every machine: English (United States), whose order is the
// Unicode default one, with no tailoring of any one language's alphabet.
QCollator titleCollator()
{
    QCollator collator(QLocale(QLocale::English, QLocale::UnitedStates));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QStringList sortedTitles(const QStringList &titles)
{
    // A key per title once is far cheaper than collating both sides of every comparison, and
    // making the keys is most of the work, so the titles are cut into parts and each part is
    // keyed on a thread of its own. Then a few titles picked across the list cut the order into
    // as many ranges; each part sorts its titles into the ranges, and each range is sorted on
    // a thread of its own: no thread waits for one long last merge.
    const qsizetype count = titles.size();
    const int parts = partCount(count, kTitlesPerPart, kMostParts);
    const auto startOf = [&](int part) { return count * part / parts; };

    std::vector<std::vector<QCollatorSortKey>> partKeys(static_cast<size_t>(parts));
    // Each part's keys are its own until all are made, so no thread reads another's.
    std::vector<const QCollatorSortKey *> keyOf(static_cast<size_t>(count));
    runInParts(parts, [&](int part) {
        // A collator of its own: one is not meant to be used by two threads at once.
        const QCollator collator = titleCollator();
        std::vector<QCollatorSortKey> &keys = partKeys[size_t(part)];
        keys.reserve(size_t(startOf(part + 1) - startOf(part)));
        for (qsizetype i = startOf(part); i < startOf(part + 1); ++i)
            keys.push_back(collator.sortKey(titles.at(i)));
        for (qsizetype i = startOf(part); i < startOf(part + 1); ++i)
            keyOf[size_t(i)] = &keys[size_t(i - startOf(part))];
    });
    const auto keyLess = [](const QCollatorSortKey *a, const QCollatorSortKey *b) {
        return a->compare(*b) < 0;
    };
    const auto less = [&](qsizetype a, qsizetype b) {
        return keyLess(keyOf[size_t(a)], keyOf[size_t(b)]);
    };

    // The cuts: every so many of a sorted sample spread evenly over the list.
    std::vector<const QCollatorSortKey *> cuts;
    if (parts > 1) {
        constexpr qsizetype perRange = 16;
        const qsizetype samples = qsizetype(parts) * perRange;
        std::vector<const QCollatorSortKey *> sample;
        for (qsizetype i = 0; i < samples; ++i)
            sample.push_back(keyOf[size_t(count * i / samples)]);
        std::sort(sample.begin(), sample.end(), keyLess);
        for (int range = 1; range < parts; ++range)
            cuts.push_back(sample[size_t(range * perRange)]);
    }
    const int ranges = int(cuts.size()) + 1;
    // Titles that compare equal fall in the same range, each part's in file order.
    std::vector<std::vector<std::vector<qsizetype>>> byPart(
        static_cast<size_t>(parts), std::vector<std::vector<qsizetype>>(size_t(ranges)));
    runInParts(parts, [&](int part) {
        for (qsizetype i = startOf(part); i < startOf(part + 1); ++i) {
            const auto range = std::upper_bound(cuts.begin(), cuts.end(), keyOf[size_t(i)], keyLess)
                               - cuts.begin();
            byPart[size_t(part)][size_t(range)].push_back(i);
        }
    });
    std::vector<std::vector<qsizetype>> inRange(static_cast<size_t>(ranges));
    runInParts(ranges, [&](int range) {
        std::vector<qsizetype> &order = inRange[size_t(range)];
        for (int part = 0; part < parts; ++part)
            order.insert(order.end(), byPart[size_t(part)][size_t(range)].begin(),
                         byPart[size_t(part)][size_t(range)].end());
        // Stable: titles that compare equal keep the order of the file.
        std::stable_sort(order.begin(), order.end(), less);
    });

    QStringList sorted;
    sorted.reserve(count);
    for (const std::vector<qsizetype> &order : inRange) {
        for (qsizetype i : order)
            sorted.append(titles.at(i));
    }
    // A hundred thousand keys take a while to free: each part frees its own.
    runInParts(parts,
               [&](int part) { std::vector<QCollatorSortKey>().swap(partKeys[size_t(part)]); });
    return sorted;
}

SortDialog::SortDialog(Platform &platform, QWidget *parent)
    : DialogFrame(QStringLiteral("frmSort"), Frame::TitleOnly, QRect(2100, 510, 5655, 6525),
                  parent),
      m_titles(new QStringListModel(this))
{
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

QStringList SortDialog::titles() const { return m_titles->stringList(); }

std::optional<QString> SortDialog::chosenTitle() const
{
    const QModelIndexList selected = lstSort->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return std::nullopt;
    return m_titles->data(selected.first(), Qt::DisplayRole).toString();
}

} // namespace shelfmark
