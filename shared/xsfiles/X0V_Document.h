#pragma once

#include "Containers.h"
#include "XS_Document.h"
#include "XS_VoiceBank.h"
#include "XS_WaveBank.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class Archive;
class Sample;
class XS_ARP;
class XS_Keybank;
class XS_Waveform;

// A voice file of the XS instruments: user voices and drum kits with the
// user waveforms they play. The six chunks of voices and waveforms
// ("EVCE"/"DVCE", "EWFM"/"EWIM"/"DWFM"/"DWIM") are read into records and
// written back from them; any other chunk stays raw with the container.
//
// A document set up by initSlots() holds an empty record for every voice,
// drum kit and waveform position of its model; records hold data once
// loaded, pasted or imported, and only records with data are stored.
class X0V_Document : public XS_Document
{
    Q_OBJECT

public:
    explicit X0V_Document(QObject* parent = nullptr);
    ~X0V_Document() override;

    // Drops the chunks and the data of every record; the slots stay.
    void clearDocument() override;
    // Switches off the voice elements that play a waveform the document
    // holds no data for, and tells the user. Never rejects the file.
    bool validateDocument() override;
    bool loadDocument(Archive& ar) override;
    // Lays out the voice and waveform chunks, then writes the file.
    bool storeDocument(Archive& ar) override;
    // The sample data of all waveforms, whole megabytes rounded up.
    int estimatedSizeMB() const override;
    // The same, exact.
    double sampleSizeMB() const;

    void readChunkItem(XS_Chunk* chunk, int index, Archive& ar) override;
    void writeChunkItem(XS_Chunk* chunk, int index, Archive& ar) override;

    // A new, empty document of the type with all slots of its model. The
    // chunks stay as they are: a new file also needs newDocument(type).
    void initSlots(int type);
    // Item lists, sizes, offsets and (voices) entry names as the next store
    // writes them. Nothing happens while a chunk of the pair or four is missing.
    void validateVoices();
    void validateWaves();
    // Empties the waveforms no voice plays; gives how many.
    int removeUnusedWaveforms();

    // Counting words for messages: "1 Voice", "0 Voices".
    static QString strKeybanks(int count, bool withCount);
    static QString strVoices(int count, bool withCount);
    static QString strWaveforms(int count, bool withCount);

    // Voice lists. Banks are bank values (0x3F08 up, 0x3F28 drum kits);
    // positions are 0-based places in a bank.
    // Takes the voice over in every case.
    void addVoice(XS_Voice* voice);
    bool hasVoiceChunk() const;
    // Every voice takes the id of its position.
    void fixVoiceIndexes(XS_VoiceBank* bank);
    // Empties the voices; they keep their ids and positions.
    void deleteVoices(int bank, ints& positions);
    // Moves the selected voices to pos and renumbers the bank.
    bool reorganizeVoices(int bank, int& pos, ints& selected);
    // Copies voices of another document from pos on (-1: 0), with the
    // waveforms of that document they play; an equal waveform of this one
    // is used instead of a copy. Gives the number of voices pasted. The
    // lists and records stay the caller's.
    int pasteVoices(int bank, int pos, const QList<XS_Voice*>& sourceVoices, QList<XS_Waveform*> sourceWaves);
    // Asks for a waveform bank: 1 "USR", 2 "FL1", 3 "FL2", 0 cancelled.
    int choseWaveBank(const QString& text);

    // Waveform lists. Banks are 1 "USR", 2 "FL1", 3 "FL2".
    bool hasWaveChunk() const;
    // Takes the waveform over in every case; false when the banks did not
    // keep it or its contents (id 0, out of memory).
    bool addWave(XS_Waveform* waveform);
    // Copies the waveforms into consecutive positions from pos on (-1: 0)
    // and gives how many it placed; stops at the first that has no place.
    int pasteWaves(int bank, int pos, const QList<XS_Waveform*>& sourceWaves);
    // Empties the waveforms; their voices move to an equal waveform that
    // stays, where there is one.
    void deleteWaves(int bank, ints& positions);
    // Every waveform takes the id of its position; the voices follow.
    void fixWaveIndexes(XS_WaveBank* bank);
    // Moves the waveforms behind the last used position of another bank.
    bool moveWaves(ints& positions, int fromBank, int toBank);
    // Moves the selected waveforms to pos and renumbers the bank.
    bool reorganizeWaves(int bank, int& pos, ints& selected);

    // The audio of a file as a further keybank of the waveform (its last),
    // or null when nothing was added.
    XS_Keybank* importKeybank(XS_Waveform& waveform, const QString& path);
    // New waveforms from slot on (0-based) in a waveform bank: one for an
    // audio file, one per instrument of a multi-sample file. Gives how
    // many the document took.
    int importWaveform(int bank, int slot, const QString& path);

    XS_Waves waves;
    XS_Voices voices;
    // Nothing fills it; not owned.
    QList<XS_ARP*> arps;

protected:
    // The two copies that can run out of memory (std::bad_alloc).
    virtual void fillKeybank(XS_Keybank& keybank, Sample& sample);
    virtual void copyWaveform(XS_Waveform& copy, const XS_Waveform& source);

private:
    bool mapsVoices() const;
    bool mapsWaves() const;
    void remapAllVoices(const ints& oldIds, const ints& newIds);
    // A keybank filled from the sample, or null (out of memory, logged
    // under the operation's name).
    XS_Keybank* keybankFromSample(Sample& sample, const char* operation);

    // What a load keeps while it reads the items of a file, so that each
    // item finds its record in constant time.
    struct Reading {
        explicit Reading(X0V_Document& document) : voices(document.voices), waves(document.waves) {}
        XS_Voices::Index voices;
        XS_Waves::Index waves;
        // The record of each "EVCE" item (by its item index).
        QHash<int, XS_Voice*> voiceOfItem;
        // The waveform of each "EWFM" item, by item position; the other
        // waveform chunks pair with it.
        QList<XS_Waveform*> waveOfItem;
        QHash<const XS_Waveform*, qsizetype> itemOfWave;
        // Whether the file has the voice pair and the four waveform chunks,
        // asked once the catalog is read (a catalog may list many chunks).
        bool chunksKnown = false;
        bool voiceChunks = false;
        bool waveChunks = false;
    };
    Reading& reading();
    std::unique_ptr<Reading> m_reading;

    // The records a store writes, item by item.
    struct Storing {
        QList<XS_Voice*> voices;
        QList<XS_Waveform*> waves;
        bool voiceChunks = false;
        bool waveChunks = false;
    };
    std::unique_ptr<Storing> m_storing;
};
