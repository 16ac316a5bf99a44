// The initial patch of each type, block by block, as the instrument holds
// it after an "initialize"; and the variants of the ES models that the
// native bank import builds its templates from.

#include "Motif.h"
#include "MotifDump.h"
#include "MotifSysex.h"

namespace {

const char* const Zeros34 = "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";
// The blank that ends the first literal keeps the bytes on either side of the join apart; the
// longer texts below need it too.
const char* const Zeros68 =
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00";

// Blocks 36 and 37 bytes long come in two forms, differing in data byte 21.
const char* const Block36Voice = "01 02 00 15 00 0A 00 1D 00 17 00 2B 00 00 00 00 00 00 00 00 00 00 00 2D 00 04 00 49 00 09 00 40 00 00 40 40";
// Data byte 21, counted from 0, is 00 in both voice forms; the drum forms have 28 in the 36-byte
// block and 40 in the 37-byte one.
const char* const Block37Voice = "05 00 00 06 00 36 00 4D 00 6A 00 00 00 1C 00 40 00 2E 00 40 00 00 00 2E 00 40 00 0A 00 00 00 00 00 00 60 40 00";
// Despite the name, performances use the two drum forms as well, while mixes use the voice forms.
const char* const Block36Drum = "01 02 00 15 00 0A 00 1D 00 17 00 2B 00 00 00 00 00 00 00 00 00 28 00 2D 00 04 00 49 00 09 00 40 00 00 40 40";
const char* const Block37Drum = "05 00 00 06 00 36 00 4D 00 6A 00 00 00 1C 00 40 00 2E 00 40 00 40 00 2E 00 40 00 0A 00 00 00 00 00 00 60 40 00";
const char* const ControllerSets = "01 00 00 40 00 01 00 00 40 00 01 00 00 40 00 08 00 00 40 00 09 00 00 40 00 03 00 00 40 00";
const char* const ElementEq = "00 00 00 36 40 01 67 40";
const char* const PerfEffects = "40 0C 07 00 40 14 07 01 40 1C 07 00 40 2C 07 00 40 34 07 00";
const char* const PerfMasterEffect = "02 48 06 20 00 14 00 2A 00 05 00 37 00 16 00 40 00 2E 00 40 00 1A 00 00 00 00 00 00 00 00 00 00 00 00 00";
const char* const PerfPart0 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 7F 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// Differs from PerfPart0 only in data byte 31, which is 7C instead of 7F.
const char* const PerfPart1 =
    "3F 00 00 7F 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// The same as PerfPart0 except for data byte 3, 00 instead of 7F.
const char* const MixPart0 =
    "3F 00 00 00 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 7F 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
// Differs from MixPart0 in byte 3 (01) and byte 31 (7C). MixDump::buildInit() replaces byte 3 for
// each part.
const char* const MixPart1 =
    "3F 00 00 01 01 01 7F 00 7F 42 3E 40 40 64 40 40 08 00 0C 00 00 7F 40 40 40 40 00 40 01 00 00 7C 7F 7F 40 40 01 40 40 40 40 40 40 40 40 00 00 36 40 00 01 0D 40 00 01 67 40 00";
const char* const EsExtraEffect = "03 64 40 00 00 00 7F 00";

// A hex text with some data bytes replaced.
QByteArray withBytes(const char* hex, std::initializer_list<std::pair<int, int>> changes)
{
    // The text is parsed so that a change can name a byte by its index, then turned back into hex,
    // the form the block builders pass on. A change whose index lies outside the block is skipped
    // without notice.
    QByteArray bytes;
    Buffer::parseHex(QString::fromLatin1(hex), bytes);
    for (const auto& [i, v] : changes)
        if (i >= 0 && i < bytes.size())
            bytes[i] = char(v);
    return Buffer::toHex(bytes).toLatin1();
}

// Works on the text alone: a blank and two digits make the block one byte longer.
QByteArray withTrailingZero(const char* hex)
{
    return QByteArray(hex) + " 00";
}

} // namespace

