/*
 * Moves patches between a library and its instrument, one slot after another. The bank functions
 * expand a BankSet with patchesOf() and hand over to the patch functions. Receiving calls
 * requestPatch() for each slot that has a group to go to; it strips the reply, builds a dump of
 * the bank's type and lets isComplete() judge it before the dump is filed. Transmitting gathers
 * the filled slots first, sends them and then has the device store them. Both loops stop at the
 * first failure or cancel, and the TransferResult tells how far they came.
 */
#include "LibraryTransfer.h"
#include "BulkDump.h"
#include "GenericPatchDump.h"
#include "Library.h"
#include "MidiDevice.h"
#include "PatchGroup.h"
#include "TypePatchGroup.h"

#include <memory>

namespace {

// Names a slot for messages. Without a device or a bank name the bank is written as MSB/LSB, and
// the program is counted from 1 with three digits: program 4 of a nameless bank 63/2 gives
// "63/2:005".
QString slotText(MidiDevice* device, Patch patch)
{
    QString bank = device ? device->bankName(patch.bank()) : QString();
    if (bank.isEmpty())
        bank = QStringLiteral("%1/%2").arg(patch.msb()).arg(patch.lsb());
    return QStringLiteral("%1:%2").arg(bank).arg(patch.program() + 1, 3, 10, QLatin1Char('0'));
}

// An empty callback counts as consent, so a transfer without progress runs until it ends or fails.
bool tell(const TransferProgress& progress, int done, int total)
{
    return !progress || progress(done, total);
}

} // namespace

QList<Patch> LibraryTransfer::patchesOf(const BankSet& banks)
{
    // Programs stop at 127, the highest MIDI program number, so an entry that claims 200 programs
    // still gives only 0 to 127.
    QList<Patch> patches;
    for (const BankSet::Entry& e : banks.banks())
        for (int p = 0; p < e.programs && p < 128; ++p)
            patches.append(Patch(e.bank, p));
    return patches;
}

bool LibraryTransfer::isComplete(MidiDevice* device, const PatchDump* dump)
{
    if (!dump || dump->isEmpty())
        return false;
    // Headers and footers count as unfit too, so a dump that still carries them is rejected.
    const auto unfit = [](const Sysex& m) { return !m.isValid() || !m.isBulkDump() || m.isHeader() || m.isFooter(); };
    if (dump->find(unfit) >= 0)
        return false;
    // A patch holds the blocks of the type's initial patch, in number.
    std::unique_ptr<PatchDump> initial(createPatchDumpFor(device, dump->type()));
    // When the type has no initial patch to compare with, the message check above is all that is
    // asked.
    if (initial->init() && !initial->isEmpty()) {
        // The counts are settled first, so that one index is valid for both readers in the loop
        // below.
        if (initial->count() != dump->count())
            return false;
        BulkDump::Reader expected(*initial);
        BulkDump::Reader got(*dump);
        // Addresses are compared position by position, so the right blocks in another order are
        // rejected as well.
        for (int i = 0; i < dump->count(); ++i)
            if (expected.message(i).address() != got.message(i).address())
                return false;
    }
    return true;
}

// The caller owns the returned dump. Failures go through fail(), which writes the text only when
// the caller passed an error string.
PatchDump* LibraryTransfer::requestPatch(MidiDevice* device, Patch patch, bool switchMode, QString* error)
{
    auto fail = [&](const QString& text) -> PatchDump* {
        if (error)
            *error = text;
        return nullptr;
    };
    if (!device)
        return fail(QStringLiteral("There is no instrument"));
    if (!device->isConnected())
        return fail(QStringLiteral("The instrument is not connected"));
    const int type = device->bankType(patch.bank());
    BulkDump reply;
    if (!device->syncPatchRequest(patch, reply, switchMode))
        return fail((device->lastRequestFailure() == MidiDevice::IncompleteReply ? QStringLiteral("%1 came incomplete")
                                                                                 : QStringLiteral("%1 did not come from the instrument"))
                .arg(slotText(device, patch)));
    // Counted on the reply as it came, before strip() works on it.
    if (reply.count() < 3)
        return fail(QStringLiteral("%1 came incomplete").arg(slotText(device, patch)));
    device->strip(&reply);
    // Held in a unique_ptr so that an incomplete dump is freed on the early return; release()
    // hands over only a dump that passed the check.
    std::unique_ptr<PatchDump> dump(createPatchDumpFor(device, type));
    dump->copyDump(&reply, device);
    if (!isComplete(device, dump.get()))
        return fail(QStringLiteral("%1 came incomplete").arg(slotText(device, patch)));
    return dump.release();
}

