#pragma once

// Editor files made to reach more of the instrument than the edit buffer
// they claim to load: the one rule of editor files must refuse each of
// them before a byte is sent.
#include "MotifMessages.h"
#include "MotifSysex.h"
#include "TestSupport.h"

#include "Messages.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

struct EditorFileCase {
    QString what;
    QByteArray bytes;
    QString why; // the message's reason; empty: the file reader's own
};

namespace editorfiles {

inline QByteArray storeCommand()
{
    MotifSysex m;
    m.prepareBulkDump(0x110000, QString());
    return m.bytes();
}

// A bulk dump with one data byte more than block has, byte count and
// checksum made right.
inline QByteArray longer(const QByteArray& block)
{
    MotifSysex m = MotifSysex::fromBytes(block);
    m.prepareBulkDump(m.address(), m.dataToString() + QStringLiteral(" 00"));
    return m.bytes();
}

inline QByteArray readdressed(const QByteArray& block, unsigned int address)
{
    MotifSysex m = MotifSysex::fromBytes(block);
    m.setAddress(address);
    return m.bytes();
}

// A parameter change at the header's address.
inline QByteArray headerAsChange(unsigned int code)
{
    MotifSysex m;
    m.prepareParameterChange(MidiParam(0x0E0000 + code, 1), 0);
    return m.bytes();
}

} // namespace editorfiles

// The cases for an editor whose edit buffer has the bank code code and
// holds blocks (header and footer not included); userSlot is the code of
// a user memory slot of the same kind, kind the patch's name in messages.
inline QList<EditorFileCase> hostileEditorFiles(unsigned int code, const QList<QByteArray>& blocks, unsigned int userSlot,
    const QString& kind)
{
    using namespace editorfiles;
    const QString more = QStringLiteral("The file holds more than a %1.").arg(kind);
    const QString none = QStringLiteral("The file holds no %1.").arg(kind);
    const QString incomplete = QStringLiteral("The %1 in the file is incomplete.").arg(kind);
    auto file = [&](const QList<QByteArray>& middle) { return concat({framed(code, middle)}).join(); };
    QByteArray otherModel = blocks.first();
    otherModel[3] = char(0x7E);
    QByteArray otherDevice = blocks.first();
    otherDevice[2] = char(0x01);
    return {
        // The patch into the edit buffer, and on the way into a user slot,
        // stored there.
        {QStringLiteral("a user slot inside"), file(blocks + framed(userSlot, blocks) + QList<QByteArray>{storeCommand()}), more},
        {QStringLiteral("a store command"), file(blocks + QList<QByteArray>{storeCommand()}), more},
        {QStringLiteral("a parameter change"), file(blocks + QList<QByteArray>{hexBytes("F0 43 10 7F 00 0A 00 01 00 F7")}), more},
        {QStringLiteral("a universal message"), file(blocks + QList<QByteArray>{hexBytes("F0 7E 7F 09 01 F7")}), QString()},
        {QStringLiteral("another maker's message"), file(blocks + QList<QByteArray>{hexBytes("F0 41 10 42 12 40 00 7F 00 41 F7")}), QString()},
        {QStringLiteral("a block twice"), file(blocks + blocks.mid(0, 1)), more},
        {QStringLiteral("a block at no block's address"), file(blocks.mid(1) + QList<QByteArray>{readdressed(blocks.first(), 0x7A0000)}), more},
        {QStringLiteral("a block of another size"), file(blocks.mid(1) + QList<QByteArray>{longer(blocks.first())}), more},
        {QStringLiteral("a block of another model"), file(blocks.mid(1) + QList<QByteArray>{otherModel}), more},
        {QStringLiteral("a block for another device number"), file(blocks.mid(1) + QList<QByteArray>{otherDevice}), more},
        {QStringLiteral("a block missing"), file(blocks.mid(1)), incomplete},
        {QStringLiteral("a user slot's transfer"), concat({framed(userSlot, blocks)}).join(), none},
        {QStringLiteral("two transfers"), file(blocks) + file(blocks), more},
        {QStringLiteral("a parameter change as the header"), headerAsChange(code) + blocks.join() + footer(code), none},
    };
}

// Opens every case as the file name through open (the window's openFile)
// and expects it refused before anything is sent: one error box that
// starts with prefix and ends with the case's reason; sent gives what
// went to the instrument since the last call.
inline void expectEveryFileRefused(const QList<EditorFileCase>& cases, const QString& name, const QString& prefix,
    const std::function<void(const QString&)>& open, const std::function<QList<QByteArray>()>& sent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(name);
    for (const EditorFileCase& c : cases) {
        SCOPED_TRACE(c.what.toStdString());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        QList<ModalQuestion> asked;
        ModalHook::Scope hook([&asked](const ModalQuestion& q) {
            asked.append(q);
            return ModalAnswer(0);
        });
        sent();
        open(path);
        EXPECT_TRUE(sent().isEmpty());
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked.at(0).kind, ModalKind::Error);
        EXPECT_TRUE(asked.at(0).text.startsWith(prefix)) << asked.at(0).text.toStdString();
        EXPECT_TRUE(asked.at(0).text.endsWith(c.why)) << asked.at(0).text.toStdString();
    }
}
