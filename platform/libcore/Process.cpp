/*
 * Starts programs and opens files, with one process-wide hook that can take the place of either
 * act. Execute() resolves a package path, then asks the hook or starts a detached process;
 * ShellOpen() hands a path to the hook or to the desktop's handler. OpenManual() builds on
 * ShellOpen() and reports failures through error().
 */
#include "Process.h"
#include "Messages.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
LaunchHook::Function& hook()
{
    static LaunchHook::Function h;
    return h;
}
} // namespace

void LaunchHook::set(Function h)
{
    hook() = std::move(h);
}

// Nested scopes must end in the reverse order of their making, since each puts back the hook it
// found.
LaunchHook::Scope::Scope(Function h) : m_previous(hook())
{
    hook() = std::move(h);
}

LaunchHook::Scope::~Scope()
{
    hook() = std::move(m_previous);
}

QString ResolveApplicationPackage(const QString& program)
{
    QString path = program;
    // With a trailing slash QFileInfo sees an empty file name, and so no suffix to test.
    while (path.endsWith(u'/') && path.size() > 1)
        path.chop(1);
    const QFileInfo info(path);
    if (info.suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
        return program;
    // Package.app/Contents/MacOS/Package, the layout of a bundle.
    const QString inside = QDir(path).filePath(QStringLiteral("Contents/MacOS/") + info.completeBaseName());
    // "/x/Sonavel.app/" gives "/x/Sonavel.app/Contents/MacOS/Sonavel", even when nothing exists
    // there; only a regular file named .app without that inner file is returned as it came.
    if (QFileInfo(inside).isFile() || !info.isFile())
        return inside;
    return program;
}

bool Execute(const QString& program, const QString& argument)
{
    if (program.isEmpty())
        return false;
    const QString executable = ResolveApplicationPackage(program);
    QStringList arguments;
    if (!argument.isEmpty())
        arguments << argument;
    if (hook())
        return hook()(executable, arguments);
    return QProcess::startDetached(executable, arguments);
}

bool ShellOpen(const QString& path)
{
    if (path.isEmpty())
        return false;
    // The empty program tells this call from one by Execute(), which never passes an empty one.
    if (hook())
        return hook()(QString(), {path});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool OpenManual(QWidget* parent, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isFile()) {
        error(parent,
            QStringLiteral("The manual was not found:\n%1\n\nIt is made with the program and belongs in the program's "
                           "folder. Installing or building the program again puts it back.")
                .arg(shown),
            QStringLiteral("Manual"));
        return false;
    }
    if (!ShellOpen(path)) {
        error(parent,
            QStringLiteral("No viewer for PDF files could be started to show the manual:\n%1\n\nInstall a PDF viewer "
                           "(and make it the one for PDF files), or open the file with the viewer you have.")
                .arg(shown),
            QStringLiteral("Manual"));
        return false;
    }
    return true;
}
