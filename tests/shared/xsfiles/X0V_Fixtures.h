/*
 * Builds voices, keybanks and waveforms with predictable bytes for the document tests, and records
 * the modal questions raised meanwhile. A voice starts as raw big-endian bytes, is wrapped in an
 * XS_Voice to get its waveform numbers, and then receives its id and waveform info. The builders
 * return objects made with new, so the caller must pass them on or delete them.
 */
#pragma once

#include "Messages.h"
#include "X0V_Document.h"
#include "XS_Keybank.h"
#include "XS_Voice.h"
#include "XS_Waveform.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>

namespace x0v {

inline const QString XS = QStringLiteral("Motif XS");
inline const QString XF = QStringLiteral("Motif XF");

// Overwrites four bytes, highest first: 1640 (0x668) becomes 00 00 06 68.
inline void putBE32(QByteArray& b, int pos, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[pos + i] = char(v >> (24 - 8 * i));
}

// Voice data in the element layout of the model: the name at 4, the
// categories at 32 to 35, the element count at 404 and every element
// switched on, playing the user waveforms given (0: a preset wave).
inline QByteArray voiceBytes(const QString& model, const QString& name, std::initializer_list<int> waveIds, int elements = 8)
{
    const int s = XS_Voice::elementSize(model);
    QByteArray b(408 + elements * (s + 4) + 16, '\0');
    putBE32(b, 0, 124);
    const QByteArray n = name.toLatin1().left(20);
    b.replace(4, n.size(), n);
    putBE32(b, 404, quint32(elements));
    for (int i = 0; i < elements; ++i) {
        // Each element takes s + 4 bytes, as a four-byte size precedes its data; the switch is the
        // first data byte.
        const int at = 408 + i * (s + 4);
        putBE32(b, at, quint32(s));
        b[at + 4] = 1;
    }
    XS_Voice v(model);
    v.data.setBytes(b);
    int i = 0;
    // Ids go by position and 0 skips an element: {1, 0, 130} sets elements 0 and 2.
    for (int id : waveIds)
        if (id > 0)
            v.setElementWaveform(model, i++, id);
        else
            ++i;
    return v.data.bytes();
}

inline XS_Voice* voiceOf(const QString& model, int bank, int program, const QString& name, std::initializer_list<int> waveIds)
{
    auto* v = new XS_Voice(model);
    v->setId(int(Patch((unsigned short)bank, program).packed()));
    v->data.setBytes(voiceBytes(model, name, waveIds, XS_Voice::BankType((unsigned short)bank) == 2 ? 73 : 8));
    // Has to follow setBytes, since the info is derived from the elements in the data.
    v->updateWaveformInfo(model);
    return v;
}

inline XS_Keybank* keybankOf(int leftBytes, int rightBytes = 0, char fill = 'L')
{
    auto* k = new XS_Keybank;
    k->left.setBytes(QByteArray(leftBytes, fill));
    if (rightBytes > 0) {
        k->setChannels(2);
        // The right channel gets the next character, so swapped channels show up: 'S' left, 'T'
        // right.
        k->right.setBytes(QByteArray(rightBytes, char(fill + 1)));
    }
    return k;
}

// A waveform with one keybank per size given (mono).
inline XS_Waveform* waveOf(const QString& name, int id, std::initializer_list<int> sizes, char fill = 'w')
{
    auto* w = new XS_Waveform(name);
    w->setId(id);
    // The fill advances per keybank, so sizes {10, 20} from 'o' give ten 'o' and twenty 'p', which
    // exposes mispaired data.
    for (int size : sizes)
        w->addKeybank(keybankOf(size, 0, fill++));
    return w;
}

inline XS_Voice* slot(X0V_Document& doc, int bank, int program)
{
    return doc.voices.lookupVoice(int(Patch((unsigned short)bank, program).packed()));
}

// The questions asked while it lives, answered with code (cancel: -1).
class ModalRecorder
{
public:
    // The hook captures this, so the recorder must stay at one address while it lives.
    explicit ModalRecorder(int code = 0)
        : m_scope([this, code](const ModalQuestion& q) {
              asked.append(q);
              return ModalAnswer(code);
          })
    {
    }
    QStringList texts() const
    {
        QStringList t;
        for (const ModalQuestion& q : asked)
            t.append(q.title + QLatin1Char('/') + q.text);
        return t;
    }
    QList<ModalQuestion> asked;

private:
    // Declared after asked, so it is destroyed first and the hook's scope ends before the list
    // goes.
    ModalHook::Scope m_scope;
};

} // namespace x0v
