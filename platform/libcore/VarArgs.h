#pragma once

#include "Containers.h"

#include <QString>
#include <QVariant>

// A list of values formatted printf-like: VarArgs() << 1 << "two" then
// format("%d %s"). Conversions: %d %i %u %b (a byte, 0-255) %x %X %o %c %s %f %e %g %%, with
// flags (- + 0 blank #), width and precision; %s of a colour gives its
// "#rrggbb" name. A conversion without a value prints nothing; a value of
// the wrong kind is converted as well as it goes.
class VarArgs : public Vector<QVariant>
{
public:
    VarArgs() = default;
    VarArgs(std::initializer_list<QVariant> values) : Vector<QVariant>(values) {}

    VarArgs& operator<<(const QVariant& value)
    {
        append(value);
        return *this;
    }

    QString format(const QString& format) const;

    // VarArgs::format("%s: %d", name, count)
    template <class... Args>
    static QString format(const QString& fmt, const Args&... args)
    {
        VarArgs list;
        (list.append(QVariant::fromValue(args)), ...);
        return list.format(fmt);
    }
};
