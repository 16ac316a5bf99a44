/*
 * Gives the library tests a working Motif with no instrument attached: the constructor writes a
 * small data table to a temporary folder, loads it and joins the Motif to two fake ports. Builder
 * methods make the two library trees and the patches filed in them. When a bulk request goes out,
 * respond() turns its code back into a patch, looks that up among the stored patches and injects
 * the reply into the in port. Tests steer the reply through instrument, answer and truncated, and
 * read requests to see what was asked.
 */
#pragma once

#include "LibraryFolder.h"
#include "Motif.h"
#include "MotifSysex.h"
#include "PatchGroup.h"
#include "TestSupport.h"
#include "TypePatchGroup.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// The bank sets and program counts the library classes read from the data
// table, as the MO's table gives them.
inline const char* const LibraryTestTable =
    "[VOICES]\r\nTotal=3\r\nSize=2\r\n0=63,00,PRE1\r\n1=63,08,USER1\r\n2=63,40,DR:USR\r\n"
    "[VOICES_USER]\r\nTotal=2\r\nSize=2\r\n0=63,08,USER1\r\n1=63,09,USER2\r\n"
    "[DRUMS_USER]\r\nTotal=1\r\nSize=2\r\n0=63,40,DR:USR\r\n"
    "[DR:USR]\r\nTotal=32\r\n"
    "[PERFORMANCES]\r\nTotal=2\r\nSize=2\r\n0=63,64,PERF1\r\n1=63,65,PERF2\r\n"
    "[MASTERS]\r\nTotal=1\r\nSize=2\r\n0=127,127,MASTER\r\n"
    "[PRE1]\r\nTotal=4\r\n0=Ap:One\r\n1=Ap:Two\r\n2=Ap:Three\r\n3=Ap:Four\r\n";

