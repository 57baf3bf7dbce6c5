#pragma once

#include "BookRecord.h"

#include <array>
#include <cstddef>

namespace shelfmark {

// What each field is called wherever the program names it. The texts differ where users know
// them so: a CSV column and a JSON key are one word, the window and the print dialog call
// Pages "No. of pages", and a printed record pads its captions so that the values line up.
struct FieldNames {
    Field field;
    const char *name;    // shelfmark-export's CSV column and JSON key
    const char *caption; // the main window's caption and the print dialog's choice
    const char *printed; // the caption before the value on a printed record
};

// In file order, the order of Field.
inline constexpr std::array<FieldNames, FieldCount> kFieldNames = {{
    {Field::Title, "Title", "Title", "Title     "},
    {Field::Author, "Author", "Author", "Author  "},
    {Field::Year, "Year", "Year", "Year     "},
    {Field::Publisher, "Publisher", "Publisher", "Publisher"},
    {Field::Description, "Description", "Description", "Description"},
    {Field::ISBN, "ISBN", "ISBN", "ISBN      "},
    {Field::Type, "Type", "Type", "Type     "},
    {Field::Pages, "Pages", "No. of pages", "No. of pages"},
    {Field::Price, "Price", "Price", "Price     "},
}};

constexpr const FieldNames &fieldNames(Field field)
{
    return kFieldNames[static_cast<std::size_t>(field)];
}

static_assert([] {
    for (std::size_t i = 0; i < kFieldNames.size(); ++i) {
        if (static_cast<std::size_t>(kFieldNames[i].field) != i)
            return false;
    }
    return true;
}());

} // namespace shelfmark
