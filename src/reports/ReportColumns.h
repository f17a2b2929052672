#pragma once

#include <QString>

#include <array>
#include <optional>

// The activity table's columns, in their default order. Identifiers are fixed (copy, header state);
// the header menu items that toggle a column carry its tag.
namespace ReportColumns {

enum Column : int
{
    From = 0,
    To,
    Duration,
    Project,
    Tasks,
    Text,
    Count
};

QString identifier(int column);
QString title(int column);

// 30..34 toggle From..Tasks; the text column is always shown and has none.
std::optional<int> headerMenuTag(int column);
std::optional<int> columnForHeaderMenuTag(int tag);

// Duration format menu: the submenu item 40 and its entries 41..43 for formats 0..2.
constexpr int durationFormatMenuTag = 40;
constexpr int durationFormatItemTag(int format)
{
    return 41 + format;
}

} // namespace ReportColumns
