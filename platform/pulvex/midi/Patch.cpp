/*
 * Prints bank and program, counting programs from 1: bank 0:1, program 4 gives 0:1:005.
 */
#include "Patch.h"

QString Patch::toString() const
{
    if (!isValid())
        return QStringLiteral("(none)");
    return QStringLiteral("%1:%2:%3").arg(m_msb).arg(m_lsb).arg(m_program + 1, 3, 10, QLatin1Char('0'));
}
