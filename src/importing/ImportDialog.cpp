/*
 * Lays out the import dialog and keeps it in step with one pair of members: m_settings, which the
 * boxes write, and m_scan, which the reader returns for them. A change by the user goes into
 * m_settings, then rescan() replaces m_scan and showScan() fills the widgets from it. As filling
 * the field boxes also fires their signals, m_filling holds those back. The dialog adds nothing
 * itself; its caller asks importChosen() and takes the settings and the scan from it.
 */
#include "ImportDialog.h"

#include "FieldNames.h"
#include "Fonts.h"
#include "ListText.h"
#include "PlainLabel.h"
#include "Platform.h"
#include "Twips.h"
#include "Windows1252.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>

namespace shelfmark {
namespace {

// Words for the delimiter as the line above the columns shows it; one without a name of its own is
// quoted, so a bar reads "|".
QString delimiterName(QChar delimiter)
{
    switch (delimiter.unicode()) {
    case u',': return QStringLiteral("commas");
    case u';': return QStringLiteral("semicolons");
    case u'\t': return QStringLiteral("tabs");
    default: return QStringLiteral("\"%1\"").arg(delimiter);
    }
}

// The choices of a column's field: skip, then the nine fields by their captions.
QStringList fieldChoices()
{
    // Skip takes index 0, so the field at kFieldNames[i] is choice i + 1. showScan() and the
    // handler of the boxes both count on this shift.
    QStringList choices{QStringLiteral("(skip)")};
    for (const FieldNames &names : kFieldNames)
        choices.append(QString::fromLatin1(names.name));
    return choices;
}

} // namespace

// The reader is called before the constructor returns, so whatever it refers to must exist by
// then. It must also stay alive as long as the dialog, since later changes call it again.
ImportDialog::ImportDialog(Platform &platform, const QString &fileName, Rescan reader,
                           QWidget *parent)
    : DialogFrame(QStringLiteral("frmImport"), Frame::TitleOnly, QRect(1200, 600, 11400, 8400),
                  parent),
      m_fileName(fileName), m_rescan(std::move(reader))
{
    // Titled "ShelfMark" as every dialog is; a screen reader hears which one opened.
    setAccessibleName(QStringLiteral("Import a book list"));
    addHeading(QStringLiteral("lblHeading"), QStringLiteral("Import a book list"),
               QRect(360, 240, 6000, 495));
    lblFound = new PlainLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));
    lblFound->setGeometry(twipsRect(360, 840, 10680, 300));
    lblFound->setFont(programFont(Face::SansSerif, 9, true));

    auto *columnsCaption = new PlainLabel(QStringLiteral("&Columns and their fields:"), this);
    columnsCaption->setObjectName(QStringLiteral("lblColumns"));
    columnsCaption->setGeometry(twipsRect(360, 1200, 3600, 255));
    // Each column's name beside its field's box, as plain widgets: a screen reader reaches every
    // box and hears it by its column, which boxes put into a table's cells would not give it.
    scrColumns = new QScrollArea(this);
    scrColumns->setObjectName(QStringLiteral("scrColumns"));
    scrColumns->setGeometry(twipsRect(360, 1470, 3600, 3600));
    // The boxes are added to the inner widget later, by showScan(); being resizable, it grows with
    // them and the area scrolls.
    scrColumns->setWidgetResizable(true);
    scrColumns->setAccessibleName(QStringLiteral("Columns and their fields"));
    auto *columns = new QWidget(scrColumns);
    columns->setObjectName(QStringLiteral("columns"));
    m_columns = new QGridLayout(columns);
    m_columns->setColumnStretch(1, 1);
    m_columns->setRowStretch(0, 0);
    scrColumns->setWidget(columns);
    // Kept because the caption's buddy, the first field box, does not exist until a scan has found
    // a column.
    m_columnsCaption = columnsCaption;

    auto *previewCaption = new PlainLabel(
        QStringLiteral("&First records as they will be stored (cut values marked):"), this);
    previewCaption->setObjectName(QStringLiteral("lblPreview"));
    previewCaption->setGeometry(twipsRect(4200, 1200, 6840, 255));
    // Starts without rows; showScan() sets their number by the preview. The headers follow
    // kFieldNames, while the cells are placed by the value of their Field, so the two orders must
    // agree.
    tblPreview = new QTableWidget(0, FieldCount, this);
    tblPreview->setObjectName(QStringLiteral("tblPreview"));
    tblPreview->setGeometry(twipsRect(4200, 1470, 6840, 3600));
    QStringList headers;
    for (const FieldNames &names : kFieldNames)
        headers.append(QString::fromLatin1(names.name));
    tblPreview->setHorizontalHeaderLabels(headers);
    tblPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblPreview->setWordWrap(false);
    // Rows are records in the list's order; numbers beside them would only be more to hear.
    tblPreview->verticalHeader()->setVisible(false);
    previewCaption->setBuddy(tblPreview);
    nameByCaption(*previewCaption, *tblPreview);

    lblCounts = new PlainLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    lblCounts->setGeometry(twipsRect(360, 5160, 6600, 2400));
    lblCounts->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblCounts->setWordWrap(true);
    lblCounts->setTextInteractionFlags(Qt::TextSelectableByMouse);

    chkCut = new QCheckBox(QStringLiteral("C&ut values too long for their field"), this);
    chkCut->setObjectName(QStringLiteral("chkCut"));
    chkCut->setGeometry(twipsRect(7200, 5160, 3840, 300));
    chkReplace =
        new QCheckBox(QStringLiteral("&Replace characters it cannot store by \"?\""), this);
    chkReplace->setObjectName(QStringLiteral("chkReplace"));
    chkReplace->setGeometry(twipsRect(7200, 5520, 3840, 300));
    chkDuplicates = new QCheckBox(QStringLiteral("&Add titles already in the catalogue"), this);
    chkDuplicates->setObjectName(QStringLiteral("chkDuplicates"));
    chkDuplicates->setGeometry(twipsRect(7200, 5880, 3840, 300));

    cmdImport = addButton(QStringLiteral("cmdImport"), QStringLiteral("&Import"),
                          QRect(7200, 7560, 1100, 500));
    cmdCancel = addButton(QStringLiteral("cmdCancel"), QStringLiteral("Cancel"),
                          QRect(8520, 7560, 1100, 500));
    cmdHelp =
        addButton(QStringLiteral("cmdHelp"), QStringLiteral("&Help"), QRect(9840, 7560, 1100, 500));
    connectHelp(cmdHelp, platform, QStringLiteral("Import"));
    setEscapeCloses(true);

    // Set before the signals are connected, so that showing the default settings does not start a
    // scan for each box.
    chkCut->setChecked(m_settings.options.cutLongFields);
    chkReplace->setChecked(m_settings.options.replaceUnstorable);
    chkDuplicates->setChecked(m_settings.addDuplicates);
    connect(chkCut, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.options.cutLongFields = on;
        rescan();
    });
    connect(chkReplace, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.options.replaceUnstorable = on;
        rescan();
    });
    connect(chkDuplicates, &QCheckBox::toggled, this, [this](bool on) {
        m_settings.addDuplicates = on;
        rescan();
    });
    // m_import is set here alone, so closing the dialog in another way leaves importChosen()
    // false. The caller goes by that, not by the dialog's result.
    connect(cmdImport, &QPushButton::clicked, this, [this] {
        m_import = true;
        done(QDialog::Accepted);
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Last, because showScan() writes to the labels, the table and the Import button, which must
    // all exist.
    rescan();
}

// The reader takes m_settings by reference and may change it: scanList stores the encoding it
// settled on, and the next scan then starts from that one.
void ImportDialog::rescan()
{
    m_scan = m_rescan(m_settings);
    showScan();
}

// Fills the dialog from m_scan, after a failed scan too. If no column goes to the Title, the
// columns are still shown beside the error, so that the user can choose one.
void ImportDialog::showScan()
{
    // setCurrentIndex below fires the handler of the boxes. Without this flag, fields matched by
    // the header would be stored as the user's choices, and each would start another scan from
    // within this one.
    m_filling = true;
    lblFound->setText(
        m_scan.error.isEmpty()
            ? QStringLiteral("%1: %2 text, values separated by %3, %4 under the header")
                  .arg(m_fileName, m_scan.encoding, delimiterName(m_scan.delimiter),
                       plural(m_scan.counts.rows, "row", "rows"))
            : m_scan.error);
    const QStringList choices = fieldChoices();
    // Boxes are made once for each column position and used again by later scans. The new one is
    // appended at the end of the block, so c meets the size of the list just when a box is
    // lacking.
    for (int c = 0; c < m_scan.columnNames.size(); ++c) {
        if (c == m_fieldBoxes.size()) {
            auto *caption = new PlainLabel(m_scan.columnNames.at(c), scrColumns->widget());
            caption->setObjectName(QStringLiteral("lblColumn(%1)").arg(c));
            auto *field = new QComboBox(scrColumns->widget());
            field->setObjectName(QStringLiteral("cboField(%1)").arg(c));
            field->addItems(choices);
            field->setAccessibleName(
                QStringLiteral("Field of column %1, %2").arg(c + 1).arg(m_scan.columnNames.at(c)));
            caption->setBuddy(field);
            m_columns->addWidget(caption, c, 0);
            m_columns->addWidget(field, c, 1);
            // The spare height goes to the row below the last box, which keeps the boxes together
            // at the top: with three columns, rows 0 to 2 get stretch 0 and row 3 gets 1.
            m_columns->setRowStretch(c, 0);
            m_columns->setRowStretch(c + 1, 1);
            if (c == 0)
                m_columnsCaption->setBuddy(field);
            m_columnCaptions.append(caption);
            m_fieldBoxes.append(field);
            connect(field, &QComboBox::currentIndexChanged, this, [this, c](int index) {
                if (m_filling)
                    return;
                // Skip is stored as an entry without a field, which is not the same as no entry:
                // ListPass applies the former over the header's match and leaves the match alone
                // for the latter. Index 4 stores kFieldNames[3].field.
                m_settings.chosen[c] =
                    index <= 0 ? std::nullopt : std::optional<Field>(kFieldNames[index - 1].field);
                rescan();
            });
        }
        m_columnCaptions.at(c)->setText(m_scan.columnNames.at(c));
        // The box shows the field the scan used, whether matched or chosen. This takes the value
        // of a Field to be its place in kFieldNames: value 2 selects index 3.
        const std::optional<Field> given = m_scan.fields.value(c);
        m_fieldBoxes.at(c)->setCurrentIndex(given ? int(*given) + 1 : 0);
    }
    // A list read again with fewer columns shows only those.
    for (qsizetype c = 0; c < m_fieldBoxes.size(); ++c) {
        m_columnCaptions.at(c)->setVisible(c < m_scan.columnNames.size());
        m_fieldBoxes.at(c)->setVisible(c < m_scan.columnNames.size());
    }
    tblPreview->setRowCount(int(m_scan.preview.size()));
    for (int r = 0; r < m_scan.preview.size(); ++r) {
        const BookRecord &record = m_scan.preview.at(r);
        // One item for each field, so the whole row is replaced; the table owns the items and
        // deletes those they replace.
        for (const FieldNames &names : kFieldNames) {
            auto *item = new QTableWidgetItem(boxTextFromField(record.FieldText(names.field)));
            // previewCut runs parallel to preview: entry r lists the fields cut in record r.
            if (m_scan.previewCut.at(r).contains(names.field)) {
                // Marked by more than a colour, so that a screen reader says it too.
                item->setText(item->text() + QStringLiteral(" [cut]"));
                item->setBackground(QColor(255, 236, 160));
                item->setToolTip(QStringLiteral("Cut to fit the field"));
                item->setData(Qt::UserRole, QStringLiteral("cut"));
            }
            tblPreview->setItem(r, int(names.field), item);
        }
    }
    lblCounts->setText(countsText());
    // A read that fails halfway may have counted records to add, so the count alone is not enough.
    // A list of nothing but skipped duplicates has no error, yet leaves the button off as well.
    cmdImport->setEnabled(m_scan.error.isEmpty() && m_scan.counts.toAdd > 0);
    m_filling = false;
}

// One line for each count that is not zero, after the number to add, which is shown even when it
// is 0.
QString ImportDialog::countsText() const
{
    const ListCounts &c = m_scan.counts;
    QStringList lines{QStringLiteral("To add: %1").arg(plural(c.toAdd, "record", "records"))};
    if (c.emptyRows > 0)
        lines.append(QStringLiteral("Empty rows skipped: %1").arg(c.emptyRows));
    if (c.shortRows > 0)
        lines.append(
            QStringLiteral("Rows shorter than the header (the rest empty): %1").arg(c.shortRows));
    if (c.cutValues > 0)
        lines.append(QStringLiteral("Values cut to fit their field: %1").arg(c.cutValues));
    if (c.replacedCharacters > 0)
        lines.append(QStringLiteral("Characters stored as \"?\": %1").arg(c.replacedCharacters));
    if (c.notTypes > 0)
        lines.append(QStringLiteral("Bindings that are no book type, left out of Type: %1 "
                                    "(choose Type for the column to keep them)")
                         .arg(c.notTypes));
    // The number covers all duplicates, the titles only the first few that ListPass keeps. They go
    // in by the last arg, since a later one would take a "%1" within a title for its own place.
    if (c.duplicates > 0)
        lines.append(
            QStringLiteral("Titles already in the catalogue, %1: %2 (%3)")
                .arg(QLatin1String(m_settings.addDuplicates ? "added all the same" : "skipped"))
                .arg(c.duplicates)
                .arg(c.duplicateTitles.join(QStringLiteral(", "))));
    // The reasons are limited too, and a row may give more than one, so their number need not
    // match the count of rows.
    if (c.refused > 0)
        lines.append(QStringLiteral("Rows that cannot be added: %1\n  %2")
                         .arg(c.refused)
                         .arg(c.refusals.join(QStringLiteral("\n  "))));
    return lines.join(u'\n');
}

} // namespace shelfmark
