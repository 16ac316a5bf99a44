#pragma once

#include "BankSet.h"
#include "Patch.h"

#include <QList>
#include <QString>
#include <functional>

class Library;
class MidiDevice;
class PatchDump;

// Told before each patch and once at the end (done == total); gives false
// to cancel what is left.
using TransferProgress = std::function<bool(int done, int total)>;

struct TransferResult {
    int total = 0;      // patches the transfer was asked for
    int done = 0;       // patches received (and filed) or sent
    bool cancelled = false;
    bool failed = false;
    QString message;    // what happened, for the user
    bool ok() const { return !cancelled && !failed; }
};

// Receive and transmit of whole banks and single slots between a library
// and its device. Everything runs on the caller's thread; the progress
// callback is where a progress dialog turns the event loop and offers to
// cancel.
//
// A patch is filed only when the instrument sent all of it: a reply that
// times out, is garbled or lacks blocks files nothing, and the receive stops
// there, keeping what came before.
class LibraryTransfer
{
public:
    // Every slot of the banks (the library's bank groups of those banks, or
    // the type groups of the banks' patch types).
    static TransferResult receiveBanks(Library* library, const BankSet& banks, const TransferProgress& progress = {});
    static TransferResult receivePatches(Library* library, const QList<Patch>& patches, const TransferProgress& progress = {});
    // The non-empty slots of the banks, then the instrument's store command.
    static TransferResult transmitBanks(Library* library, const BankSet& banks, const TransferProgress& progress = {});
    static TransferResult transmitPatches(Library* library, const QList<Patch>& patches, const TransferProgress& progress = {});

    // One patch from the instrument, complete, without header and footer;
    // null (and why in error) when it did not come whole.
    static PatchDump* requestPatch(MidiDevice* device, Patch patch, bool switchMode, QString* error = nullptr);
    // Checks that received blocks make a whole patch of the type.
    static bool isComplete(MidiDevice* device, const PatchDump* dump);

    static QList<Patch> patchesOf(const BankSet& banks);
};
