#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Starts program as a new process with argument as its one command-line
// argument (none when it is empty), never through a shell, so blanks and
// shell characters reach the program as they are. A macOS application
// package ("Sonavel.app") starts the executable inside it. Gives false
// when the program could not be started.
bool Execute(const QString& program, const QString& argument = QString());
// Opens a local file with the system's viewer for its kind.
bool ShellOpen(const QString& path);
// Opens a program's manual, a PDF, with the system's viewer. A missing file
// or a viewer that cannot be started is told to the user (under parent),
// never passed over in silence. Gives whether the viewer was started.
bool OpenManual(QWidget* parent, const QString& path);

// Tests catch what would be started: the hook gets the program (after the
// package was resolved) and its arguments, or for ShellOpen an empty
// program and the path, and gives the result.
class LaunchHook
{
public:
    using Function = std::function<bool(const QString& program, const QStringList& arguments)>;
    static void set(Function hook);

    class Scope
    {
    public:
        explicit Scope(Function hook);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Function m_previous;
    };
};

// The executable an application package stands for; other paths unchanged.
QString ResolveApplicationPackage(const QString& program);
