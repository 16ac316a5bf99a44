#pragma once

#include "Containers.h"
#include "XS_Entry.h"
#include "XS_Keybank.h"

#include <QString>

class Archive;
class AudioDevice;
class X0V_Document;

// The keybanks of a waveform with its pitch offset: the payloads of its
// "DWFM" item (keybank records) and "DWIM" item (sample data). The list
// owns its keybanks.
class XS_DWFIM
{
public:
    XS_DWFIM();
    XS_DWFIM(const XS_DWFIM& other);
    XS_DWFIM& operator=(const XS_DWFIM& other);
    ~XS_DWFIM();

    // Deletes the keybanks; the pitch offset stays.
    void reset();

    // DWFM: u32 size (plain), u16 count and u16 pitch offset (R), one
    // record per keybank. Replaces the keybanks.
    void readWFM(Archive& ar);
    void writeWFM(Archive& ar) const;
    // DWIM: u32 size and u32 sample count (plain), then every keybank's
    // sample data, for the keybanks already read from the DWFM payload.
    // Gives the sample count.
    int readWIM(Archive& ar);
    void writeWIM(Archive& ar) const;

    // The size fields the two payloads will have.
    void calcSizes(int& wfmSize, int& wimSize) const;
    int keybankCount() const { return int(keybanks.size()); }
    // One per mono keybank, two per stereo one.
    int sampleCount() const;

    QString toString() const;

    int pitch_offset = 0;
    VectorEx<XS_Keybank*> keybanks;
};

// A user waveform: its "EWFM" and "EWIM" entry records and its keybanks.
// Both entries carry the waveform id and the name.
class XS_Waveform
{
public:
    explicit XS_Waveform(const QString& name);
    XS_Waveform(const QString& name, int bank, int number, const QString& model);
    ~XS_Waveform();

    XS_Waveform(const XS_Waveform&) = default;
    XS_Waveform& operator=(const XS_Waveform&) = default;

    // A new, empty waveform of the user.
    void create();

    void setName(const QString& name);
    // The stored name without a number prefix ("12:Bass" gives "Bass").
    QString name() const;
    int id() const { return int(ewfm.content_number); }
    void setId(int id);
    int number(const QString& model) const { return NumberOf(id(), model); }
    int bank(const QString& model) const { return BankOf(id(), model); }
    QString bankName(const QString& model) const { return BankNameOf(id(), model); }

    // Waveform ids: "Motif XS" 1 to 1024 in bank 1 "USR"; "Motif XF" 1 to
    // 128 in "USR", 129 to 2176 in 2 "FL1", 2177 to 4224 in 3 "FL2". Other
    // models have none; 0 means no waveform.
    static int MakeId(int bank, int number, const QString& model);
    static int BankOf(int id, const QString& model);
    static int NumberOf(int id, const QString& model);
    static QString BankName(int bank, const QString& model);
    static QString BankNameOf(int id, const QString& model);

    VectorEx<XS_Keybank*>& keybanks() { return dwfim.keybanks; }
    const VectorEx<XS_Keybank*>& keybanks() const { return dwfim.keybanks; }
    // Takes the keybank over.
    void addKeybank(XS_Keybank* keybank);
    // Inserts copies at pos; the given keybanks stay the caller's. False,
    // and nothing inserted, when memory runs out.
    bool pasteKeybanks(int pos, const Vector<XS_Keybank*>& keybanks, X0V_Document* document);
    void deleteKeybanks(ints& positions, X0V_Document* document);
    bool reorganizeKeybanks(int& pos, ints& selected);

    // One key per keybank, rising from note (-1: the first root key).
    void createSlices(int note) { CreateSlices(keybanks(), note); }
    static void CreateSlices(const Vector<XS_Keybank*>& keybanks, int note);
    bool hasSlices() const;
    // Plays the slices one after the other in rising key order.
    void playSlices(AudioDevice* device);

    int sampleSizeOf(int i) const;
    int totalSize() const;
    bool hasData() const;
    // Empties the waveform; it keeps its id and file names.
    void deleteData();

    // EWFM and EWIM entries (in the "Motif XF" layout), DWFM, DWIM.
    void toArchive(Archive& ar);
    void fromArchive(Archive& ar);

    QString info() const;

    XS_Entry ewfm;
    XS_Entry ewim;
    XS_DWFIM dwfim;
};
