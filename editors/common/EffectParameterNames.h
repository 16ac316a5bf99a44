#pragma once

#include <QDomElement>
#include <QString>
#include <QStringList>

class MidiDevice;

// Names the control-set destinations after the parameters of the insertion
// effects a patch has now. The effect templates in the device's XML
// document hold one section per effect type (its "value" the type's two
// bytes as four hex digits) whose controls carry the parameter numbers
// ("index", 1-16) and names ("title"), with headers and included templates.
namespace EffectParameterNames {

// Asks the instrument for the two-byte effect type at address and renames
// count rows of the device table from row first: "prefix-name", or
// "prefix-Pn" for a parameter the effect's section does not name. No reply,
// a type without a section or a missing table change nothing.
void changeTableTexts(MidiDevice* device, const QString& table, unsigned int address, const QString& prefix, int first, int count);

// Collects the parameter names under an effect section or template into
// names (entry n for parameter n + 1), following includes.
void loadElementParams(const QDomDocument& xml, const QDomElement& element, QStringList* names);

} // namespace EffectParameterNames
