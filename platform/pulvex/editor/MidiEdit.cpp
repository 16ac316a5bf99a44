/*
 * Shows a parameter's value as a row of a choice list or as a number in a field, and passes what
 * the user picks on as a field change. The constructor builds one of the two widgets, so later
 * code tests m_combo and m_spin for null to know which it has. refresh() writes the value into the
 * widget with m_refreshing up, and the slots for user input return at once while it is up. List
 * rows are made from the items, their range and their looks, and shared by controls whose sources
 * are equal. Rows include headings, so a row number is not an item position.
 */
#include "MidiEdit.h"
#include "ChoiceBox.h"
#include "ChoiceList.h"
#include "MidiDevice.h"
#include "Panel.h"
#include "PianoKeyboard.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <cmath>

QString ValueSpinBox::textFromValue(int value) const
{
    // While measuring, a blank field must still give the texts of its values, or its size hint
    // would be that of an empty field.
    if (m_blank && !m_measuring)
        return QString();
    return formatter ? formatter(value) : QSpinBox::textFromValue(value);
}

QSize ValueSpinBox::sizeHint() const
{
    // The base class measures the texts of the range's two ends through textFromValue(). The flag
    // is mutable because this is a const method.
    m_measuring = true;
    const QSize s = QSpinBox::sizeHint();
    m_measuring = false;
    return s;
}

QSize ValueSpinBox::minimumSizeHint() const
{
    m_measuring = true;
    const QSize s = QSpinBox::minimumSizeHint();
    m_measuring = false;
    return s;
}

void ValueSpinBox::setBlank(bool blank)
{
    if (m_blank == blank)
        return;
    // The flag has to change before the text is written again, since textFromValue() reads it.
    m_blank = blank;
    // Setting the prefix is what makes the spin box write its text again.
    setPrefix(prefix());
}

void ValueSpinBox::stepBy(int steps)
{
    // A blank field still holds a number inside; a step would go on from a number the user cannot
    // see.
    if (!m_blank)
        QSpinBox::stepBy(steps);
}

QAbstractSpinBox::StepEnabled ValueSpinBox::stepEnabled() const
{
    return m_blank ? StepNone : QSpinBox::stepEnabled();
}

int ValueSpinBox::valueFromText(const QString& text) const
{
    // A formatter cannot be run backwards, so the values of the range are formatted in turn until
    // one equals the typed text. With a divisor of 10, "6.4" is found at 64. A unit is part of the
    // text and has to match too. The first match wins, and text that matches nothing keeps the
    // current value.
    const QString t = text.trimmed();
    for (int v = minimum(); v <= maximum(); ++v)
        if (textFromValue(v).trimmed().compare(t, Qt::CaseInsensitive) == 0)
            return v;
    return value();
}

QValidator::State ValueSpinBox::validate(QString& input, int& pos) const
{
    (void)pos;
    const QString t = input.trimmed();
    for (int v = minimum(); v <= maximum(); ++v) {
        const QString s = textFromValue(v).trimmed();
        if (s.compare(t, Qt::CaseInsensitive) == 0)
            return QValidator::Acceptable;
    }
    // Text that matches no value is not refused outright, because it may be half typed: "6." on
    // the way to "6.4".
    return QValidator::Intermediate;
}