TransferResult LibraryTransfer::receivePatches(Library* library, const QList<Patch>& patches, const TransferProgress& progress)
{
    TransferResult result;
    result.total = int(patches.size());
    if (!library)
        return result;
    MidiDevice* device = library->device();
    // Stands for "no bank yet", so the first patch asks for the mode switch. Later patches of the
    // same bank do not, which makes it worth keeping a bank's patches together in the list.
    unsigned short lastBank = 0xFFFF;
    // Counts the dumps a group accepted; the library is told of a change only when there was at
    // least one.
    int filed = 0;
    for (int i = 0; i < patches.size(); ++i) {
        const Patch p = patches.at(i);
        if (!tell(progress, i, result.total)) {
            result.cancelled = true;
            break;
        }
        // Where it goes: the bank slot, else the type group of its type.
        PatchGroup* group = library->getBankPatchGroup(p.bank());
        int row = group ? group->rowOf(p) : -1;
        // A bank group without a row for this patch is treated like a missing one. Row -1 then
        // marks the patch as one to append.
        if (!group || row < 0) {
            group = device ? library->getTypePatchGroup(device->bankType(p.bank())) : nullptr;
            row = -1;
        }
        // A patch with no group to go to is not requested and is no failure, but it stays in the
        // total: with 2 such patches among 10 the message reads "8 of 10 patches received".
        if (!group)
            continue;
        QString error;
        // The instrument changes mode once per bank.
        PatchDump* dump = requestPatch(device, p, p.bank() != lastBank, &error);
        lastBank = p.bank();
        if (!dump) {
            result.failed = true;
            result.message = error;
            break;
        }
        // A bank slot is replaced in place, a type group gets the dump at its end. PatchGroup
        // takes ownership even when it refuses the dump, so it must not be deleted or used here
        // afterwards.
        const bool stored = row >= 0 ? group->setPatchDump(row, dump) : group->addPatchDump(dump, -1);
        if (stored)
            ++filed;
        ++result.done;
    }
    // The answer to this closing call is ignored, as nothing is left to cancel.
    if (result.ok())
        tell(progress, result.total, result.total);
    const QString got = QStringLiteral("%1 of %2 patches received").arg(result.done).arg(result.total);
    if (result.cancelled)
        result.message = QStringLiteral("Cancelled: %1").arg(got);
    else if (result.failed)
        result.message = QStringLiteral("%1. %2").arg(result.message, got);
    else
        result.message = got;
    if (filed > 0)
        library->notifyChanged();
    return result;
}

TransferResult LibraryTransfer::receiveBanks(Library* library, const BankSet& banks, const TransferProgress& progress)
{
    return receivePatches(library, patchesOf(banks), progress);
}

TransferResult LibraryTransfer::transmitPatches(Library* library, const QList<Patch>& patches, const TransferProgress& progress)
{
    TransferResult result;
    if (!library)
        return result;
    MidiDevice* device = library->device();
    // Empty slots are dropped before the total is set: 128 slots with 20 filled give a total of
    // 20. The pointers still belong to the library, so its patches must not be replaced or removed
    // during the loop, not even by events the progress callback lets through.
    QList<QPair<Patch, PatchDump*>> todo;
    for (const Patch& p : patches)
        if (PatchDump* d = library->getPatchDump(p); d && !d->isEmpty())
            todo.append({p, d});
    result.total = int(todo.size());
    if (!device || !device->isConnected()) {
        result.failed = true;
        result.message = QStringLiteral("The instrument is not connected");
        return result;
    }
    for (int i = 0; i < todo.size(); ++i) {
        if (!tell(progress, i, result.total)) {
            result.cancelled = true;
            break;
        }
        // Asked again before each patch, because the connection can go while the transfer runs.
        if (!device->isConnected()) {
            result.failed = true;
            result.message = QStringLiteral("The instrument is not connected");
            break;
        }
        // A patch the port did not take whole has not gone out.
        const int failures = device->sendFailures();
        // The outcome is read from the device's failure counter: a change across this call means
        // that this patch did not go out.
        device->patchTransmit(todo.at(i).first, todo.at(i).second, false);
        if (device->sendFailures() != failures) {
            result.failed = true;
            result.message = QStringLiteral("%1 could not be sent: %2").arg(slotText(device, todo.at(i).first), device->outPort()->errorString());
            break;
        }
        // Raised only after the counter was checked. Any value above zero triggers the store
        // command below, also after a cancel or a later failure, as long as the device is still
        // connected.
        ++result.done;
    }
    // What was sent goes into the instrument's memory.
    if (result.done > 0 && device->isConnected())
        device->storeAllPatches();
    if (result.ok())
        tell(progress, result.total, result.total);
    const QString sent = QStringLiteral("%1 of %2 patches sent").arg(result.done).arg(result.total);
    result.message = result.cancelled ? QStringLiteral("Cancelled: %1").arg(sent)
        : result.failed              ? QStringLiteral("%1. %2").arg(result.message, sent)
                                     : sent;
    return result;
}

TransferResult LibraryTransfer::transmitBanks(Library* library, const BankSet& banks, const TransferProgress& progress)
{
    return transmitPatches(library, patchesOf(banks), progress);
}
