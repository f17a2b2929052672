#pragma once

#include <QString>

class ForeignRecords;

// Reads Hamster's SQLite database (hamster.db): each fact with its activity, the activity's category
// and the fact's tags. The category becomes "@category", the tags "#tag" words; the activity's name
// and the fact's description (after a comma) are the text. The fact's id is its identity. Times are
// stored in local time.
class HamsterReader
{
public:
    static inline const QString source = QStringLiteral("hamster");

    static QString read(const QString &filePath, ForeignRecords &records);
};