void VoiceDump::buildInit(const QString& model)
{
    addBulkDump(0x407000,
        "49 6E 69 74 20 56 6F 69 63 65 00 00 00 00 00 00 00 00 00 00 00 17 00 01 03 00 7F 01 7F 00 00 00 02 00 00 64 00 64 01 00 00 5A "
        "7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00");
    // The rack has one more common block, and it goes in directly after the 0x407000 block, ahead
    // of 0x400000, although its address is higher.
    const bool rack = model == QLatin1String("Motif Rack ES");
    if (rack)
        addBulkDump(0x400700, "00 00 40 40");
    addBulkDump(0x400000, "03 7F 01 01 00 42 3E 01 00 40 00 0C 00 00 7F 00 00");
    addBulkDump(0x400040, "01 7F 7F 00");
    addBulkDump(0x400100, Block36Voice);
    addBulkDump(0x400200, Block37Voice);
    addBulkDump(0x400300, Zeros34);
    addBulkDump(0x400400, Zeros34);
    addBulkDump(0x400500, ControllerSets);
    addBulkDump(0x400600, "00 00 20 0B 00 00 00 7F 40 02 02 00 00 04 00 00 04 00 00 06 00 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00");

    const bool mo = model == QLatin1String("MO") || model == QLatin1String("Motif ES");
    const bool s90 = model == QLatin1String("S90 ES");
    // A model that is none of the four named here gets the common blocks only, without any element
    // blocks.
    if (!mo && !s90 && !rack)
        return;

    // The two osc texts differ only in their first byte: element 0 gets 01, elements 1 to 3 get
    // 00.
    const char* const osc0 = "01 00 00 00 01 01 01 00 40 00 40 40 00 7F 01 7F 00 00 00 7F 7F 00 01 00 00 3F 00 07 0B";
    const char* const osc1 = "00 00 00 00 01 01 01 00 40 00 40 40 00 7F 01 7F 00 00 00 7F 7F 00 01 00 00 3F 00 07 0B";
    const char* const amp = "7F 40 03 00 00 40 40 32 00 7F 7F 7F 00 04 40 40 24 30 3C 48 01 00 01 00 01 00 01 00 40 18";
    // Gives the data of one element block by value. For the S90 ES, kinds 0 and 1 are one byte
    // longer than for the other models: 30 instead of 29, and 31 instead of 30. Only kind 0
    // depends on the element.
    auto blockData = [&](int element, int kind) -> QByteArray {
        switch (kind) {
        case 0: return s90 ? withTrailingZero(element == 0 ? osc0 : osc1) : QByteArray(element == 0 ? osc0 : osc1);
        case 1: return s90 ? withTrailingZero(amp) : QByteArray(amp);
        case 2: return "40 40 40 00 00 00 28 40 40 40 01 00 01 00 01 00 01 00 01 00 54 04 40 40 02 60 3C 40 3C 40";
        case 3:
            return "04 01 20 40 00 00 40 00 00 00 00 00 01 66 00 00 40 40 50 01 00 01 7F 01 7F 01 7F 01 00 68 04 40 40 02 4A 24 30 3C 48 01 00 01 "
                   "00 01 00 01 00 40 40 18";
        case 4: return ElementEq;
        case 5: return "01 01 00 26 00 00 00 00";
        // The loops below run kind from 0 to 6, so this case serves kind 6.
        default: return "00 7F 7F 7F";
        }
    };
    // Both branches add the same 4 * 7 = 28 addresses and differ only in order. The QByteArray
    // from blockData() is a temporary that lives until the addBulkDump() call returns, so its
    // constData() is valid just that long.
    if (rack) {
        // The rack orders the element blocks by kind.
        for (int kind = 0; kind < 7; ++kind)
            for (int e = 0; e < 4; ++e)
                addBulkDump(unsigned(VOICE_ELM_PART(e, kind)), blockData(e, kind).constData());
    } else {
        // Here all seven kinds of element 0 come first, then those of element 1, and so on.
        for (int e = 0; e < 4; ++e)
            for (int kind = 0; kind < 7; ++kind)
                addBulkDump(unsigned(VOICE_ELM_PART(e, kind)), blockData(e, kind).constData());
    }
}

