#pragma once

#include "PatchGroup.h"

// A free-length list of patches of one type (the groups of a voice library).
class TypePatchGroup : public PatchGroup
{
    Q_OBJECT

public:
    TypePatchGroup(MidiDevice* device, const QString& name, int patchType);
    ~TypePatchGroup() override;

    int type() const override { return TypeGroupNode; }
    int patchType() const override { return m_patchType; }

    bool fromArchive(Archive& ar, int depth) override;
    void toArchive(Archive& ar) const override;

private:
    int m_patchType;
};