MidiEdit::MidiEdit(Kind kind, Panel* panel, QWidget* parent) : MidiCtrl(kind, panel, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_label = new QLabel(this);
    layout->addWidget(m_label);
    if (kind == ComboKind) {
        // Wide enough for its longest item: a choice is never shown cut.
        m_combo = new ChoiceBox(this);
        m_combo->setChoices(nullptr, QFont());
        m_combo->setMaxVisibleItems(20);
        layout->addWidget(m_combo, 1);
        // activated() comes from a choice of the user, not from setCurrentIndex(), so selecting a
        // row in code sends nothing.
        connect(m_combo, &QComboBox::activated, this, &MidiEdit::onComboActivated);
    } else {
        m_spin = new ValueSpinBox(this);
        m_spin->formatter = [this](int v) { return formatValue(v); };
        // Without keyboard tracking a typed number arrives when it is finished: typing 100 does
        // not send 1 and 10 on the way.
        m_spin->setKeyboardTracking(false);
        m_spin->setRange(m_min, m_max);
        m_spin->setBlank(true);
        layout->addWidget(m_spin, 1);
        // Connected last, so that setting the range above cannot reach the slot.
        connect(m_spin, &QSpinBox::valueChanged, this, &MidiEdit::onSpinChanged);
    }
}

void MidiEdit::setPiano(bool on)
{
    // The keyboard pointer doubles as the on/off state. A combo has no spin box and ignores the
    // call.
    if (!m_spin || on == (m_keyboard != nullptr))
        return;
    if (!on) {
        delete m_keyboard;
        // setRange() and refresh() test this pointer, so it may not outlive the widget.
        m_keyboard = nullptr;
        return;
    }
    m_keyboard = new PianoKeyboard(this);
    m_keyboard->setNoteRange(m_min, m_max);
    // The picture takes the room; the field beside it names the note.
    static_cast<QHBoxLayout*>(layout())->insertWidget(1, m_keyboard, 1);
    layout()->setAlignment(m_spin, Qt::AlignVCenter);
    m_spin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spin->setMinimumWidth(m_spin->fontMetrics().horizontalAdvance(QStringLiteral("C#-2")) + 32);
    connect(m_keyboard, &PianoKeyboard::keyChosen, this, [this](int note) {
        // A click on the key of the current value sends nothing, as in onSpinChanged().
        if (note != m_value)
            userChangedField(note);
    });
    refresh();
}

void MidiEdit::setRange(int min, int max)
{
    m_min = min;
    m_max = max;
    if (m_spin) {
        // A narrower range makes the spin box clamp its number and emit valueChanged(): with 100
        // shown, a range of 0 to 63 moves it to 63. The flag keeps that from being sent as a
        // change by the user.
        m_refreshing = true;
        m_spin->setRange(min, max);
        m_refreshing = false;
    }
    if (m_keyboard)
        m_keyboard->setNoteRange(min, max);
    if (m_combo && m_items.isValid())
        fillCombo();
}

void MidiEdit::setDisplay(int offset, int divide, int multi, const QString& metric, bool note)
{
    m_offset = offset;
    m_divide = divide;
    m_multi = multi;
    m_metric = metric;
    m_note = note;
    if (m_spin)
        m_spin->update();
}

QString MidiEdit::formatValue(int value) const
{
    // An item's text goes before any number format. A value the list has no item for falls through
    // and is shown as a note or number.
    if (m_items.isValid() && !m_items.isEmpty()) {
        const int i = m_items.indexOf(value);
        if (i >= 0) {
            const QString t = m_items.at(i).text;
            // With three digits, value 7 and text "Hall" give "007 Hall".
            return m_numbers > 0 ? QStringLiteral("%1 %2").arg(value, m_numbers, 10, QLatin1Char('0')).arg(t) : t;
        }
    }
    // Notes take the offset, but neither multiplier, divisor nor unit.
    if (m_note)
        return ItemList::noteName(value + m_offset);
    QString t;
    // The offset comes first, then the multiplier, then the divisor: value 70 with offset -64,
    // multiplier 5 and divisor 10 gives 6, 30 and then "3.0". A multiplier of 0 means none, and a
    // divisor of 0 or 1 leaves a whole number.
    double shown = value + m_offset;
    if (m_multi)
        shown *= m_multi;
    if (m_divide > 1) {
        // The decimals follow the size of the divisor: 10 gives one, 20 and 100 give two.
        const int decimals = int(std::ceil(std::log10(double(m_divide))));
        t = QString::number(shown / m_divide, 'f', decimals);
    } else {
        t = QString::number(int(shown));
    }
    if (!m_metric.isEmpty())
        t += QLatin1Char(' ') + m_metric;
    return t;
}

