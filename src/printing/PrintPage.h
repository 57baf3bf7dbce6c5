#pragma once

#include "BookRecord.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QTime>

#include <array>

namespace shelfmark {

class PrintJob;

// The fixed layout of the printed record, in twips from the top-left of the printable area.
namespace page {
constexpr int LeftMargin = 720;
constexpr int FirstLineY = 1440;
constexpr int LongTextX = 3400;
constexpr int RuleEndX = 10000;
constexpr int RulePenWidth = 8; // printer device pixels
constexpr int LongLineLimit = 80;
constexpr int BreakWindow = 72;
} // namespace page

// What one printed copy shows: the texts of the nine field boxes (by Field), which of them
// appear, and whether the date line does.
struct PageContent {
    std::array<QString, FieldCount> values;
    std::array<bool, FieldCount> printed{};
    bool dateLine = false;
    QDate date;
    QTime time;
};

// The order the fields take on paper, which is not their order in the file.
const std::array<Field, FieldCount> &printedFieldOrder();
// "Title     ", "Author  ", ... with their trailing blanks.
QString printLabel(Field field);
// "This record is generated on Monday, January 08, 1996 at 09:05 PM", in English whatever
// the locale.
QString dateLineText(const QDate &date, const QTime &time);

// One copy: heading, rule, optional date line, the chosen fields, rule. The document is left
// open for the caller to end.
void PrintPage(PrintJob &job, const PageContent &content);

void PrintBanner(PrintJob &job);
void PrintRule(PrintJob &job);
void PrintDateLine(PrintJob &job, const QDate &date, const QTime &time);
// A value that would pass the right edge of the page goes on below, from where it started.
void PrintField(PrintJob &job, Field field, const QString &value);
// Prints each paragraph of text from X = 3400; a carriage return or a line break of the field
// box ends a paragraph, a line feed after a carriage return is dropped.
void PrintLongText(PrintJob &job, const QString &text);
// A paragraph of more than 80 characters, broken at the last blank of each 72-character window,
// or earlier where a line would pass the right edge of the page.
void WrapLongLine(PrintJob &job, QStringView paragraph);

} // namespace shelfmark
