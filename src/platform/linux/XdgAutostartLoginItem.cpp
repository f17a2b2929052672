/*
 * Manages a login item as a desktop entry file in the user's autostart folder. setEnabled and
 * isEnabled both go through entryPath, which refuses identifiers that could leave that folder.
 * setEnabled either writes entryContents atomically or deletes the file. The Exec value comes from
 * execArgument, which applies the entry format's quoting first and its string escapes last.
 */
#include "platform/linux/XdgAutostartLoginItem.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <algorithm>

XdgAutostartLoginItem::XdgAutostartLoginItem(const QString &executable, int startDelaySecs)
    : m_executable(executable)
    , m_startDelaySecs(startDelaySecs)
{}

QString XdgAutostartLoginItem::autostartDirectory()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || QDir::isRelativePath(configHome))
        configHome = QDir::homePath() + QStringLiteral("/.config");
    return configHome + QStringLiteral("/autostart");
}

QString XdgAutostartLoginItem::entryPath(const QString &identifier)
{
    // Refusing a slash or a leading dot keeps the file directly in the autostart folder and rules
    // out names such as "..".
    if (identifier.isEmpty() || identifier.contains(QLatin1Char('/')) ||
        identifier.startsWith(QLatin1Char('.')))
        return {};
    return autostartDirectory() + QLatin1Char('/') + identifier + QStringLiteral(".desktop");
}

bool XdgAutostartLoginItem::setEnabled(const QString &identifier, bool enabled)
{
    const QString path = entryPath(identifier);
    if (path.isEmpty()) {
        qCWarning(lcLoginItem) << "Refusing login item with identifier" << identifier;
        return false;
    }
    if (!enabled) {
        // Disabling an entry that does not exist counts as success.
        if (QFile::exists(path) && !QFile::remove(path)) {
            qCWarning(lcLoginItem) << "Could not remove autostart entry" << path;
            return false;
        }
        return true;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qCWarning(lcLoginItem) << "Could not create autostart folder for" << path;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the entry only on commit, so a failed
    // write leaves any earlier entry as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryContents()) < 0 || !file.commit()) {
        qCWarning(lcLoginItem) << "Could not write autostart entry" << path << file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostartLoginItem::isEnabled(const QString &identifier) const
{
    const QString path = entryPath(identifier);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QByteArray XdgAutostartLoginItem::entryContents() const
{
    QByteArray text;
    text += "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=Pendulo\n";
    text += "Comment=Starts Pendulo in the background when you log in\n";
    text += "Exec=" + execArgument(m_executable).toUtf8() + '\n';
    text += "Icon=com.penduloapp.Pendulo\n";
    text += "Terminal=false\n";
    text += "X-GNOME-Autostart-enabled=true\n";
    text += "X-GNOME-Autostart-Delay=" + QByteArray::number(m_startDelaySecs) + '\n';
    return text;
}

QString XdgAutostartLoginItem::execArgument(const QString &program)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Example: "/opt/my app/run" holds a space, so it becomes "\"/opt/my app/run\""; a path
    // without reserved characters is used unquoted.
    const bool needsQuotes =
        std::any_of(program.cbegin(), program.cend(), [](QChar c) { return reserved.contains(c); });
    QString argument;
    if (needsQuotes) {
        argument += QLatin1Char('"');
        for (const QChar c : program) {
            // Inside double quotes only these four characters need a backslash.
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    } else {
        argument = program;
    }
    // A literal percent sign is doubled so it is not read as a field code such as %f.
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));

    // Escapes of the entry file's string values come last; they are undone first when the file is read.
    QString escaped;
    // Example: a backslash in the program becomes two after quoting and four in the written file.
    for (const QChar c : argument) {
        if (c == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (c == u'\n')
            escaped += QStringLiteral("\\n");
        else if (c == u'\t')
            escaped += QStringLiteral("\\t");
        else if (c == u'\r')
            escaped += QStringLiteral("\\r");
        else
            escaped += c;
    }
    return escaped;
}
