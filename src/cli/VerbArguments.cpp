/*
 * Wraps QCommandLineParser for one verb. The constructor sets the description, reads single-dash
 * words as long options and adds --help. parse reports errors or help, and expectPositional bounds
 * the number of positional arguments. helpText puts the verb into the usage line. Callers run
 * parse before expectPositional, since the parser only knows the positional arguments after
 * parsing.
 */
#include "cli/VerbArguments.h"

#include "cli/CliStatus.h"

VerbArguments::VerbArguments(const QString &verb, const QString &usage, const QString &description)
    : m_verb(verb)
    , m_usage(usage)
{
    m_parser.setApplicationDescription(description);
    // So "-json" reads as --json rather than as the letters j, s, o, n.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.addHelpOption();
}

std::optional<int> VerbArguments::parse(const QStringList &arguments)
{
    QStringList withProgram = arguments;
    // QCommandLineParser takes the first element as the program name, so one is put in front of
    // the verb's arguments.
    withProgram.prepend(QStringLiteral("pendulo"));
    if (!m_parser.parse(withProgram))
        return CliStatus::fail(m_verb, m_parser.errorText(), CliStatus::UsageError);
    // --help-all, which the parser adds along with --help, shows the same text: a command has no Qt
    // options.
    if (m_parser.isSet(QStringLiteral("help")) || m_parser.isSet(QStringLiteral("help-all"))) {
        CliStatus::print(helpText());
        return CliStatus::Success;
    }
    return std::nullopt;
}

std::optional<int> VerbArguments::expectPositional(qsizetype min, qsizetype max)
{
    const QStringList positional = m_parser.positionalArguments();
    if (positional.size() < min)
        return CliStatus::fail(m_verb,
                               QStringLiteral("missing argument; see 'pendulo %1 --help'").arg(m_verb),
                               CliStatus::UsageError);
    if (positional.size() > max)
        return CliStatus::fail(m_verb, QStringLiteral("unexpected argument \"%1\"").arg(positional.at(max)),
                               CliStatus::UsageError);
    return std::nullopt;
}

QString VerbArguments::helpText() const
{
    // The parser's own first line would read "pendulo [options] ...": put the verb in its place.
    QString text = m_parser.helpText();
    const qsizetype firstLineEnd = text.indexOf(QLatin1Char('\n'));
    text = QStringLiteral("Usage: pendulo %1 %2").arg(m_verb, m_usage) + text.mid(firstLineEnd);
    if (!m_epilogue.isEmpty())
        text += QLatin1Char('\n') + m_epilogue;
    // The help always ends in a newline, epilogue or not.
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}
