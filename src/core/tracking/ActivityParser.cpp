/*
 * Splits an activity text into a project tag and task tags. componentsFromText walks the text
 * marker by marker and checks that each marker follows a boundary. It hands the word after each
 * marker to scanWord, which moves the shared position past it. The character classes nest: word
 * stoppers are whitespace, newlines and ";:,?!", and boundaries add the full stop, so a full stop
 * stays inside a word but is trimmed from its ends.
 */
#include "core/tracking/ActivityParser.h"

#include <QSet>

namespace {

constexpr char16_t projectMarker = u'@';
constexpr char16_t taskMarker = u'#';

// A linear scan for the next "@" or "#"; answers -1 when none is left at or after from.
qsizetype indexOfMarker(QStringView text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (ActivityParser::isProjectTaskChar(text[i]))
            return i;
    }
    return -1;
}

} // namespace

const ActivityParser &ActivityParser::defaultParser()
{
    // Deliberately never destroyed, so that it outlives every other static user.
    static const ActivityParser *const parser = new ActivityParser;
    return *parser;
}

bool ActivityParser::isWhitespaceOrNewline(QChar c)
{
    const char16_t u = c.unicode();
    // Tab, the ASCII line and form feeds (U+000A..U+000D) and the Unicode line separators are
    // listed here; ordinary spaces, including no-break ones, are caught by category Zs below.
    if (u == u'\t' || (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029)
        return true;
    return c.category() == QChar::Separator_Space;
}

bool ActivityParser::isBoundary(QChar c)
{
    return isWordStopper(c) || c == u'.';
}

bool ActivityParser::isWordStopper(QChar c)
{
    switch (c.unicode()) {
    case u';':
    case u':':
    case u',':
    case u'?':
    case u'!':
        return true;
    default:
        return isWhitespaceOrNewline(c);
    }
}

bool ActivityParser::isProjectTaskChar(QChar c)
{
    return c == projectMarker || c == taskMarker;
}

std::optional<QString> ActivityParser::scanWord(QStringView text, qsizetype &position) const
{
    // A stopper right after the marker, as in "@ x", means there is no tag; position then stays
    // where it was.
    if (position < 0 || position >= text.size() || isWordStopper(text[position]))
        return std::nullopt;

    qsizetype end = position;
    while (end < text.size() && !isWordStopper(text[end]))
        ++end;
    QStringView word = text.sliced(position, end - position);
    position = end;

    // Boundaries are trimmed from both ends: "#fix." yields "fix", and "#..." yields an empty
    // word, which is still returned rather than nullopt.
    while (!word.isEmpty() && isBoundary(word.front()))
        word = word.sliced(1);
    while (!word.isEmpty() && isBoundary(word.back()))
        word.chop(1);
    return word.toString();
}

ActivityComponents ActivityParser::componentsFromText(const QString &text) const
{
    const qsizetype length = text.size();
    std::optional<QString> project;
    QStringList tasks;
    // A text shorter than two characters cannot hold a marker followed by two characters, so it
    // returns without tags.
    if (text.isNull() || length < 2)
        return ActivityComponents::componentsWithText(text, project, tasks);

    // A marker is read only when at least two characters follow it.
    const qsizetype lastMarkerEnd = length - 2;
    qsizetype position = 0;
    // Few tasks are found fastest in the list itself; a text with thousands of them switches to a set of
    // folded names, which keeps it linear.
    constexpr qsizetype listSearchLimit = 32;
    QSet<QString> seenTasks;
    while (position < lastMarkerEnd) {
        const qsizetype marker = indexOfMarker(text, position);
        if (marker < 0 || marker >= lastMarkerEnd)
            break;
        // A marker inside a word, as in "a@b", is not a tag; the search resumes right after it.
        const bool startsTag = marker == 0 || isBoundary(text[marker - 1]);
        position = marker + 1;
        if (!startsTag)
            continue;

        if (text[marker] == projectMarker) {
            // Only the first project tag is kept. For a later one, position stays just after its
            // marker, so its word is searched again for further markers.
            if (!project)
                project = scanWord(text, position);
        } else if (const std::optional<QString> task = scanWord(text, position)) {
            // Up to 32 tasks, duplicates are found by a case-insensitive search of the list
            // itself; the first spelling seen is the one kept.
            if (tasks.size() < listSearchLimit) {
                if (!tasks.contains(*task, Qt::CaseInsensitive))
                    tasks.append(*task);
                continue;
            }
            // On the first task past the limit, the set is filled with the folded names collected
            // so far; from then on the set and the list grow together.
            if (seenTasks.isEmpty()) {
                for (const QString &known : std::as_const(tasks))
                    seenTasks.insert(known.toCaseFolded());
            }
            const QString folded = task->toCaseFolded();
            if (!seenTasks.contains(folded)) {
                seenTasks.insert(folded);
                tasks.append(*task);
            }
        }
    }
    return ActivityComponents::componentsWithText(text, project, tasks);
}
