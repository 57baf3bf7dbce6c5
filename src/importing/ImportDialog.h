#pragma once

#include "DialogFrame.h"
#include "ListPass.h"

#include <functional>

class QCheckBox;
class QPushButton;
class QComboBox;
class QGridLayout;
class QScrollArea;
class QTableWidget;

namespace shelfmark {

class Platform;
class PlainLabel;

// File > Import a book list...: what was found in the file, each column of its header with the
// field it goes to (changeable), the first records as they will be stored with what is cut
// marked, the counts, and the choices of cutting, replacing and adding titles already there.
// Every change reads the list again (rescan), so that what is shown is what Import adds.
class ImportDialog : public DialogFrame
{
    Q_OBJECT

public:
    using Rescan = std::function<ListScan(ListSettings &settings)>;
    ImportDialog(Platform &platform, const QString &fileName, Rescan reader, QWidget *parent);

    // The settings the user left, for the append to read the list by.
    const ListSettings &settings() const { return m_settings; }
    const ListScan &scan() const { return m_scan; }
    bool importChosen() const { return m_import; }

    // The records shown, at most.
    static constexpr qsizetype PreviewRows = 20;

    // The field each column of the list goes to, in the list's order.
    const QList<QComboBox *> &fieldBoxes() const { return m_fieldBoxes; }
    // The list's column names, each the caption of its box.
    const QList<PlainLabel *> &columnCaptions() const { return m_columnCaptions; }

    PlainLabel *lblFound = nullptr;
    QScrollArea *scrColumns = nullptr;
    QTableWidget *tblPreview = nullptr;
    PlainLabel *lblCounts = nullptr;
    QCheckBox *chkCut = nullptr;
    QCheckBox *chkReplace = nullptr;
    QCheckBox *chkDuplicates = nullptr;
    QPushButton *cmdImport = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdHelp = nullptr;

private:
    void rescan();
    void showScan();
    QString countsText() const;

    QString m_fileName;
    Rescan m_rescan;
    ListSettings m_settings;
    ListScan m_scan;
    PlainLabel *m_columnsCaption = nullptr;
    QGridLayout *m_columns = nullptr;
    QList<PlainLabel *> m_columnCaptions;
    QList<QComboBox *> m_fieldBoxes;
    bool m_import = false;
    bool m_filling = false;
};

} // namespace shelfmark
