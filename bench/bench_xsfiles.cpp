// Opens and saves an XS voice file of many entries: 40,000 voices and
// 40,000 waveforms by default, each with a little data. Loading pairs every
// item with its record; the times show whether that stays linear in the
// number of entries (the same file at a quarter of the size should take
// about a quarter of the time).
//
//   build/bin/bench_xsfiles [entries]
#include "Archive.h"
#include "Patch.h"
#include "X0V_Document.h"
#include "XS_Keybank.h"
#include "XS_Voice.h"
#include "XS_Waveform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QByteArray voiceData(int n)
{
    // The voice data of the templates' layout: block sizes, 8 elements.
    QByteArray b(408 + 8 * 148 + 16, '\0');
    b[3] = 124;
    b[407] = 8;
    for (int e = 0; e < 8; ++e) {
        b[408 + e * 148 + 3] = char(140);
        b[408 + e * 148 + 4] = 1;
    }
    const QByteArray name = QByteArray("Voice ") + QByteArray::number(n);
    b.replace(4, name.size(), name);
    return b;
}

QByteArray fileOf(int entries)
{
    X0V_Document doc;
    doc.newDocument(6);
    XS_Voices::Index voices(doc.voices);
    XS_Waves::Index waves(doc.waves);
    for (int i = 0; i < entries; ++i) {
        auto* voice = new XS_Voice(QStringLiteral("Motif XF"));
        // Bank values of 7-bit MSB and LSB, 128 programs each.
        const int bank = i / 128;
        voice->setId(int(Patch((unsigned short)(((0x10 + bank / 128) << 8) | (bank % 128)), i % 128).packed()));
        voice->data.setBytes(voiceData(i));
        doc.voices.addVoice(voice, voices);
        auto* wave = new XS_Waveform(QStringLiteral("Wave %1").arg(i));
        wave->setId(i + 1);
        auto* keybank = new XS_Keybank;
        keybank->left.setBytes(QByteArray(32, char(i)));
        wave->addKeybank(keybank);
        doc.waves.addWave(doc.model(), wave, waves);
    }
    Archive ar;
    doc.storeDocument(ar);
    return ar.bytes();
}

double loadSeconds(const QString& path, int entries)
{
    X0V_Document doc;
    doc.initSlots(6);
    QElapsedTimer t;
    t.start();
    if (!doc.loadFile(path) || doc.voices.count() != entries) {
        std::fprintf(stderr, "the file did not load: %s (%d voices)\n", qPrintable(doc.errorText()), doc.voices.count());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

double storeSeconds(const QString& from, const QString& to)
{
    X0V_Document doc;
    doc.loadFile(from);
    QElapsedTimer t;
    t.start();
    doc.storeFile(to);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QByteArray(argv[1]).toInt() : 40000;
    QTemporaryDir dir;
    for (int n : {entries / 4, entries}) {
        const QString path = dir.filePath(QStringLiteral("file%1.x0v").arg(n));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray bytes = fileOf(n);
        f.write(bytes);
        f.close();
        const double load = loadSeconds(path, n);
        const double store = storeSeconds(path, dir.filePath(QStringLiteral("out.x0v")));
        std::printf("%6d voices and %6d waveforms (%lld bytes): load %.3f s, store %.3f s\n", n, n, (long long)bytes.size(), load,
                    store);
    }
    return 0;
}
