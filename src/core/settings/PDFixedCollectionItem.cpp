/*
 * isSeparator compares both value and title with the SeparatorValue "---" entry, so both must
 * match.
 */
#include "core/settings/PDFixedCollectionItem.h"

PDFixedCollectionItem PDFixedCollectionItem::separator()
{
    return {SeparatorValue, QStringLiteral("---")};
}

bool PDFixedCollectionItem::isSeparator() const
{
    return *this == separator();
}