void MidiEdit::setItemList(const ItemList& items, int first, int last)
{
    m_items = items;
    // A negative start becomes 0, while a negative end is kept as it is: fillCombo() resolves it
    // against the current length, so a list that grew is offered to its new end.
    m_first = qMax(0, first);
    m_last = last;
    if (m_combo)
        fillCombo();
    else if (m_spin)
        m_spin->update();
}

bool MidiEdit::setItems(const QString& section, int first, int last)
{
    MidiDevice* d = device();
    ItemList l = ItemList::fromSpec(section, d);
    // Nothing has been changed up to here, so a failed lookup leaves the control as it was.
    if (!l.isValid())
        return false;
    // The same table again: only the range may have changed.
    if (m_items.isValid() && m_items.table() && m_items.table() == l.table() && first == m_first && last == m_last)
        return true;
    setItemList(l, first, last);
    doRefresh();
    return true;
}

void MidiEdit::refreshItems()
{
    // Items that did not come from a table have nothing to be read again from.
    if (!m_items.table())
        return;
    // A long list filled again for nothing costs as much as the first time.
    if (m_items.refresh() && m_combo)
        fillCombo();
}

namespace {

// The category an item names: its data-table row's group path, else the
// text before the separator.
QString categoryText(const ItemList::Item& item, const QString& separator)
{
    // Without a separator there are no categories, not even for items that carry a group.
    if (separator.isEmpty())
        return QString();
    // A group path "Reverb|Hall" reads "Reverb / Hall".
    if (!item.group.isEmpty())
        return item.group.split(QLatin1Char('|')).join(QStringLiteral(" / "));
    const int at = int(item.text.indexOf(separator));
    // A separator that is missing (-1) or stands first (0) leaves no prefix to name a category.
    return at > 0 ? item.text.left(at) : QString();
}

// "0012 Text": the value in that many digits (at least) before the text.
QString numbered(int value, int digits, const QString& text)
{
    return QStringLiteral("%1 %2").arg(value, digits, 10, QLatin1Char('0')).arg(text);
}

// What a list control's rows are made of.
struct ChoiceSource {
    ItemList items;
    int first = 0;
    int last = 0; // a position of the list
    int numbers = 0;
    QString separator;
    QString picture; // the resource of the picture
    bool hasPicture = false; // whether it loaded

    bool operator==(const ChoiceSource& o) const
    {
        // The cheap fields are compared before the walk through the items. The picture is compared
        // by its resource name and by whether it loaded, not by its pixels.
        if (first != o.first || last != o.last || numbers != o.numbers || separator != o.separator || picture != o.picture
            || hasPicture != o.hasPicture || items.count() != o.items.count())
            return false;
        // Items are compared by content and not by table, so lists read separately can still share
        // their rows.
        for (int i = 0; i < items.count(); ++i) {
            const ItemList::Item& a = items.at(i);
            const ItemList::Item& b = o.items.at(i);
            if (a.value != b.value || a.text != b.text || a.group != b.group)
                return false;
        }
        return true;
    }

