#pragma once

// What every fuzz harness shares: a Qt application on the offscreen
// platform with a private profile, the instrument object, a scratch folder
// for parsers that read files, and the seeds each harness makes itself.
//
// A harness defines
//     QList<QByteArray> fuzzSeeds();              // its starting inputs
//     int LLVMFuzzerTestOneInput(const uint8_t*, size_t);
// and gets LLVMFuzzerInitialize from VELMORA_FUZZ_HARNESS(). Run with a
// corpus folder as its first argument; an empty or missing folder is
// filled with the seeds first, so a run needs no files from outside.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>

class Motif;

namespace fuzz {

// Sets up Qt and writes the seeds into the corpus folder named on the
// command line when it holds nothing yet.
void initialize(int* argc, char*** argv, QList<QByteArray> (*seeds)());

// The instrument object, made once.
Motif* device();

// A path in the harness's scratch folder.
QString scratchPath(const QString& name);
// Writes bytes to a file of the scratch folder and gives its path.
QString writeScratch(const QString& name, const QByteArray& bytes);

inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace fuzz

QList<QByteArray> fuzzSeeds();

#define VELMORA_FUZZ_HARNESS()                                                                                          \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)                                                        \
    {                                                                                                                   \
        fuzz::initialize(argc, argv, &fuzzSeeds);                                                                       \
        return 0;                                                                                                       \
    }