// An MO with the test table, ports that record what goes out, and an
// emulated instrument answering bulk requests from a patch store.
class LibraryFixture
{
public:
    LibraryFixture()
    {
        const QString path = dir.filePath(QStringLiteral("table.ini"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(LibraryTestTable);
        // Closing flushes the table to disk, so it has to come before loadIni reads the same path.
        f.close();
        motif.loadIni(path);
        motif.setPorts(&in, &out);
        // The lambda keeps this, so the fixture must stay at the address where it was built.
        out.responder = [this](const QByteArray& bytes) { respond(bytes); };
    }

    // The "Vantorel Library" tree: voices (user voices, user drums),
    // performances, masters.
    std::unique_ptr<Library> vantorel()
    {
        auto root = std::make_unique<LibraryFolder>(&motif, QStringLiteral("Vantorel Library"));
        auto* voices = new LibraryFolder(&motif, QStringLiteral("Voices"));
        voices->addBankSet(QStringLiteral("VOICES_USER"));
        voices->addBankSet(QStringLiteral("DRUMS_USER"));
        root->appendChild(voices);
        auto* perfs = new LibraryFolder(&motif, QStringLiteral("Performances"));
        perfs->addBankSet(QStringLiteral("PERFORMANCES"));
        root->appendChild(perfs);
        auto* masters = new LibraryFolder(&motif, QStringLiteral("Masters"));
        masters->addBankSet(QStringLiteral("MASTERS"));
        root->appendChild(masters);
        return root;
    }

    std::unique_ptr<Library> voiceLibrary()
    {
        auto root = std::make_unique<LibraryFolder>(&motif, QStringLiteral("Voice Library"));
        root->appendChild(new TypePatchGroup(&motif, QStringLiteral("Normal Voices"), 0));
        root->appendChild(new TypePatchGroup(&motif, QStringLiteral("Drum Kits"), 1));
        return root;
    }

    PatchDump* patch(int type, const QString& name)
    {
        PatchDump* d = motif.createPatchDump(type);
        // init() comes first so that it cannot overwrite the name.
        d->init();
        d->setName(name);
        return d;
    }

    PatchDump* voice(const QString& name) { return patch(Motif::NormalVoice, name); }

    // A performance whose part 0 plays a voice.
    PatchDump* performance(const QString& name, Patch part0)
    {
        PatchDump* d = patch(Motif::Performance, name);
        // The block at 0x310000 takes the voice of part 0 as bank MSB, bank LSB and program:
        // Patch(0x3F08, 2) is written as 0x3F, 0x08, 0x02.
        Sysex* block = d->getSysex(0x310000);
        block->setDataAt(0, part0.msb());
        block->setDataAt(1, part0.lsb());
        block->setDataAt(2, part0.program());
        return d;
    }

    // Voices that carry more than a voice's blocks, as a crafted file or
    // another program's clipboard could hand them over.
    struct CraftedPatch {
        const char* what;
        std::function<void(PatchDump*)> craft;
    };
    static QList<CraftedPatch> craftedVoices()
    {
        // The bulk messages spelled out below carry right checksums, so a refusal cannot be put
        // down to a bad sum: in the store command 0x11 + 0x6F gives 0x80, whose low seven bits are
        // zero. The functions copy this lambda because they run after craftedVoices() has
        // returned.
        auto message = [](const QByteArray& bytes) { return new MotifSysex(MotifSysex::fromBytes(bytes)); };
        return {
            {"a store command", [=](PatchDump* d) { d->append(message(hexBytes("F0 43 00 7F 00 00 00 11 00 00 6F F7"))); }},
            {"a user slot's header", [=](PatchDump* d) { d->insert(0, message(hexBytes("F0 43 00 7F 00 00 00 0E 08 00 6A F7"))); }},
            {"a parameter change", [=](PatchDump* d) { d->append(message(hexBytes("F0 43 10 7F 00 0A 00 01 00 F7"))); }},
            {"a drum kit's block", [=](PatchDump* d) { d->append(message(hexBytes("F0 43 00 7F 00 00 01 46 00 00 05 34 F7"))); }},
            {"a block twice", [=](PatchDump* d) { d->append(message(d->at(0)->bytes())); }},
            {"a block of another size", [=](PatchDump* d) {
                 // Adds one zero byte to the data and has prepareBulkDump build the message anew
                 // for the same address. The longer block replaces the first one but goes to the
                 // end of the dump.
                 MotifSysex longer = MotifSysex::fromBytes(d->at(0)->bytes());
                 longer.prepareBulkDump(longer.address(), longer.dataToString() + QStringLiteral(" 00"));
                 d->removeAt(0);
                 d->append(new MotifSysex(longer));
             }},
        };
    }

    static Patch partVoice(const PatchDump* performance)
    {
        const Sysex* block = performance->getSysex(0x310000);
        return Patch(block->dataAt(0), block->dataAt(1), block->dataAt(2));
    }

    // The emulated instrument.
    QMap<quint32, std::shared_ptr<PatchDump>> instrument; // by packed patch
    // Called with each request; gives false to stay silent.
    std::function<bool(Patch)> answer;
    // Patches the emulator answers with a cut reply (footer but blocks missing).
    QList<Patch> truncated;
    QList<Patch> requests;

    // Takes ownership of d; storing again under the same patch replaces the earlier dump.
    void store(Patch p, PatchDump* d) { instrument.insert(p.packed(), std::shared_ptr<PatchDump>(d)); }

    Patch patchOfCode(int code) const
    {
        // Banks of the test table, with MSB and LSB joined in one number: 63,40 is 0x3F28.
        static const unsigned short banks[] = {0x3F00, 0x3F08, 0x3F09, 0x3F28, 0x3F40, 0x3F41, 0x7F7F};
        for (unsigned short b : banks) {
            const int base = const_cast<Motif&>(motif).bankCode(b);
            // A bank with a negative bankCode is skipped. Otherwise it covers 128 codes from its
            // base: with a base of 0x0800, code 0x0805 is program 5.
            if (base >= 0 && code >= base && code < base + 128)
                return Patch(b, code - base);
        }
        return Patch();
    }

    void respond(const QByteArray& bytes)
    {
        // Bulk request: F0 43 20 7F 00 0E hh ll F7
        if (bytes.size() != 9 || quint8(bytes.at(2)) != 0x20 || bytes.at(5) != 0x0E)
            return;
        const int code = (quint8(bytes.at(6)) << 8) | quint8(bytes.at(7));
        const Patch p = patchOfCode(code);
        // Noted before the answer is decided, so requests also lists the ones left unanswered.
        requests.append(p);
        if (answer && !answer(p))
            return;
        auto it = instrument.find(p.packed());
        if (it == instrument.end())
            return;
        MotifSysex header, footer;
        header.prepareBulkHeader(unsigned(code));
        footer.prepareBulkFooter(unsigned(code));
        in.inject(header.bytes());
        // A truncated reply carries the first half of the blocks, rounded down (5 blocks become
        // 2), yet still ends with the footer.
        const int n = truncated.contains(p) ? it->get()->count() / 2 : it->get()->count();
        for (int i = 0; i < n; ++i)
            in.inject(it->get()->at(i)->bytes());
        in.inject(footer.bytes());
    }

    // Declared before motif, so it is built before the Motif and destroyed after it.
    VirtualTime time;
    QTemporaryDir dir;
    Motif motif;
    RecordingOutPort out;
    InjectInPort in;
};
