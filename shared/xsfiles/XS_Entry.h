#pragma once

#include <QString>
#include <QStringList>

class Archive;

// The entry record that names a voice or waveform of a YSFC file, gives
// its number and file names, and locates its data item by size and offset.
// The records built on it use the fields directly.
class XS_Entry
{
public:
    XS_Entry();
    virtual ~XS_Entry();

    XS_Entry(const XS_Entry&) = default;
    XS_Entry& operator=(const XS_Entry&) = default;

    // Reads one record, the archive standing at its size field; the file
    // names are added behind those already held. Only "Motif XF" records
    // carry the filter byte. A record whose fields run past its size, or
    // past the end of the file, marks the archive as failed; gives its state.
    bool fromArchive(const QString& model, Archive& ar);
    void toArchive(const QString& model, Archive& ar) const;

    // Ten lines for debugging.
    QString toString() const;

    quint32 owner = 0;
    quint32 data_size = 0;
    quint32 time = 0;
    quint32 data_offset = 0;
    quint32 content_number = 0;
    // Kept for every model, in the file only for "Motif XF".
    quint8 filter = 0;
    quint8 favorite = 0;
    QString content_name;
    QString filename;
    QStringList rel_filenames;
    // 1-based position of the entry's item in its chunk, in memory only; 0 for none.
    int itemIndex = 0;
};
