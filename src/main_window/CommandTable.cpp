/*
 * Holds the window's menus and toolbar as one constant table, which commandTable hands out
 * read-only. Each row joins a menu item to its shortcut, starting state, toolbar button, behaviour
 * during editing and the MainWindow method it runs, so these are changed together in one place.
 * The initialisers go by position: two bools swapped in a row still compile, so a changed row
 * needs checking against the column list above the table. MainWindow must be a complete type here,
 * because the rows take the addresses of its methods.
 */
#include "CommandTable.h"

#include "MainWindow.h"

namespace shelfmark {
namespace {

using W = MainWindow;
// For rows without a toolbar button: the default member values leave button null. The fourteen
// rows that have a button fill a grid of seven columns and two rows, 480 apart, with left running
// from 0 to 2880 and top either 0 or 480. The caption's top follows the row, 1500 for the upper
// and 2820 for the lower: Add, at 1920 and 480, has its caption at 2820. No cell of the grid is
// free, so a further button needs a new column or row.
constexpr ToolbarPlace none{};
// Used by Import, Export, the commands of the Record menu and the options for the tool bar and
// status bar. These rows start enabled, which matches a window that opens with no record being
// edited.
constexpr auto Off = WhileEditing::Off;
// Used by the four Edit rows alone, which therefore start with enabled false: EditingMode begins
// with m_on false, and an item enabled at the start would disagree with its mode until editing had
// been entered and left once.
constexpr auto Only = WhileEditing::Only;
// Used by the separators, the font and background options, Help, About, Exit, Backup and Restore.
// The last two can stay on during an edit because BackupCommands leaves editing itself before it
// copies.
constexpr auto Unaffected = WhileEditing::Unaffected;

// Columns: menu, item, caption (trailing blanks kept), shortcut, enabled, checked,
// toolbar {button, picture, left, top, caption left, caption top, caption width, caption, hint},
// record command, click hides caption, about box hides caption, while editing,
// toolbar click focuses the list, handler.
// clang-format off
constexpr Command kCommands[] = {
    {"mnuFile", "mnuFileBackup", "&Create Backup", nullptr, true, false,
     {"Backup", "backup", 0, 0, 120, 1500, 615, "Backup", "Make backup of all records."},
     true, true, false, Unaffected, false, &W::BackupDataFile},
    {"mnuFile", "mnuFileRestore", "&Restore Backup", nullptr, true, false,
     {"Restore", "restore", 0, 480, 240, 2820, 615, "Restore", "Restore backup made previously."},
     false, true, false, Unaffected, false, &W::RestoreDataFile},
    {"mnuFile", "mnuFileImport", "&Import a book list...", nullptr, true, false, none,
     false, false, false, Off, false, &W::ImportBookList},
    {"mnuFile", "mnuFileExport", "E&xport...", nullptr, true, false, none,
     false, false, false, Off, false, &W::ExportCatalogue},
    {"mnuFile", "barFile1", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuFile", "mnuFileExit", "&Exit", nullptr, true, false,
     {"Exit", "exit", 2880, 480, 3480, 2820, 375, "Exit", "Exit application."},
     false, false, true, Unaffected, false, &W::ExitProgram},

    {"mnuEdit", "mnuEditCopy", "&Copy      ", "Ctrl+C", false, false, none, false, false, false, Only, false, nullptr},
    {"mnuEdit", "mnuEditCut", "C&ut", "Ctrl+X", false, false, none, false, false, false, Only, false, nullptr},
    {"mnuEdit", "mnuEditPaste", "&Paste", "Ctrl+V", false, false, none, false, false, false, Only, false, nullptr},
    {"mnuEdit", "mnuEditDelete", "&Delete", nullptr, false, false, none, false, false, false, Only, false, nullptr},

    {"mnuRecord", "mnuRecordAdd", "&Add ...", "Ctrl+A", true, false,
     {"Add", "add", 1920, 480, 2400, 2820, 375, "Add", "Add a new record."},
     false, true, true, Off, false, &W::AddRecord},
    {"mnuRecord", "mnuRecordDelete", "&Delete", "Ctrl+D", true, false,
     {"Delete", "delete", 1920, 0, 2280, 1500, 555, "Delete", "Delete current record."},
     true, true, true, Off, false, &W::DeleteRecord},
    {"mnuRecord", "mnuRecordSearch", "&Search ...  ", "Ctrl+S", true, false,
     {"Search", "search", 1440, 480, 1800, 2820, 600, "Search", "Search for a record."},
     true, true, true, Off, false, &W::SearchRecords},
    {"mnuRecord", "mnuRecordPrint", "&Print", "Ctrl+P", true, false,
     {"Print", "print", 1440, 0, 1800, 1500, 375, "Print", "Print record on default printer."},
     true, true, true, Off, false, &W::PrintRecord},
    {"mnuRecord", "barRecord1", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuRecord", "mnuRecordFirst", "&First", nullptr, true, false,
     {"First", "first", 480, 0, 840, 1500, 375, "First", "Goto first record."},
     true, false, true, Off, true, &W::FirstRecord},
    {"mnuRecord", "mnuRecordLast", "&Last", nullptr, true, false,
     {"Last", "last", 960, 0, 1320, 1500, 375, "Last", "Goto last record."},
     true, false, true, Off, true, &W::LastRecord},
    {"mnuRecord", "mnuRecordPrevious", "P&revious", nullptr, true, false,
     {"Previous", "previous", 480, 480, 840, 2820, 675, "Previous", "Goto previous record."},
     true, false, true, Off, true, &W::PreviousRecord},
    {"mnuRecord", "mnuRecordNext", "&Next ", nullptr, true, false,
     {"Next", "next", 960, 480, 1440, 2820, 375, "Next", "Goto next record."},
     true, false, true, Off, true, &W::NextRecord},
    {"mnuRecord", "mnuRecordGoto", "&Goto ...", nullptr, true, false,
     {"Goto", "goto", 2880, 0, 3300, 1500, 435, "Goto", "Goto a particular record."},
     true, true, true, Off, false, &W::GoToRecord},
    {"mnuRecord", "barRecord2", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuRecord", "mnuRecordType", "Display records by &Type ...", nullptr, true, false,
     {"Type", "type", 2400, 480, 2520, 2820, 975, "Display Type", "Display records by Type."},
     true, true, false, Off, false, &W::ShowRecordsByType},
    {"mnuRecord", "mnuRecordDisplay", "Display sorted &Index ...", nullptr, true, false,
     {"Sort", "sort", 2400, 0, 2520, 1500, 975, "Display Sort", "Display sorted Index."},
     true, true, false, Off, false, &W::ShowSortedIndex},

    {"mnuOption", "mnuOptionNormal", "Font &Normal", nullptr, true, true, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionBold", "Font &Bold", nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionItalic", "Font &Italic", nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionBar", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionIndex", "In&dex Font Bold", nullptr, true, true, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "barOption1", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionToolbar", "&Tool Bar", nullptr, true, true, none, false, false, false, Off, false, nullptr},
    {"mnuOption", "mnuOptionStatus", "&Status Bar", nullptr, true, true, none, false, false, false, Off, false, nullptr},
    {"mnuOption", "barOption2", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuOption", "mnuOptionWhite", "&White background", nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},

    {"mnuAbout", "mnuAboutHelp", "&ShelfMark Help", nullptr, true, false, none, false, false, false, Unaffected, false, &W::ShowHelpContents},
    {"mnuAbout", "barAbout1", nullptr, nullptr, true, false, none, false, false, false, Unaffected, false, nullptr},
    {"mnuAbout", "mnuAboutAbout", "&About", nullptr, true, false, none, false, false, false, Unaffected, false, &W::ShowAboutBox},
};
// clang-format on

} // namespace

// The span takes its length from the array, so a new row needs no count changed. It points into
// storage that lasts as long as the program, and a caller may keep the address of a row. Rows with
// a null run (the separators and the Edit and Options items) are included, so run has to be tested
// before it is called through.
std::span<const Command> commandTable() { return kCommands; }

} // namespace shelfmark
