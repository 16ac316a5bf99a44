#pragma once

#include <QString>
#include <QVariant>

class QMenu;
class QWidget;

// Small text, file-name and window helpers shared by the programs.

// The number in text (decimal, or hexadecimal when hex is set; a leading
// "0x" is accepted), or def when the text holds no number.
int StringToInt(const QString& text, bool hex = false, int def = 0);
// True when text is not empty and holds only the digits 0 to 9.
bool AllDigits(const QString& text);
// Removes the characters a file name may not hold (folder separators, the
// wildcards and the characters that some file systems refuse), leaving one
// space where one stood between two words, and trims.
// Changes name in place and gives it.
QString MakeValidFilename(QString& name);
QString MakeValidFilename(const QString& name);
// path with its extension replaced by ext (added when it had none).
QString ChangeExtension(const QString& path, const QString& ext);
// A path shortened for display: the home folder as "~", and with maxLength
// above 0 the middle replaced by "..." to fit.
QString GetCompactPath(const QString& path, int maxLength = -1);

// A pointer carried in a message value, and back.
QVariant PointerToVar(const void* pointer);
template <class T = void>
T* VarToPointer(const QVariant& value)
{
    return static_cast<T*>(reinterpret_cast<void*>(value.value<quintptr>()));
}

// Makes a window keep the size its layout asks for.
void SetFixedWindow(QWidget* window);
// Sets a window's icon from the program's numbered icon (":/icons/<id>.png"
// of the program's own resources), or the framework's when it has none.
void Win_SetIcon(QWidget* window, int id);
// Hands a menu to the system's dock (macOS); elsewhere it is only kept.
void Mac_SetDockMenu(QMenu* menu);
QMenu* DockMenu();