void DrumDump::buildInit(const QString& model)
{
    addBulkDump(0x467000,
        "49 6E 69 74 20 44 72 75 6D 20 00 00 0D 00 00 00 00 00 00 00 09 21 00 01 03 00 7F 01 7F 00 00 00 02 00 00 64 00 64 01 00 00 5A "
        "7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00");
    const bool rack = model == QLatin1String("Motif Rack ES");
    // As in the voice, the rack's additional block comes second, before the lower addresses.
    if (rack)
        addBulkDump(0x460600, "00 00 40 40");
    addBulkDump(0x460000, "7F 00 42 3E 00 00 00 7F");
    addBulkDump(0x460040, "00 00 00 00");
    addBulkDump(0x460100, Block36Drum);
    addBulkDump(0x460200, Block37Drum);
    addBulkDump(0x460300, Zeros34);
    addBulkDump(0x460400, Zeros34);
    addBulkDump(0x460500, ControllerSets);

    // Unlike the voice's element blocks, the key blocks have the same data for all four models;
    // only their order depends on the rack.
    const bool known = model == QLatin1String("MO") || model == QLatin1String("Motif ES") || model == QLatin1String("S90 ES");
    if (!known && !rack)
        return;
    // The position in this table is the kind passed to DRUM_KEY_PART, so the entries must not be
    // reordered.
    static const char* const keyData[5] = {
        "01 00 00 00 01 00 07 40 3F 00 00 40 00 40 5A 00 00 00 00",
        "7F 40 00 00 60 50 00 00 00 7F 00 00",
        "40 40 40",
        "00 01 7F 40 00 00 00 00",
        ElementEq,
    };
    if (rack) {
        // The rack takes one kind for all 73 keys before the next kind; the other models take all
        // five kinds key by key. Either way 73 * 5 = 365 blocks result.
        for (int kind = 0; kind < 5; ++kind)
            for (int k = 0; k < 73; ++k)
                addBulkDump(unsigned(DRUM_KEY_PART(k, kind)), keyData[kind]);
    } else {
        for (int k = 0; k < 73; ++k)
            for (int kind = 0; kind < 5; ++kind)
                addBulkDump(unsigned(DRUM_KEY_PART(k, kind)), keyData[kind]);
    }
}

void PerformanceDump::buildInit(const QString& model)
{
    // "MO" is in neither group here, so it gets the common blocks and the four parts but no
    // additional ones.
    const bool es = model == QLatin1String("Motif ES") || model == QLatin1String("S90 ES");
    const bool rack = model == QLatin1String("Motif Rack ES");
    addBulkDump(0x300000,
        "49 6E 69 74 20 50 65 72 66 20 00 00 00 00 00 00 10 00 00 00 00 00 00 01 03 00 7F 01 7F 00 00 00 02 00 00 64 00 64 01 00 00 5A "
        "7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00 "
        "7F 40 01 7F 7F 00 10 11 02 04 0B 01 16 01 00 00 00 0F 7F");
    addBulkDump(0x300100, Block36Drum);
    addBulkDump(0x300200, Block37Drum);
    if (es) {
        addBulkDump(0x300300, Zeros34);
        addBulkDump(0x300400, Zeros34);
    }
    addBulkDump(0x301000, PerfEffects);
    addBulkDump(0x301100, PerfMasterEffect);
    if (es)
        addBulkDump(0x302000, Zeros68);
    addBulkDump(0x310000, PerfPart0);
    // Parts 1 to 3 go to 0x310100, 0x310200 and 0x310300, all with the same data.
    for (unsigned p = 1; p < 4; ++p)
        addBulkDump(0x310000 + p * 0x100, PerfPart1);
    if (es || rack) {
        // The rack takes only the first two entries of lsb, so it has no block at 0x316200.
        const int extras = es ? 3 : 2;
        static const int lsb[3] = {0x46, 0x49, 0x4C};
        for (int i = 0; i < extras; ++i) {
            // Byte 1 tells the additional parts apart. The other changes clear what is not yet
            // zero from byte 47 on: bytes 49, 53 and 57 are 00 in PerfPart1 already, so the block
            // ends in eleven zeros.
            const QByteArray data = withBytes(PerfPart1, {{1, lsb[i]}, {47, 0}, {48, 0}, {50, 0}, {51, 0}, {52, 0}, {54, 0}, {55, 0}, {56, 0}});
            addBulkDump(0x316000 + unsigned(i) * 0x100, data.constData());
        }
    }
    if (es)
        for (unsigned i = 0; i < 5; ++i)
            addBulkDump(0x344000 + i * 0x100, EsExtraEffect);
}

