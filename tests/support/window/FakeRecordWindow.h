#pragma once

#include "CatalogueFixture.h"
#include "ScriptedPlatform.h"

#include "Catalogue.h"
#include "FieldBox.h"
#include "IndexList.h"
#include "RecordWindow.h"

#include <QList>
#include <QWidget>

#include <array>

namespace shelfmark::test {

// The main window's narrow face over a real catalogue in a temporary folder, with real field
// boxes and a real index list, for running a command without the whole window. Notes the
// number of every record it shows.
class FakeRecordWindow : public RecordWindow
{
public:
    FakeRecordWindow();

    // Writes the records, opens the catalogue on record 1 and fills the list, as start-up does.
    void open(const QList<BookRecord> &records);
    void open(const QStringList &titles);

    Platform &platform() override { return scripted; }
    QWidget *dialogParent() override { return &widget; }
    Catalogue &catalogue() override { return m_catalogue; }
    void ShowRecord() override;
    void EnableRecordCommands() override {}
    void DisableRecordCommands() override {}
    void rebuildIndexList() override;
    int indexSelection() const override { return list->selection(); }
    void selectIndexEntry(int row) override { list->pickRow(row); }
    void showIndexEntry(int row) override { list->showSelection(row); }
    void focusIndexList() override { list->setFocus(); }
    void PickFromSortedList(const std::optional<QString> &chosenTitle) override;
    // The fake's list is not followed against the file: the commands read it.
    TitleOrder keptTitleOrder() override { return nullptr; }
    void keepTitleOrder(TitleOrder) override {}
    IoResult findTitledRecord(QByteArrayView title, qint32 &found) override
    {
        return m_catalogue.findFirstTitle(title, found);
    }
    FieldBox *fieldBox(Field field) override { return boxes.at(static_cast<size_t>(field)); }
    void hideButtonCaption(const QString &button) override { hiddenCaptions.append(button); }
    bool report(const IoResult &result) override;
    qint32 shownRecordNumber() const override { return m_shownRecord; }
    const BookRecord &shownRecord() const override { return m_shownBuffer; }
    void forgetShownRecord() override;
    void followShownRecord(qint32 number) override { m_shownRecord = number; }
    void clearRecordIndicator() override {}
    void rebuildIndexListStepping(int step) override;
    FieldBox *focusedFieldBox() override;
    bool isEditing() const override { return editing; }
    void enterEditing() override { editing = true; }
    void leaveEditing() override { editing = false; }
    void ReopenDataFile() override;
    bool confirmUnchanged(const QString &consequence, Unchanged what) override;
    void showWhetherChangeable() override;

    QString boxText(Field field) { return fieldBox(field)->text(); }
    QString selectedText(Field field) { return fieldBox(field)->textCursor().selectedText(); }

    CatalogueFixture fixture;
    ScriptedPlatform scripted;
    QWidget widget;
    std::array<FieldBox *, FieldCount> boxes{};
    IndexList *list = nullptr;
    QList<qint32> shown;
    QStringList hiddenCaptions;
    bool editing = false;
    int reopened = 0;

private:
    void showFirstWithTitle(const QString &title);

    Catalogue m_catalogue;
    qint32 m_shownRecord = 0;
    BookRecord m_shownBuffer;
};

} // namespace shelfmark::test