    // The rows, with the cells of the picture the source names.
    std::shared_ptr<const ChoiceList> make(const QPixmap& picture) const
    {
        auto list = std::make_shared<ChoiceList>();
        // One cell of the picture for every item of the whole list.
        const int cells = items.count();
        // Whole pixels: a picture 640 wide for 20 items has cells of 32. One with fewer pixels
        // than items gets width 0, and the rows get no icons.
        const int cellWidth = picture.isNull() || cells == 0 ? 0 : picture.width() / cells;
        QString category;
        QString group; // the group the category was made of (rows of a group follow each other)
        // Both ends are included. fillCombo() has cut the end to the list, so a start beyond it
        // makes no rows.
        for (int i = first; i <= last; ++i) {
            const ItemList::Item& it = items.at(i);
            if (!separator.isEmpty()) {
                const QString c = !it.group.isEmpty() && it.group == group ? category : categoryText(it, separator);
                group = it.group;
                // A heading is added where the category changes, with a separator line before it
                // unless it is the first row. Categories A, A, B give heading A, two items, a
                // line, heading B and one item.
                if (!c.isEmpty() && c != category) {
                    if (list->count() > 0)
                        list->append({QString(), ChoiceList::Separator, -1, QIcon()});
                    list->append({c, ChoiceList::Heading, -1, QIcon()});
                }
                category = c;
            }
            ChoiceList::Row row;
            row.text = numbers > 0 ? numbered(it.value, numbers, it.text) : it.text;
            // The position in the whole list, not in the offered range; headings and lines carry
            // -1 instead.
            row.item = i;
            if (cellWidth > 0)
                row.icon = QIcon(picture.copy(i * cellWidth, 0, cellWidth, picture.height()));
            list->append(row);
        }
        return list;
    }
};

// The rows of a source, made once for every control that offers it.
std::shared_ptr<const ChoiceList> sharedChoices(const ChoiceSource& source, const QPixmap& picture)
{
    // Weak pointers let the rows go when no control holds them any more. The list has no lock, so
    // this belongs to the GUI thread.
    static QList<std::pair<ChoiceSource, std::weak_ptr<const ChoiceList>>> made;
    // Dead entries go first, so that a match below still has rows to give.
    made.removeIf([](const auto& m) { return m.second.expired(); });
    for (const auto& [kept, list] : std::as_const(made))
        if (kept == source)
            return list.lock();
    std::shared_ptr<const ChoiceList> list = source.make(picture);
    made.append({source, list});
    return list;
}

} // namespace

QString MidiEdit::categoryOf(int itemIndex) const
{
    if (itemIndex < 0 || itemIndex >= m_items.count())
        return QString();
    return categoryText(m_items.at(itemIndex), m_catSep);
}

void MidiEdit::setCategorySeparator(const QString& separator)
{
    m_catSep = separator;
    if (m_combo && m_items.isValid())
        fillCombo();
}

void MidiEdit::setPicture(const QString& resource)
{
    m_pictureResource = resource;
    m_picture = resource.isEmpty() ? QPixmap() : QPixmap(resource);
    if (m_combo && m_items.isValid())
        fillCombo();
}

void MidiEdit::fillCombo()
{
    m_refreshing = true;
    ChoiceSource source;
    source.items = m_items;
    source.first = m_first;
    // A negative end means the last item, and a larger one is cut: 15 in a list of 10 becomes 9.
    // An empty list gives -1 and so no rows.
    source.last = m_last < 0 ? m_items.count() - 1 : qMin(m_last, m_items.count() - 1);
    source.numbers = m_numbers;
    source.separator = m_catSep;
    source.picture = m_pictureResource;
    source.hasPicture = !m_picture.isNull();
    const int cells = m_items.count();
    const int cellWidth = m_picture.isNull() || cells == 0 ? 0 : m_picture.width() / cells;
    // Without this the combo would draw the cells at its default icon size.
    if (cellWidth > 0)
        m_combo->setIconSize(QSize(cellWidth, m_picture.height()));
    QFont bold = m_combo->font();
    bold.setBold(true);
    m_combo->setChoices(sharedChoices(source, m_picture), bold);
    m_refreshing = false;
    // The new rows may stand elsewhere, so the row of the current value is looked up again.
    refresh();
}

QComboBox* MidiEdit::comboBox() const
{
    return m_combo;
}

int MidiEdit::rowOfItem(int itemIndex) const
{
    const ChoiceList* list = m_combo ? m_combo->choices() : nullptr;
    return list ? list->rowOfItem(itemIndex) : -1;
}

