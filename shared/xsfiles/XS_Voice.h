#pragma once

#include "Buffer.h"
#include "Containers.h"
#include "Patch.h"
#include "XS_Entry.h"

#include <QString>

#include <functional>

class Archive;
class Motif;
class PatchDump;
class X0V_Document;
class XS_Waveform;

// One user voice or user drum kit of a YSFC voice file: the entry record of
// its "EVCE" item, the voice data of its "DVCE" item and the model the record
// belongs to. Without voice data it is the empty slot of its id.
//
// The id is the packed patch: bank value × 256 + program. The voice data is
// read at fixed positions only (name, categories, element switches and wave
// references); its block sizes are big-endian, wave numbers little-endian.
class XS_Voice : public XS_Entry
{
public:
    explicit XS_Voice(const QString& model = QString());
    ~XS_Voice() override;

    XS_Voice(const XS_Voice&) = default;
    XS_Voice& operator=(const XS_Voice&) = default;

    bool hasData() const { return !data.isEmpty(); }
    // Keeps the entry, so the voice stays the slot of its id.
    void deleteData();

    int id() const { return int(content_number); }
    // Sets the id and the file name made from it.
    void setId(int id);
    unsigned short bank() const { return (unsigned short)((content_number >> 8) & 0xFFFF); }
    Patch patch() const { return Patch::fromPacked(content_number); }
    // Sets the id alone; the file name stays.
    void setPatch(Patch patch);
    int bankType() const { return BankType(bank()); }
    QString bankName() const { return BankName(model, bank()); }

    // 1 for the normal voice banks 0x3F00-0x3F0F, 2 for the drum kit banks
    // 0x3F20-0x3F2F, 0 otherwise.
    static int BankType(unsigned short bank);
    static int MaxVoiceBanks(const QString& model);
    // "USER1".."USER4" as far as the model has user voice banks, "DR:USER"
    // for the drum kit bank, empty otherwise.
    static QString BankName(const QString& model, unsigned short bank);

    // Name and categories; neutral results and no change without data.
    QString name() const;
    void setName(const QString& name);
    // Main category × 128 + sub category; -1 without data.
    int getCategory1() const;
    void setCategory1(int value);
    int getCategory2() const;
    void setCategory2(int value);
    QString printCategory(Motif* device) const;
    // Sets category 1 from the row of the device's full category table
    // whose text is text; an unknown text changes nothing.
    void setCategory(const QString& text, Motif* device);

    // Replace the voice data by the compiled-in initial voice or drum kit.
    // Both have 140-byte elements.
    bool initVoice();
    bool initDrumKit();

    QString info() const;

    // A stand-alone record: the model text, the entry record in that model's
    // layout, the voice data led by its byte count. A record of another
    // model is passed over after its model text (false, nothing changes);
    // a damaged record gives false and leaves the voice as it was.
    void toArchive(Archive& ar) const;
    bool fromArchive(Archive& ar);

    // The dump keeps nothing of the voice; true when there is voice data.
    bool toPatchDump(const QString& model, PatchDump* dump) const;
    bool fromPatchDump(const QString& model, PatchDump* dump);

    // Element layout of a model.
    static int elementSize(const QString& model);
    static int arpPartSize(const QString& model);
    // Position of element i's byte count in the voice data.
    static int elementOffset(const QString& model, int i);
    // The element count the voice data gives; -1 without data.
    int elementCount(const QString& model) const;

    // One element, laid out for the voice's own model. Only an element that
    // lies whole inside the data and whose byte count is the model's element
    // size is touched: anything else reads 0 and is not written.
    bool isElementUsed(int i) const;
    void setElementUsed(int i, bool on);
    int elementMem(int i) const;
    void setElementMem(int i, int memory);
    int elementWave(int i) const;
    void setElementWave(int i, int number);

    // The user waveform id element i plays (0 for none), and pointing it at
    // one: an id below 1 switches the element off.
    int elementWaveform(const QString& model, int i) const;
    void setElementWaveform(const QString& model, int i, int id);

    // The distinct user waveform ids the voice plays, ascending.
    ints waveforms(const QString& model) const;
    // The waveform files the voice depends on, from waveforms().
    void updateWaveformInfo(const QString& model);
    // Points every element that plays a waveform of oldIds at the new id at
    // the same position (looked up once per element, by its id before the
    // call); then rebuilds the file list.
    void remapWaveforms(const QString& model, const ints& oldIds, const ints& newIds);

    // Against a document (required; they live with the document's code):
    // switches off the elements whose user waveform the document lacks or
    // holds without data, true when anything changed;
    bool removeInvalidWaveforms(X0V_Document* document);
    // the same with the document's waveforms found by id through lookup
    // (null for none), for a walk over many voices;
    bool removeInvalidWaveforms(const QString& documentModel, const std::function<const XS_Waveform*(int)>& lookup);
    // "USR:12|name" for every user waveform played, sorted as texts and
    // joined by "|" ("--------" for a waveform without data);
    QString waveformInfo(X0V_Document* document) const;
    // copies the document's voice of that patch, false when there is none.
    bool readPatch(X0V_Document* document, Patch patch);

    Buffer data;
    QString model;

private:
    // Position of element i's first data byte for the model, or -1 when the
    // data does not hold an element of the model's size there.
    int elementData(const QString& model, int i) const;
    // The number of elements the walk over the data visits: the element
    // count, bounded by the elements the data holds.
    int elementsInData(const QString& model) const;
    bool loadTemplate(const QString& path);
};
