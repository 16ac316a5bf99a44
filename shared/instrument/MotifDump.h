#pragma once

#include "PatchDump.h"

class Motif;

// A patch of the MO: its parameter blocks as bulk-dump messages, in the
// instrument's order, the name block first, without bulk header and footer.
class MotifDump : public PatchDump
{
public:
    explicit MotifDump(Motif* device);
    ~MotifDump() override;

    Motif* device() const { return m_device; }

    // Appends a bulk dump at the block address holding the bytes of a hex text.
    void addBulkDump(unsigned int address, const char* hexData);

    int maxNameSize() const override { return 10; }
    bool hasCategory() const override { return true; }
    int getCategoryData() const override;
    void setCategoryData(int value);
    QString printCategory(bool full) const override;
    bool setCategory(const QString& name) override;
    bool selectCategory(QWidget* parent, QPoint pos) override;

protected:
    // The first message when it is long enough to carry the category bytes.
    Sysex* categoryBlock() const;
    // Reads the category bytes (main, sub) of the first message; false when
    // it has none.
    bool categoryBytes(int* main = nullptr, int* sub = nullptr) const;
    // The index of the part block at address, when the part is in use (or
    // inUse is false) and, given from, refers to that voice; else -1.
    int partBlock(unsigned int address, bool inUse, const Patch* from = nullptr) const;
    // Copies the initial patch the device keeps for this dump's type.
    bool initFrom(const PatchDump& initial);
    // Voice reference (bank MSB, LSB, program) at data byte at of a block.
    static Patch voiceAt(const Sysex* block, int at);
    static void setVoiceAt(Sysex* block, int at, Patch patch);

    Motif* m_device;
};

class VoiceDump : public MotifDump
{
public:
    using MotifDump::MotifDump;
    bool init() override;
    void buildInit(const QString& model) override;
    int type() const override { return 0; }
    int iconIndex() const override { return 3; }
};

class DrumDump : public MotifDump
{
public:
    using MotifDump::MotifDump;
    bool init() override;
    void buildInit(const QString& model) override;
    int type() const override { return 1; }
    int iconIndex() const override { return 4; }
};

class PerformanceDump : public MotifDump
{
public:
    using MotifDump::MotifDump;
    bool init() override;
    void buildInit(const QString& model) override;
    int type() const override { return 3; }
    int iconIndex() const override { return 6; }
    void getUserPatches(UserPatchList* list) override;
    void reindexPatch(Patch from, Patch to) override;
};

class MixDump : public MotifDump
{
public:
    using MotifDump::MotifDump;
    bool init() override;
    void buildInit(const QString& model) override;
    int type() const override { return 4; }
    int iconIndex() const override { return 7; }
    bool hasCategory() const override { return false; }
    void getUserPatches(UserPatchList* list) override;
    void reindexPatch(Patch from, Patch to) override;
};

class MasterDump : public MotifDump
{
public:
    using MotifDump::MotifDump;
    bool init() override;
    void buildInit(const QString& model) override;
    int type() const override { return 5; }
    int iconIndex() const override { return 8; }
    bool hasCategory() const override { return false; }
    void getUserPatches(UserPatchList* list) override;
    void reindexPatch(Patch from, Patch to) override;
};