int MidiEdit::itemOfRow(int row) const
{
    const ChoiceList* list = m_combo ? m_combo->choices() : nullptr;
    return list ? list->itemOfRow(row) : -1;
}

QStringList MidiEdit::itemTexts() const
{
    QStringList out;
    if (const ChoiceList* list = m_combo ? m_combo->choices() : nullptr)
        for (int i = 0; i < list->count(); ++i)
            if (list->row(i).item >= 0)
                out.append(list->row(i).text);
    return out;
}

void MidiEdit::setOpener(const QString& section, const QString& subsection, const QString& flag)
{
    m_openSection = section;
    m_subsection = subsection;
    m_flag = flag;
}

bool MidiEdit::isEffectOpener() const
{
    return m_openSection == PanelLayout::effectsSectionName() && m_subsection == QLatin1String("hex");
}

bool MidiEdit::openSection()
{
    if (!m_panel || !isEffectOpener())
        return false;
    return m_panel->openEffectDialog(this) != nullptr;
}

int MidiEdit::choice() const
{
    // The position in the whole item list, which headings do not shift: with item values 10, 20
    // and 30, value 20 gives 1.
    if (m_kind == ComboKind && m_items.isValid())
        return m_items.indexOf(m_value);
    return m_value;
}

QString MidiEdit::text() const
{
    if (m_combo)
        return m_combo->currentText();
    // Taken from the value and not from the field, so there is text even where the value is out of
    // range and the field blank.
    return m_value < 0 ? QString() : formatValue(m_value);
}

void MidiEdit::refresh()
{
    // The former state is put back at the end, because a caller may already have the flag up.
    const bool was = m_refreshing;
    m_refreshing = true;
    if (m_combo) {
        showComboValue();
    } else if (m_spin) {
        // A value beyond the field's range is none it could show: no
        // number at all rather than the range's end.
        const bool shown = m_value >= 0 && canShow(m_value);
        // The number goes in before the blank is lifted, so the old one does not show in between.
        if (shown)
            m_spin->setValue(m_value);
        m_spin->setBlank(!shown);
    }
    if (m_keyboard)
        m_keyboard->setKey(m_value);
    m_refreshing = was;
}

bool MidiEdit::canShow(int value) const
{
    // A combo can show any value, since one without a row gets the extra row.
    return !m_spin || (value >= m_min && value <= m_max);
}

void MidiEdit::showComboValue()
{
    // No value, no row: a heading is no value either.
    const int item = m_value < 0 ? -1 : m_items.indexOf(m_value);
    // An item outside the offered range has no row either, so its value is shown as a number too.
    const int row = item < 0 ? -1 : rowOfItem(item);
    // A value the instrument holds that the list has no item for is shown
    // as its number, in a row that cannot be chosen.
    const bool outside = row < 0 && m_value >= 0;
    m_combo->setExtraRow(outside ? QString::number(m_value) : QString());
    // The extra row is the last one, so it has to be set before count() is asked.
    m_combo->setCurrentIndex(outside ? m_combo->count() - 1 : row);
}

void MidiEdit::onComboActivated(int row)
{
    if (m_refreshing)
        return;
    const int i = itemOfRow(row);
    // Headings, lines and the extra row have no item, and choosing one sends nothing.
    if (i < 0 || i >= m_items.count())
        return;
    userChangedField(m_items.at(i).value);
}

void MidiEdit::onSpinChanged(int value)
{
    if (m_refreshing || value == m_value)
        return;
    userChangedField(value);
}

void MidiEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isEffectOpener()) {
        MidiCtrl::contextMenuEvent(event);
        return;
    }
    QMenu menu;
    QAction* edit = menu.addAction(tr("Edit..."));
    // A menu closed without a choice returns null, which opens nothing.
    if (menu.exec(event->globalPos()) == edit)
        openSection();
}
