/*
 * Checks that values written to a profile come back under the right section and key, and that a
 * missing or unreadable value yields the caller's default. Both tests first point the profile at a
 * temporary folder and then set a program name, so no value stored elsewhere can answer a read.
 */
#include "Profile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(Profile, ValuesByNamedAndProgramSection)
{
    QTemporaryDir dir;
    Profile::setProfileFolder(dir.path());
    Profile::setProgramName(QStringLiteral("ProfileTest"));

    EXPECT_EQ(readProfileInt(QStringLiteral("VoiceCopier"), QStringLiteral("Part"), 7), 7);
    writeProfileInt(QStringLiteral("VoiceCopier"), QStringLiteral("Part"), 3);
    // An empty section name addresses a section of its own: the 9 stored here under Part leaves
    // the 3 under VoiceCopier untouched.
    writeProfileInt(QString(), QStringLiteral("Part"), 9);
    EXPECT_EQ(readProfileInt(QStringLiteral("VoiceCopier"), QStringLiteral("Part"), 7), 3);
    EXPECT_EQ(readProfileInt(QString(), QStringLiteral("Part"), 7), 9);

    const QColor def(Qt::red);
    EXPECT_EQ(readProfileColor(QStringLiteral("Colors"), QStringLiteral("Dependent"), def), def);
    writeProfileColor(QStringLiteral("Colors"), QStringLiteral("Dependent"), QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(readProfileColor(QStringLiteral("Colors"), QStringLiteral("Dependent"), def), QColor(0x12, 0x34, 0x56));

    // The values are in the file, and a fresh reader sees them.
    Profile::sync();
    EXPECT_TRUE(QFile::exists(Profile::profilePath()));
    Profile::setProgramName(QStringLiteral("ProfileTest"));
    EXPECT_EQ(readProfileInt(QStringLiteral("VoiceCopier"), QStringLiteral("Part"), 7), 3);
}

TEST(Profile, GarbageFallsBackToDefault)
{
    QTemporaryDir dir;
    Profile::setProfileFolder(dir.path());
    Profile::setProgramName(QStringLiteral("Garbage"));
    writeProfileString(QStringLiteral("S"), QStringLiteral("Int"), QStringLiteral("abc"));
    writeProfileString(QStringLiteral("S"), QStringLiteral("Color"), QStringLiteral("not a colour"));
    // The default 5 differs from 0, so a failed conversion of "abc" that returned 0 would show.
    EXPECT_EQ(readProfileInt(QStringLiteral("S"), QStringLiteral("Int"), 5), 5);
    EXPECT_EQ(readProfileColor(QStringLiteral("S"), QStringLiteral("Color"), QColor(Qt::blue)), QColor(Qt::blue));
}
