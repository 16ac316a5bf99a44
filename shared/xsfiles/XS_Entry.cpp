/*
 * Reads and writes the entry record that describes a piece of content, and prints it as text. The
 * record starts with its size, and the fields follow in one fixed order that fromArchive() and
 * toArchive() must share. The model decides whether the filter byte is there, so both need the
 * name of the file's model.
 */
#include "XS_Entry.h"

#include "Archive.h"
#include "VarArgs.h"

namespace {

// A wrong model name shifts the favorite byte and the texts after it by one. An empty name counts
// as having no filter.
bool hasFilter(const QString& model)
{
    return model == QLatin1String("Motif XF");
}

} // namespace

XS_Entry::XS_Entry() = default;

XS_Entry::~XS_Entry() = default;

bool XS_Entry::fromArchive(const QString& model, Archive& ar)
{
    const quint32 size = ar.readUINT();
    if (!ar.ok())
        return false;
    if (qint64(size) > ar.remaining()) {
        ar.setError(QStringLiteral("An entry record runs past the end of the file"));
        return false;
    }
    // The size does not count its own four bytes. Before the texts come 21 bytes, or 22 with the
    // filter.
    const qint64 end = ar.pos() + size;

    owner = ar.readUINT();
    data_size = ar.readUINT();
    time = ar.readUINT();
    data_offset = ar.readUINT();
    content_number = ar.readUINT();
    if (hasFilter(model))
        filter = ar.readBYTE();
    favorite = ar.readBYTE();
    ar >> content_name >> filename;
    // No count of these names is stored; they run to the end of the record. The ok() test ends the
    // loop when a read fails.
    while (ar.ok() && !ar.reached(end)) {
        QString name;
        ar >> name;
        rel_filenames.append(name);
    }
    // A last name that crosses the end is caught here, before the next item would be read from the
    // wrong place.
    if (ar.ok() && ar.pos() != end)
        ar.setError(QStringLiteral("An entry record's fields run past its size"));
    return ar.ok();
}

void XS_Entry::toArchive(const QString& model, Archive& ar) const
{
    ar.willPutSize();
    ar.writeUINT(owner);
    ar.writeUINT(data_size);
    ar.writeUINT(time);
    ar.writeUINT(data_offset);
    ar.writeUINT(content_number);
    if (hasFilter(model))
        ar.writeBYTE(filter);
    ar.writeBYTE(favorite);
    ar << content_name << filename;
    for (const QString& name : rel_filenames)
        ar << name;
    ar.putSize();
}

QString XS_Entry::toString() const
{
    QString text;
    text += VarArgs::format(QStringLiteral("owner: %08X\n"), owner);
    text += VarArgs::format(QStringLiteral("data_size: %d\n"), qint32(data_size));
    text += VarArgs::format(QStringLiteral("time: %08X\n"), qint32(time));
    text += VarArgs::format(QStringLiteral("data_offset: %08X = %d\n"), qint32(data_offset), qint32(data_offset));
    text += VarArgs::format(QStringLiteral("content_number: %d (%06X)\n"), qint32(content_number), qint32(content_number));
    text += VarArgs::format(QStringLiteral("filter: %b\n"), int(filter));
    text += VarArgs::format(QStringLiteral("favorite: %b\n"), int(favorite));
    text += VarArgs::format(QStringLiteral("content_name: %s\n"), content_name);
    text += VarArgs::format(QStringLiteral("filename: %s\n"), filename);
    text += VarArgs::format(QStringLiteral("rel_filenames: %s\n"), rel_filenames.join(QLatin1Char(',')));
    return text;
}