void MixDump::buildInit(const QString& model)
{
    // The same grouping as in the performance: "MO" gets the common blocks and the 16 parts only.
    const bool es = model == QLatin1String("Motif ES") || model == QLatin1String("S90 ES");
    const bool rack = model == QLatin1String("Motif Rack ES");
    addBulkDump(0x360000,
        "49 6E 69 74 20 4D 75 6C 74 69 20 00 00 00 00 00 00 00 00 00 00 00 00 01 03 00 7F 01 7F 00 00 00 02 00 00 64 00 64 01 00 01 0A "
        "7F 7F 7F 7F 7F 7F 7F 7F 7F 7F 02 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 40 00 "
        "7F 40 00 20 00 00 10 11 02 04 0B 01 16 01 00 00 01 7F 7F");
    addBulkDump(0x360100, Block36Voice);
    addBulkDump(0x360200, Block37Voice);
    if (es) {
        addBulkDump(0x360300, Zeros34);
        addBulkDump(0x360400, Zeros34);
    }
    addBulkDump(0x361000, PerfEffects);
    addBulkDump(0x361100, PerfMasterEffect);
    if (es)
        addBulkDump(0x362000, Zeros68);
    addBulkDump(0x370000, MixPart0);
    for (int p = 1; p < 16; ++p) {
        // Byte 3 carries the part's own number: part 15 gets 0F and goes to 0x370F00. For part 1
        // the template's value is simply written again.
        const QByteArray data = withBytes(MixPart1, {{3, p}});
        addBulkDump(0x370000 + unsigned(p) * 0x100, data.constData());
    }
    if (es || rack) {
        const int extras = es ? 3 : 2;
        static const int lsb[3] = {0x46, 0x49, 0x4C};
        for (int i = 0; i < extras; ++i) {
            // Unlike in the performance, byte 3 counts these parts from 0 and the tail is filled
            // instead of cleared. Byte 54 is not listed and keeps the template's 01.
            const QByteArray data = withBytes(MixPart1,
                {{1, lsb[i]}, {3, i}, {47, 0x2E}, {48, 0x20}, {50, 0x00}, {51, 0x53}, {52, 0x20}, {55, 0x03}, {56, 0x20}});
            addBulkDump(0x376000 + unsigned(i) * 0x100, data.constData());
        }
    }
    // Five equal blocks, at 0x384000 to 0x384400 in steps of 0x100.
    if (es)
        for (unsigned i = 0; i < 5; ++i)
            addBulkDump(0x384000 + i * 0x100, EsExtraEffect);
}

// The model is ignored: every instrument gets the same five blocks.
void MasterDump::buildInit(const QString&)
{
    addBulkDump(0x330000, "49 6E 69 74 4D 61 73 74 65 72 00 00 00 00 00 00 00 00 02");
    addBulkDump(0x320000, "30 40 40 00 7F 04 7F 64 40 00 00 00 67 7F 07 0A");
    // The blocks at 0x320100 to 0x320300 differ from the one at 0x320000 only in their first byte,
    // 00 instead of 30.
    for (unsigned z = 1; z < 4; ++z)
        addBulkDump(0x320000 + z * 0x100, "00 40 40 00 7F 04 7F 64 40 00 00 00 67 7F 07 0A");
}
